#include "window/log_view.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace orgvizor {
namespace {

// A day-long run logs hundreds of thousands of lines: the view keeps the last ones, the log file
// has them all.
const QString kLogViewCutNotice = QStringLiteral(
                                      "… ранние строки здесь не показаны: окно хранит последние %1 "
                                      "строк лога, весь лог — в файле "
                                      "log-….txt в рабочей папке")
                                      .arg(QLocale(QLocale::Russian).toString(kLogViewLines));

// The notice's block carries this state, which no other block has.
constexpr int kNoticeState = 1;

}  // namespace

LogView::LogView(QPlainTextEdit* view) : view_(view) {
    // The view drops its oldest lines itself, beyond the lines kept and the notice: Qt's bound
    // drops them as it appends, at a fraction of the cost of removing them afterwards.
    view_->setMaximumBlockCount(kLogViewLines + 1);
    TakeSelectAllKey(view_);
}

void LogView::TakeSelectAllKey(QPlainTextEdit* view) {
    view->installEventFilter(this);
}

bool LogView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            // Select-all is the key's whole effect: taken here so that no combination with
            // Shift or Alt types a letter over the selection.
            static_cast<QPlainTextEdit*>(watched)->selectAll();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LogView::AppendLine(const QString& line) {
    view_->appendPlainText(line);
    KeepNotice();
}

void LogView::ClearLog() {
    view_->clear();
}

// The view is full: kLogViewLines lines and one more, which is the notice, or a line that the
// notice then replaces (a full view has dropped lines, or is about to drop its oldest).
void LogView::KeepNotice() {
    QTextDocument* document = view_->document();
    QTextBlock first = document->firstBlock();
    if (document->blockCount() <= kLogViewLines || first.userState() == kNoticeState) {
        return;
    }
    QTextCursor cursor(first);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(kLogViewCutNotice);
    first.setUserState(kNoticeState);
}

void LogView::AppendLines(const QStringList& lines) {
    // An append to an empty log starts no new line, so an empty line there leaves nothing:
    // those go one by one. After that, one append of the lines joined by paragraph separators
    // makes the same lines as one append each (a separator inside a line splits it either way),
    // at a fraction of the cost.
    qsizetype next = 0;
    while (next < lines.size() && view_->document()->isEmpty()) {
        view_->appendPlainText(lines.at(next++));
    }
    if (next < lines.size()) {
        view_->appendPlainText(lines.sliced(next).join(QChar::ParagraphSeparator));
    }
    KeepNotice();
}

}  // namespace orgvizor
