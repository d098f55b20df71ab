// orgvizor-cli: one harvest run without a window, as the start button would make it.

#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "app/console_text.h"
#include "app/headless_inputs.h"
#include "app/help_text.h"
#include "common/file_error.h"
#include "common/file_opening.h"
#include "common/folder_lock.h"
#include "common/log_line.h"
#include "common/new_file.h"
#include "common/shown_path.h"
#include "common/text_codec.h"
#include "common/working_folder.h"
#include "harvest/run_driver.h"
#include "harvest/table_merge.h"
#include "platform/documents_folder.h"
#include "platform/file_calls.h"
#include "platform/stop_signals.h"
#include "platform/system_paths.h"

namespace orgvizor {
namespace {

// Another program works in the folder: nothing is done.
constexpr int kFolderInUseStatus = 6;

// How long the output of a finished run may take to be read.
constexpr int kLastOutputWaitMs = 5000;

// The usage, in the user's language (app/help_text.h); %1 is the documents folder's "Orgvizor".
const char kUsageRussian[] =
    "Использование: orgvizor-cli [--dir ПАПКА] [--mode categories|okved|inn]\n"
    "               orgvizor-cli [--dir ПАПКА] --merge ИТОГ [ТАБЛИЦА...]\n"
    "               orgvizor-cli --help | --version\n"
    "Проводит один сбор данных с файлами папки ПАПКА.\n"
    "С --merge объединяет ТАБЛИЦЫ (или все data*.tab папки ПАПКА) в новую\n"
    "таблицу ИТОГ с книгой, по строке на организацию (из самой поздней таблицы).\n"
    "Без --dir рабочая папка — папка самой программы, если в ней есть справочные\n"
    "списки (cities.txt, categories.txt, okved.txt) и в неё можно писать; иначе\n"
    "(у установленной программы) — папка из переменной среды ORGVIZOR_DIR, а без\n"
    "неё — папка «Orgvizor» в документах пользователя (например,\n"
    "%1). Недостающая рабочая папка создаётся, и в неё копируются\n"
    "недостающие справочные списки из поставки программы.\n";
const char kUsageEnglish[] =
    "Usage: orgvizor-cli [--dir DIR] [--mode categories|okved|inn]\n"
    "       orgvizor-cli [--dir DIR] --merge OUT [TABLE...]\n"
    "       orgvizor-cli --help | --version\n"
    "Performs one harvest run with the files of DIR.\n"
    "With --merge, makes the TABLEs (or every data*.tab of DIR) into one new\n"
    "table OUT and its workbook, one row per company, the latest table's row kept.\n"
    "Without --dir, the working folder is the program's own folder when it holds the\n"
    "reference lists (cities.txt, categories.txt, okved.txt) and may be written to;\n"
    "otherwise (an installed program) the folder named by the environment variable\n"
    "ORGVIZOR_DIR, or else \"Orgvizor\" in the user's documents folder (e.g.\n"
    "%1), made when missing and given the shipped reference lists\n"
    "it lacks.\n";

QString UsageText() {
    return HelpInUsersLanguage(kUsageRussian, kUsageEnglish).arg(DocumentsFolderInHelp());
}

struct Arguments {
    enum class Action { Run, Merge, Help, Version };
    Action action = Action::Run;
    QString folder;
    qsizetype folderArgument = 0;  // where --dir's value is among the arguments
    HarvestMode mode = HarvestMode::Categories;
    QString merged;      // --merge OUT
    QStringList tables;  // the tables to merge, when named
};

bool ParseArguments(const QStringList& args, Arguments& parsed) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed.action = Arguments::Action::Help;
            return true;
        }
        if (arg == QLatin1String("--version")) {
            parsed.action = Arguments::Action::Version;
            return true;
        }
        if (parsed.action == Arguments::Action::Merge && !arg.startsWith(QLatin1String("--"))) {
            parsed.tables.append(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            return false;
        }
        const QString value = args.at(++i);
        if (arg == QLatin1String("--dir")) {
            parsed.folder = value;
            parsed.folderArgument = i;
        } else if (arg == QLatin1String("--merge") && parsed.action == Arguments::Action::Run) {
            parsed.action = Arguments::Action::Merge;
            parsed.merged = value;
        } else if (arg == QLatin1String("--mode")) {
            if (value == QLatin1String("categories")) {
                parsed.mode = HarvestMode::Categories;
            } else if (value == QLatin1String("okved")) {
                parsed.mode = HarvestMode::Okved;
            } else if (value == QLatin1String("inn")) {
                parsed.mode = HarvestMode::Inn;
            } else {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Prints the log lines as the log file will hold them (a Windows console gets them as text:
// app/console_text.h). The run's thread only queues a line; a printing thread writes what has
// come every 50 ms. A run thus never waits for the terminal or a pipe's reader, nor wakes another
// thread, with each of its lines (a few per service call), which cost a few per cent of a run's
// time on a fast connection. When standard output is closed (a reader such as "head" has gone),
// printing stops and the run goes on to its end.
class PrintingObserver : public RunObserver {
  public:
    void LogLineAppended(const QString& line) override {
        const std::lock_guard lock(mutex_);
        if (!outputClosed_) {
            pending_ += line;
            pending_ += QLatin1Char('\n');
        }
    }

    // Prints every 50 ms until Finish() and all is printed, or standard output fails.
    void PrintUntilFinished() {
        while (!finishing_ || HasPending()) {
            if (!finishing_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!PrintPending()) {
                break;
            }
        }
        printed_ = true;
    }

    void Finish() { finishing_ = true; }
    bool Printed() const { return printed_; }

  private:
    bool HasPending() {
        const std::lock_guard lock(mutex_);
        return !pending_.isEmpty() && !outputClosed_;
    }

    // False once standard output has failed.
    bool PrintPending() {
        QString text;
        {
            const std::lock_guard lock(mutex_);
            text.swap(pending_);
        }
        if (text.isEmpty()) {
            return true;
        }
        if (!WriteText(stdout, text)) {
            const std::lock_guard lock(mutex_);
            outputClosed_ = true;
            pending_.clear();
            return false;
        }
        return true;
    }

    std::mutex mutex_;
    QString pending_;
    bool outputClosed_ = false;
    std::atomic<bool> finishing_{false};
    std::atomic<bool> printed_{false};
};

class FixedLiveSettings : public LiveSettings {
  public:
    FixedLiveSettings(int interval, int pages) : interval_(interval), pages_(pages) {}
    int IntervalSeconds() const override { return interval_; }
    int ScanPagesLimit() const override { return pages_; }

  private:
    int interval_;
    int pages_;
};

// The exit status of each way a run can end; the manual page and the user's guide give this table.
int ExitStatus(RunEnd end, int stopSignal) {
    switch (end) {
        case RunEnd::Finished:
            return 0;
        case RunEnd::Stopped:
            return 128 + (stopSignal > 0 ? stopSignal : SIGINT);  // as a shell reports a signal
        case RunEnd::SignInRefused:
            return 3;
        case RunEnd::NoDataAccess:
            return 4;
        case RunEnd::FileNotWritten:
            return 5;
        case RunEnd::Failed:
            break;
    }
    return 1;
}

void PrintOnStandardError(const QString& text) {
    WriteText(stderr, text + QLatin1Char('\n'));
}

// The working folder when no --dir names one; empty (the error printed) when it cannot be made.
QString DefaultWorkingFolder() {
    const WorkingFolder chosen =
        ChooseWorkingFolder(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    try {
        PrepareWorkingFolder(chosen);
    } catch (const Error& e) {
        PrintOnStandardError(ErrorText(e));
        return {};
    }
    return chosen.path;
}

// The working folder of --dir, or else the default one, with its trailing separator; empty (the
// error printed) when there is none.
QString ChosenFolder(const Arguments& args) {
    const QString named = args.folder.isEmpty() ? DefaultWorkingFolder() : args.folder;
    if (named.isEmpty()) {
        return {};
    }
    const QString folder = QDir(named).absolutePath() + QLatin1Char('/');
    if (!QFileInfo(folder).isDir()) {
        PrintOnStandardError(QStringLiteral("Папка не найдена: ") + ShownPath(folder));
        return {};
    }
    return folder;
}

int RunHeadless(const Arguments& args) {
    const QString folder = ChosenFolder(args);
    if (folder.isEmpty()) {
        return 2;
    }
    QString refusal;
    const std::unique_ptr<FolderLock> lock = FolderLock::Take(folder, &refusal);
    if (!lock) {
        PrintOnStandardError(refusal);
        return kFolderInUseStatus;
    }
    HeadlessSetup setup = ReadHeadlessSetup(folder, args.mode, QDate::currentDate());
    for (const QString& warning : setup.warnings) {
        PrintOnStandardError(warning);
    }

    // SIGINT, SIGTERM and SIGHUP (a closed terminal) act as the stop button: they are taken by
    // this thread, which never writes output, so a blocked standard output cannot hold them up.
    // A closed standard output is a failed write, not the end of the program.
    StopSignals stopSignals;

    HttpClient http;
    SteadyTickClock clock;
    RunFlags flags;
    FixedLiveSettings live(setup.settings.interval, setup.settings.scanPages);
    PrintingObserver observer;
    RunDependencies deps{
        http, clock, flags, live, observer, ServiceHosts::FromBuildAndEnvironment(), folder};
    if (QFileInfo(folder) != QFileInfo(QCoreApplication::applicationDirPath())) {
        deps.folderName = folder;  // the messages name it: it is not the program's folder
    }
    // No opener: the headless program shows no workbook.
    HarvestRun run(deps, setup.inputs);
    if (!setup.settingsError.isEmpty()) {
        run.Note(QStringLiteral(": ") + setup.settingsError);
    }
    for (const QString& text : setup.unmatchedSelections) {
        run.Note(QStringLiteral(": ") + text);
    }

    std::atomic<bool> finished{false};
    std::atomic<int> stopSignal{0};  // the first signal that asked for a stop
    RunOutcome outcome;
    std::thread worker([&] {
        outcome = run.Execute();
        finished = true;
    });
    std::thread printer([&] { observer.PrintUntilFinished(); });
    bool stopNoted = false;
    while (!finished) {
        if (const int signal = stopSignals.Wait(50); signal > 0) {
            int none = 0;
            stopSignal.compare_exchange_strong(none, signal);
            // As the stop button writes it, so the log tells why the run ended early; a later
            // signal, while the run is ending, adds nothing. The line comes first: the run may
            // end at once.
            if (!stopNoted) {
                stopNoted = true;
                run.Note(QStringLiteral(": Останавливаем работу"));
            }
            if (StopSignals::EndsSoon(signal)) {
                // The log's end first: the system ends the program a few seconds later, and a
                // workbook of many rows may take longer.
                flags.RequestStopBeforeExit();
            } else {
                flags.RequestStop();
            }
        }
    }
    worker.join();
    observer.Finish();
    // The run's files are written. A reader that takes no more output gets a few seconds, then
    // the program ends without it (the printing thread may be stuck in a write for good).
    for (int waited = 0; !observer.Printed() && waited < kLastOutputWaitMs; waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool printed = observer.Printed();
    if (printed) {
        printer.join();
    }
    if (outcome.errorEscaped) {
        PrintOnStandardError(outcome.errorText);  // whole, as the log has it
    }
    // How the run ended with its totals, as the window's status line gives them at the end: the
    // last line of all.
    PrintOnStandardError(
        RunEndText(outcome.end, outcome.reason, outcome.progress, outcome.tablePath));
    const int status = ExitStatus(outcome.end, stopSignal.load());
    if (!printed) {
        std::_Exit(status);  // the printing thread cannot be joined
    }
    return status;
}

// --merge: the tables made into one, the log lines printed as they come. A stop signal ends the
// merge, leaving no merged table.
int MergeHeadless(const Arguments& args) {
    QStringList tables;
    for (const QString& table : args.tables) {
        tables.append(QDir::cleanPath(QDir::current().absoluteFilePath(table)));
    }
    if (tables.isEmpty()) {
        const QString folder = ChosenFolder(args);
        if (folder.isEmpty()) {
            return 2;
        }
        tables = FolderTables(folder);
    } else {
        tables = OldestTablesFirst(tables);
    }
    // Written as a run's table is: a new file, never over one that is there.
    const QString out = QDir::cleanPath(QDir::current().absoluteFilePath(args.merged));
    for (const QString& taken : {out, WorkbookPathFor(out)}) {
        if (NameTaken(taken)) {
            PrintOnStandardError(QStringLiteral("Файл ") + ShownPath(taken) +
                                 QStringLiteral(" уже есть: таблицы не объединены"));
            return ExitStatus(RunEnd::FileNotWritten, 0);
        }
    }
    const NewFile merged{out, CreateExclusively(out)};
    if (merged.fd < 0) {
        PrintOnStandardError(FileErrorMessage(QStringLiteral("создать файл"), out, errno));
        return ExitStatus(RunEnd::FileNotWritten, 0);
    }

    StopSignals stopSignals;
    RunFlags flags;
    LogLineMaker lines;
    int shownPercent = 0;
    TableMerging merging;
    merging.log = [&lines](const QString& message) {
        WriteText(stdout, lines.Line(message) + QLatin1Char('\n'));
    };
    merging.stopRequested = [&flags] { return flags.Stopping(); };
    merging.progress = [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent / 10 > shownPercent / 10) {
            shownPercent = percent;
            merging.log(QStringLiteral(": Объединение: %1%").arg(percent / 10 * 10));
        }
    };
    std::atomic<bool> finished{false};
    MergeOutcome outcome;
    std::thread worker([&] {
        outcome = MergeTables(tables, merged, merging);
        finished = true;
    });
    int stopSignal = 0;
    while (!finished) {
        if (const int signal = stopSignals.Wait(50); signal > 0) {
            stopSignal = stopSignal > 0 ? stopSignal : signal;
            flags.RequestStop();
        }
    }
    worker.join();
    if (outcome.stopped) {
        return ExitStatus(RunEnd::Stopped, stopSignal);
    }
    if (!outcome.error.isEmpty()) {
        PrintOnStandardError(outcome.error);
        return ExitStatus(outcome.nothingToMerge ? RunEnd::Failed : RunEnd::FileNotWritten, 0);
    }
    return 0;
}

}  // namespace
}  // namespace orgvizor

int main(int argc, char* argv[]) {
    // The arguments as the system passed them, before anything takes them as text.
    const std::vector<QByteArray> argumentBytes(argv, argv + argc);
    QCoreApplication app(argc, argv);
    orgvizor::AnsiCodePageName();  // settle the code page before any thread starts
    orgvizor::Arguments args;
    if (!orgvizor::ParseArguments(QCoreApplication::arguments(), args)) {
        orgvizor::WriteText(stderr, orgvizor::UsageText());
        return 2;
    }
    if (args.folderArgument > 0 &&
        args.folderArgument < static_cast<qsizetype>(argumentBytes.size())) {
        args.folder = orgvizor::FolderFromArgument(
            args.folder, argumentBytes[static_cast<size_t>(args.folderArgument)]);
    }
    switch (args.action) {
        case orgvizor::Arguments::Action::Help:
            orgvizor::WriteText(stdout, orgvizor::UsageText());
            return 0;
        case orgvizor::Arguments::Action::Version:
            orgvizor::WriteText(stdout, QStringLiteral("orgvizor-cli " ORGVIZOR_VERSION "\n"));
            return 0;
        case orgvizor::Arguments::Action::Merge:
            return orgvizor::MergeHeadless(args);
        case orgvizor::Arguments::Action::Run:
            break;
    }
    return orgvizor::RunHeadless(args);
}
