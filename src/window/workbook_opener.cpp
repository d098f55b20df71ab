#include "window/workbook_opener.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace orgvizor {

WindowWorkbookOpener::WindowWorkbookOpener(Show show)
    : show_(show ? std::move(show) : Show(OpenWithDesktop)) {}

bool WindowWorkbookOpener::Open(const QString& workbookPath) {
    std::unique_lock lock(mutex_);
    if (abandoned_) {
        return false;
    }
    if (QThread::currentThread() == mailbox_.thread()) {
        lock.unlock();
        return declined_ || show_(workbookPath);
    }
    shown_.reset();
    // Dropped unrun if the opener goes first; Abandon() releases the wait then.
    mailbox_.Post([this, workbookPath] {
        const bool shown = declined_ || show_(workbookPath);  // declined: left unshown, as asked
        const std::lock_guard answer(mutex_);
        shown_ = shown;
        answered_.notify_all();
    });
    answered_.wait(lock, [this] { return shown_.has_value() || abandoned_; });
    return shown_.value_or(false);
}

void WindowWorkbookOpener::Abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    answered_.notify_all();
}

bool OpenWithDesktop(const QString& path) {
    return DesktopHasProgramFor(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopHasProgramFor(const QString& path) {
    // Windows has no xdg-mime: its own call fails where no program takes the file.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        return true;
    }
    const QString type =
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    // A shell script that reads a few files: it answers at once, or not at all.
    constexpr int kAnswerMs = 5000;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(kAnswerMs)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace orgvizor
