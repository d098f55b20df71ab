// The saved session in other hands: a cookies.txt that cannot be read or replaced (a backup or
// sync program holds it), and a session the service drops during the run.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "support/standin_fixture.h"
#include "support/startup_file_cases.h"

namespace orgvizor::testing {
namespace {

QJsonObject WithFaults(QJsonObject data, const QJsonArray& faults) {
    data["faults"] = faults;
    return data;
}

QJsonObject ServiceData() {
    return ReadJsonFile(SourcePath("tests/app/data/service.json"));
}

class SessionFilesRun : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.CopyFrom(SourcePath("tests/app/data/folder"));
        folder_.Write("inns.txt", "7700000001");
    }

    int TableRows() const {
        const QStringList tables = folder_.Matching("data*.tab");
        return tables.size() == 1 ? int(testing::ReadTestFile(folder_.File(tables[0])).count('\n'))
                                  : -1;
    }

    WorkFolder folder_;
};

// A cookies.txt that cannot be read is no session: the run signs in, and as the session cannot
// be saved under that name either, it serves the run from memory, which the log says.
TEST_F(SessionFilesRun, ACookieFileThatCannotBeReadMeansASignIn) {
    StandIn service(ServiceData());
    ASSERT_TRUE(QDir().mkdir(folder_.File("cookies.txt")));
    const CliResult run = RunCli(folder_, "inn", service);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList log = run.LogMessages();
    const QString cookies = folder_.File("cookies.txt");
    EXPECT_EQ(log.indexOf(": Ошибка: Не удалось открыть файл " + cookies + ": Это каталог") + 1,
              log.indexOf(": Авторизуемся на сайте..."))
        << run.out.toStdString();
    EXPECT_EQ(log.filter("Предупреждение").size(), 1) << run.out.toStdString();
    EXPECT_TRUE(
        log.filter("Предупреждение")
            .value(0)
            .startsWith(": Предупреждение: Не удалось создать файл " + cookies + ": Это каталог"))
        << run.out.toStdString();
    EXPECT_TRUE(log.filter("Предупреждение").value(0).endsWith(", сессия не сохранена"));
    EXPECT_EQ(service.Count("SAP.Authenticate"), 1);
    EXPECT_EQ(TableRows(), 2);  // the header and the company
    EXPECT_FALSE(service.Mismatches().contains("no session"));
}

// A session that the session test takes but the service drops (HTTP 401) leads to one sign-in,
// then to the attempts as ever; a 401 after it is a failed attempt, never another sign-in.
TEST_F(SessionFilesRun, ASessionDroppedDuringTheRunLeadsToOneSignIn) {
    const struct {
        const char* name;
        QJsonArray attempts;
        int searches;
    } cases[] = {
        {"dropped once", {1}, 2},
        {"dropped three times", {1, 2, 3}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder folder;
        folder.CopyFrom(SourcePath("tests/app/data/folder"));
        folder.Write("inns.txt", "7700000001");
        QJsonObject dropped{{"method", "ContractorAddressee.List"},
                            {"kind", "status"},
                            {"status", 401},
                            {"attempts", c.attempts}};
        StandIn service(WithFaults(ServiceData(), {dropped}));
        const CliResult run = RunCli(folder, "inn", service);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList log = run.LogMessages();
        // The run's sign-in, then the one that follows the 401.
        EXPECT_EQ(service.Count("SAP.Authenticate"), 2);
        EXPECT_EQ(log.count(": Авторизуемся на сайте..."), 2) << run.out.toStdString();
        EXPECT_EQ(log.count(": Авторизовались успешно"), 2);
        EXPECT_EQ(log.count(": HTTP/1.1 401 Unauthorized"), c.attempts.size());
        EXPECT_EQ(service.Count("ContractorAddressee.List"), c.searches);
        EXPECT_EQ(folder.Matching("data*.tab").size(), 1);
    }
}

}  // namespace
}  // namespace orgvizor::testing
