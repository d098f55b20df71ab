// The window's close: the user's, with its question during a run; a stop signal's, which asks
// nothing; and the session's end (a logoff or shutdown), which stops the run and writes its end.

#include <QCloseEvent>

#include "window/main_window.h"

namespace orgvizor {

QStringList MainWindow::FormClose() {
    return files_->SaveAll();
}

void MainWindow::CloseWithoutAsking() {
    closeWithoutAsking_ = true;
    close();
}

void MainWindow::StopForSessionEnd() {
    sessionEnding_ = true;
    closeWithoutAsking_ = true;
    if (RunUnderway()) {
        if (!flags_.Stopping()) {
            // The line first: the run may end at once.
            WriteButtonLine(QStringLiteral(": Останавливаем работу"));
        }
        flags_.RequestStopBeforeExit();
        runClock_.Resume();
        ShowRunStatus();
    }
}

void MainWindow::EndWithSession() {
    if (!sessionEnding_) {
        return;
    }
    if (!filesSavedAtClose_) {
        filesSavedAtClose_ = true;
        // First, so that a run's log names the files not written.
        files_->SaveAllAtClose(
            [this](const QString& failure) { WriteButtonLine(QStringLiteral(": ") + failure); });
    }
    if (worker_.joinable()) {
        workbookOpener_.Abandon();  // nothing is shown any more
        worker_.join();             // its outcome, posted to this thread, comes too late to matter
    }
    if (isVisible()) {
        place_.Save();
    }
}

bool MainWindow::KeepRunningRatherThanClose() {
    if (!RunUnderway() || closeAfterRun_ || closeWithoutAsking_) {
        return false;
    }
    // Stopping and closing stays the answer that Enter gives.
    return boxes_->Ask(kApplicationTitle,
                       QStringLiteral("Идёт сбор. Остановить его и закрыть программу? Собранное "
                                      "до остановки будет записано."),
                       MessageBoxes::Icon::Warning, QStringLiteral("Продолжить сбор"),
                       QStringLiteral("Остановить и закрыть"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (KeepRunningRatherThanClose()) {
        event->ignore();
        return;
    }
    if (!filesSavedAtClose_) {
        filesSavedAtClose_ = true;
        // The window closes whatever could not be saved; a close that asks nothing names those
        // files in the log.
        if (closeWithoutAsking_) {
            files_->SaveAllAtClose([this](const QString& failure) {
                WriteButtonLine(QStringLiteral(": ") + failure);
            });
        } else {
            files_->SaveAllAtClose();
        }
    }
    if (RunUnderway()) {
        // The run is stopped and ends through its end blocks; the window closes when it has.
        closeAfterRun_ = true;
        workbookOpener_.Decline();  // the user leaves: the workbook is made, not shown
        if (!flags_.Stopping()) {   // a second close (a signal's, after the user's) adds nothing
            // The line first: the run may end at once.
            WriteButtonLine(QStringLiteral(": Останавливаем работу"));
            flags_.RequestStop();
        }
        event->ignore();
        return;
    }
    place_.Save();
    event->accept();
}

}  // namespace orgvizor
