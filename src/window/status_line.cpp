#include "window/status_line.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>

#include "common/shown_path.h"

namespace orgvizor {
namespace {

// `text` shortened in its middle to at most `width` pixels as horizontalAdvance measures it,
// which may give a few pixels more than elidedText allowed for (the "…" of another font).
QString ElidedInMiddle(const QFontMetrics& metrics, const QString& text, int width) {
    QString shown = metrics.elidedText(text, Qt::ElideMiddle, width);
    for (int room = width; metrics.horizontalAdvance(shown) > width && room > 0;) {
        room -= metrics.horizontalAdvance(shown) - width;
        shown = metrics.elidedText(text, Qt::ElideMiddle, room);
    }
    return shown;
}

// `lead` followed by `path` in `width` pixels: the path shortened in its middle first, down to a
// third of the width, then the lead cut at its end.
QString FitLeadAndPath(const QFontMetrics& metrics, int width, const QString& lead,
                       const QString& path) {
    if (metrics.horizontalAdvance(lead + path) <= width) {
        return lead + path;
    }
    const int leadWidth = metrics.horizontalAdvance(lead);
    const QString shortPath = ElidedInMiddle(
        metrics, path,
        std::max(width - leadWidth, std::min(metrics.horizontalAdvance(path), width / 3)));
    const int leadRoom = width - metrics.horizontalAdvance(shortPath);
    return (leadWidth <= leadRoom ? lead : metrics.elidedText(lead, Qt::ElideRight, leadRoom)) +
           shortPath;
}

}  // namespace

StatusLine::StatusLine(QProgressBar* bar, const QFont& font, const QString& folder)
    : label_(new QLabel(bar)), folder_(folder) {
    label_->setObjectName(QStringLiteral("StatusLabel"));
    label_->setOpenExternalLinks(true);  // the working folder, in the file manager
    // Its width is the bar's: a long line is fitted to it (FitFolderLine), never widens it.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label_->installEventFilter(this);
    // The bar's style sheet would give its children the desktop's font.
    label_->setFont(font);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(label_);
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::Resize && folderLine_) {
        FitFolderLine();
    }
    return QObject::eventFilter(watched, event);
}

void StatusLine::ShowRun(const RunProgress& progress, RunState state) {
    QString text = RunProgressText(progress);
    switch (state) {
        case RunState::Stopping:
            text = QStringLiteral("Останавливаем работу · ") + text;
            break;
        case RunState::Paused:
            text = QStringLiteral("Пауза · ") + text;
            break;
        case RunState::Going:
            break;
    }
    Show(text);
}

void StatusLine::Show(const QString& text) {
    folderLine_.reset();
    label_->setToolTip(text);  // a line longer than the window
    label_->setTextFormat(Qt::PlainText);
    label_->setText(text);
}

void StatusLine::ShowWithFolder(const QString& text, const QString& path) {
    const QString shownPath = ShownPath(path);
    folderLine_ = FolderLine{text, text.endsWith(shownPath) ? shownPath : QString()};
    label_->setToolTip(text);
    label_->setTextFormat(Qt::RichText);
    FitFolderLine();
}

void StatusLine::FitFolderLine() {
    static const QString kLink = QStringLiteral("открыть папку");
    static const QString kBeforeLink = QStringLiteral(" · ");
    const QFontMetrics metrics = label_->fontMetrics();
    // A pixel for each character's rounding, so that the line drawn is never wider than measured.
    const int width =
        label_->contentsRect().width() - metrics.horizontalAdvance(kBeforeLink + kLink) - 2;
    const QString& text = folderLine_->text;
    const QString& path = folderLine_->path;
    const QString shown = FitLeadAndPath(metrics, width, text.chopped(path.size()), path);
    const QString url = QUrl::fromLocalFile(folder_).toString(QUrl::FullyEncoded);
    label_->setText(shown.toHtmlEscaped() + kBeforeLink + QStringLiteral("<a href=\"") + url +
                    QStringLiteral("\">") + kLink + QStringLiteral("</a>"));
}

}  // namespace orgvizor
