// The headless program over a folder whose start-up files are missing, unreadable, directories,
// named pipes, empty or junk: it says what the window would say, and runs (or, for a file the
// run needs, ends the run with the reason).

#include <signal.h>

#include <gtest/gtest.h>

#include "support/standin_fixture.h"
#include "support/startup_file_cases.h"

namespace orgvizor::testing {
namespace {

class StartupFilesRun : public ::testing::TestWithParam<StartupFileCase> {};

TEST_P(StartupFilesRun, SaysWhatTheFileNeedsAndRuns) {
    const StartupFileCase& c = GetParam();
    if (c.state == FileState::Unreadable && !UnreadableFilesAreUnreadable()) {
        GTEST_SKIP() << "root reads every file";
    }
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/service.json")));
    WorkFolder folder;
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    folder.Write("inns.txt", "7799999999");  // found nowhere: the run is short
    ASSERT_TRUE(PutIntoState(folder.path(), c.file, c.state));

    CliOptions options;
    if (c.said == Said::RunLogs) {
        // The run goes on without what the file holds (cookies.txt: no session, so its searches
        // fail until the user stops it): stopped once it has said why.
        options.whileRunning = [](QProcess& cli) {
            while (!cli.waitForFinished(50)) {
                if (QString::fromUtf8(cli.peek(1 << 20)).contains(": Ошибка: Не удалось")) {
                    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
                    return;
                }
            }
        };
    }
    const CliResult run = RunCli(folder, "inn", service, options);

    const QString cannotOpen = CannotOpenMessage(folder.path(), c);
    // How the run ended: an error, a stop (by the test), or its end.
    QString ended = QStringLiteral("Готово: записано 0 · пропущено 0 · ");
    int status = 0;
    if (c.said == Said::RunEnds) {
        ended = "Ошибка: " + cannotOpen + " · записано 0 · пропущено 0 · ";
        status = 1;
    } else if (c.said == Said::RunLogs) {
        ended = "Остановлено: записано 0 · пропущено 0 · ";
        status = 128 + SIGINT;
    }
    EXPECT_EQ(run.exitCode, status) << run.err.toStdString();
    QStringList said = run.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.takeLast().startsWith(ended)) << run.err.toStdString();
    switch (c.said) {
        case Said::Nothing:
            EXPECT_EQ(said, QStringList());
            break;
        case Said::MissingListWarning:
            EXPECT_EQ(said, QStringList{"Программа не нашла файл с городами, Вам необходимо "
                                        "распаковать архив программы полностью, со всеми файлами"});
            break;
        case Said::CannotOpen:
        case Said::RunEnds:
            EXPECT_EQ(said, QStringList{cannotOpen});
            break;
        case Said::RunLogs:
            EXPECT_EQ(said, QStringList());
            EXPECT_TRUE(run.LogMessages().contains(": Ошибка: " + cannotOpen))
                << run.out.toStdString();
            break;
    }
    if (QByteArray(c.file) == "settings.ini" && c.said == Said::CannotOpen) {
        // The run goes on with the defaults, and its log says why.
        EXPECT_TRUE(run.LogMessages().contains(": " + cannotOpen)) << run.out.toStdString();
    }
    ASSERT_FALSE(run.LogMessages().isEmpty());
    EXPECT_TRUE(run.LogMessages().last().startsWith(": Работа завершена, лог записан в "));
}

std::string CaseName(const ::testing::TestParamInfo<StartupFileCase>& info) {
    std::string name = std::string(info.param.file) + "_" + StateName(info.param.state);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(StartupFiles, StartupFilesRun, ::testing::ValuesIn(StartupFileCases()),
                         CaseName);

}  // namespace
}  // namespace orgvizor::testing
