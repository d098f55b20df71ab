// The window's "Объединить таблицы…": asks which tables to merge, makes the merged table in the
// working folder under a free name, as a run makes its table, and merges on the run's thread,
// which no run has meanwhile. The log, the progress bar and the stop button serve it as a run.

#include <QAction>
#include <QFileDialog>
#include <QPushButton>

#include "common/error.h"
#include "common/log_line.h"
#include "common/shown_path.h"
#include "harvest/table_merge.h"
#include "platform/file_calls.h"
#include "window/main_window.h"

namespace orgvizor {

void MainWindow::MergeTablesActionTriggered() {
    if (RunUnderway()) {
        return;
    }
    const QStringList chosen = setup_.askTables
                                   ? setup_.askTables(setup_.folder)
                                   : QFileDialog::getOpenFileNames(
                                         this, QStringLiteral("Объединить таблицы"), setup_.folder,
                                         QStringLiteral("Таблицы результатов (*.tab)"));
    if (chosen.isEmpty()) {
        return;
    }
    const QStringList tables = OldestTablesFirst(chosen);
    // A name that an earlier table or its workbook has is passed over for the next.
    NewFile merged;
    try {
        merged = CreateFirstFreeFile(
            TickNamedSeries(setup_.folder, QStringLiteral("merged"), clock_.TickCount(),
                            QStringLiteral(".tab")),
            [](const QString& path) { return NameTaken(WorkbookPathFor(path)); });
    } catch (const Error& e) {
        ShowError(ErrorText(e));
        return;
    }
    flags_.Reset();
    merging_ = true;
    startButton_->setEnabled(false);
    mergeTablesAction_->setEnabled(false);
    statusLine_->Show(QStringLiteral("Объединяем таблицы: ") + QString::number(tables.size()));
    AppendLogLine(FormatLogLine(QStringLiteral(": Объединяем таблицы (") +
                                    QString::number(tables.size()) + QStringLiteral(") в ") +
                                    ShownPath(merged.path),
                                QDateTime::currentDateTime()));
    worker_ = std::thread([this, tables, merged] {
        LogLineMaker lines;
        TableMerging merging;
        merging.log = [this, &lines](const QString& message) {
            ObserverOfRuns().LogLineAppended(lines.Line(message));
        };
        merging.stopRequested = [this] { return flags_.Stopping(); };
        merging.progress = [this](qint64 done, qint64 total) {
            ObserverOfRuns().ProgressChanged(1000, total > 0 ? int(done * 1000 / total) : 1000);
        };
        merging.workbook.opener = &workbookOpener_;
        const MergeOutcome outcome = MergeTables(tables, merged, merging);
        ObserverOfRuns().ProgressChanged(0, 0);
        runEnds_.Post([this, outcome, path = merged.path] { MergeFinished(outcome, path); });
    });
}

void MainWindow::MergeFinished(const MergeOutcome& outcome, const QString& mergedPath) {
    ShowWaitingLogLines();  // the merge's last lines first
    if (worker_.joinable()) {
        worker_.join();
    }
    merging_ = false;
    startButton_->setEnabled(true);
    mergeTablesAction_->setEnabled(true);
    if (outcome.stopped) {
        statusLine_->ShowWithFolder(QStringLiteral("Объединение остановлено"), {});
    } else if (outcome.rows == 0) {
        statusLine_->ShowWithFolder(QStringLiteral("Таблицы не объединены: ") + outcome.error, {});
    } else {
        statusLine_->ShowWithFolder(QStringLiteral("Объединено: записано ") +
                                        QString::number(outcome.rows) +
                                        QStringLiteral(", отброшено повторов ") +
                                        QString::number(outcome.repeats) + QStringLiteral(" · "),
                                    mergedPath);
    }
    if (closeAfterRun_) {
        close();
    }
}

}  // namespace orgvizor
