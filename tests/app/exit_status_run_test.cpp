// One case for each row of orgvizor-cli's exit-status table (ExitStatus in src/app/cli_main.cpp,
// its manual pages, the user's guide), each reached for real: the program runs against the
// stand-in in a folder made for the case, and its status and last line are the table's.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QThread>

#include "common/folder_lock.h"
#include "in_process_run.h"

namespace orgvizor::testing {
namespace {

QJsonObject ServiceData(const QJsonArray& faults = {}) {
    QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/service.json"));
    data["faults"] = faults;
    return data;
}

// A file system full after `bytes` for the program's files (the signal that would end it
// ignored).
std::function<void(QProcess&)> DiskFullAfter(rlim_t bytes) {
    return [bytes](QProcess& cli) {
        cli.setChildProcessModifier([bytes] {
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        });
    };
}

struct StatusCase {
    const char* what;
    int status;
    QString lastLineStart;  // how the last line on standard error begins
    QJsonArray faults;
    std::function<void(const WorkFolder&)> prepare;
    QString mode = QStringLiteral("inn");
    std::function<void(QProcess&)> beforeStart = {};
    bool stopWhenCardAsked = false;  // SIGINT once the card's request has come
};

std::vector<StatusCase> StatusCases() {
    const auto inns = [](const QByteArray& lines) {
        return [lines](const WorkFolder& f) { f.Write("inns.txt", lines); };
    };
    std::vector<StatusCase> cases{
        {"a finished run", 0, "Готово: записано 1 ", {}, inns("7700000001\r\n")},
        {"inns.txt of junk only: nothing to search",
         1,
         "Ошибка: в списке ИНН нет ни одного номера из 10 или 12 цифр · записано 0 ",
         {},
         inns("ООО\r\n123\r\nРомашка\r\n")},
        {"a mode that is none",
         2,
         "Usage: orgvizor-cli ",
         {},
         inns("7700000001\r\n"),
         "everything"},
        {"a password the service refuses",
         3,
         "Ошибка: не удалось войти с логином и паролем из файла ",
         {},
         [](const WorkFolder& f) {
             f.Write("inns.txt", "7700000001\r\n");
             f.Write("account.txt", "login=tester\r\npassword=wrong\r\n");
         }},
        {"a card without the company's state",
         4,
         "Ошибка: у учётной записи нет доступа к базе организаций · ",
         {QJsonObject{{"method", "ContractorCard.Read"}, {"kind", "no_state"}}},
         inns("7700000001\r\n")},
        {"a disk full at sign-in: the session is kept in memory, then the table fails",
         5,
         "Ошибка: Не удалось записать в файл ",
         {},
         inns("7700000001\r\n"),
         "inn",
         DiskFullAfter(16)},
        {"a folder held by another program", 6, "Папка ", {}, inns("7700000001\r\n")},
        {"SIGINT during the run",
         130,
         "Остановлено: записано 0 ",
         {QJsonObject{{"method", "ContractorCard.Read"}, {"kind", "slow"}, {"delay_ms", 20000}}},
         inns("7700000001\r\n"),
         "inn",
         {},
         true},
    };
    // A log that cannot be made: the disk is full after the table (whose lines are short), before
    // the log's lines are all written.
    for (const rlim_t bytes : {8 << 10, 16 << 10, 32 << 10}) {
        StatusCase full{"a disk full after a few KiB", 5, "Ошибка: ", {}, [](const WorkFolder& f) {
                            f.Write("inns.txt", "7700000001\r\n7711111111\r\n7722222222\r\n");
                        }};
        full.beforeStart = DiskFullAfter(bytes);
        cases.push_back(full);
    }
    return cases;
}

TEST(ExitStatus, EachRowOfTheTableIsWhatTheProgramGives) {
    for (const StatusCase& c : StatusCases()) {
        SCOPED_TRACE(c.what);
        StandIn service(ServiceData(c.faults));
        WorkFolder folder;
        folder.CopyFrom(SourcePath("tests/app/data/folder"));
        folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
        c.prepare(folder);
        std::unique_ptr<FolderLock> held;
        if (c.status == 6) {
            QString refusal;
            held = FolderLock::Take(folder.path(), &refusal);
            ASSERT_TRUE(held) << refusal.toStdString();
        }
        CliOptions options;
        options.beforeStart = c.beforeStart;
        if (c.stopWhenCardAsked) {
            options.whileRunning = [&](QProcess& cli) {
                const auto cardAsked = [&] {
                    for (const ArrivedRequest& r : service.Arrivals()) {
                        if (r.called == "ContractorCard.Read") {
                            return true;
                        }
                    }
                    return false;
                };
                while (!cardAsked() && !cli.waitForFinished(10)) {
                }
                ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
            };
        }
        options.timeoutMs = 60000;
        const CliResult run = RunCli(folder, c.mode, service, options);
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        // The usage is the whole of what a wrong call prints.
        const QString said = c.status == 2 ? run.err : run.LastLine();
        // The usage is in the user's language: in Russian where the locale's is Russian.
        const bool russianUsage = c.status == 2 && said.startsWith("Использование: orgvizor-cli ");
        EXPECT_TRUE(said.startsWith(c.lastLineStart) || russianUsage) << run.err.toStdString();
    }
}

// Asks for the stop when the workbook's making begins, where no signal can be timed from outside
// (the conversion of a short table takes milliseconds).
class StopAtWorkbook : public RunObserver {
  public:
    explicit StopAtWorkbook(RunFlags& flags) : flags_(flags) {}
    void LogLineAppended(const QString& line) override {
        if (line.endsWith(": Запускаем формирование файла Excel...")) {
            flags_.RequestStop();
        }
    }

  private:
    RunFlags& flags_;
};

// A stop while a finished run's workbook is made ends the run as stopped (130 and "Остановлено"
// for orgvizor-cli, as the SIGINT case above shows of a stopped run); the workbook is made whole.
TEST(ExitStatus, AStopWhileTheWorkbookIsMadeEndsTheRunAsStopped) {
    StandIn service(ServiceData());
    WorkFolder folder;
    PrepareInnSearch(folder, "7700000001\r\n");
    RunFlags flags;
    FakeClock clock;
    StopAtWorkbook observer(flags);
    const RunOutcome outcome =
        RunInProcess(service, folder, HarvestMode::Inn, observer, flags, clock);
    EXPECT_EQ(outcome.end, RunEnd::Stopped) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.rowsWritten, 1);
    EXPECT_EQ(folder.Matching("data*.xlsx").size(), 1);
}

}  // namespace
}  // namespace orgvizor::testing
