// The headless program over a folder whose start-up files are missing, unreadable, directories,
// named pipes, empty or junk: it says what the window would say, and runs (or, for a file the
// run needs, ends the run with the reason).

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

    // A file the run logs and goes on without (cookies.txt: no saved session, so it signs in).
    const CliResult run = RunCli(folder, "inn", service);

    const QString cannotOpen = CannotOpenMessage(folder.path(), c);
    // How the run ended: an error, or its end.
    QString ended = QStringLiteral("Готово: записано 0 · пропущено 0 · ");
    int status = 0;
    if (c.said == Said::RunEnds) {
        ended = "Ошибка: " + cannotOpen + " · записано 0 · пропущено 0 · ";
        status = 1;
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
            EXPECT_EQ(run.LogMessages().count(": Авторизовались успешно"), 1);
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
