// Whole runs of orgvizor-cli with site scanning against the stand-in's company web sites.
//
// expected/site_emails.txt was written from data/sites.json by hand: the e-mail column of every
// row, the crawl's log lines and the pages the sites were asked for, with the site server's port
// as {SITE_PORT}. ORGVIZOR_UPDATE_EXPECTED=1 rewrites it from a run; review the difference.

#include <gtest/gtest.h>

#include "standin_fixture.h"

namespace orgvizor::testing {
namespace {

const QByteArray kInns =
    "7702000001\r\n7702000002\r\n7702000003\r\n7702000004\r\n7702000005\r\n"
    "7702000006\r\n";

bool IsCrawlLine(const QString& message) {
    for (const char* start :
         {": Делаем поиск по ИНН ", ": Загружаем сайт: ", ":   страницу: ", ": Найден email: ",
          ": сайт не загружается (", ": страница не загружается ("}) {
        if (message.startsWith(QString::fromUtf8(start))) {
            return true;
        }
    }
    return false;
}

class SiteEmailsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.CopyFrom(SourcePath("tests/app/data/folder"));
        folder_.Write("inns.txt", kInns);
    }

    QList<QStringList> TableRows() const {
        QList<QStringList> rows;
        const QString table = QString::fromUtf8(ReadFileBytes(folder_.TablePath()));
        for (const QString& line : table.split("\r\n", Qt::SkipEmptyParts).mid(1)) {
            rows.append(line.mid(1).chopped(1).split("\"\t\""));
        }
        return rows;
    }

    WorkFolder folder_;
};

TEST_F(SiteEmailsRun, CollectsAddressesFromTheSites) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/sites.json")));
    folder_.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=1\r\nScanPages=5\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QStringList lines{"# Name, sites and site e-mails of each row"};
    for (const QStringList& row : TableRows()) {
        ASSERT_EQ(row.size(), 33);
        lines.append(row[6] + '\t' + row[12] + '\t' + row[14]);
    }
    lines.append("# Searches and the crawl's log lines");
    for (const QString& message : run.LogMessages()) {
        if (IsCrawlLine(message)) {
            lines.append(message);
        }
    }
    lines.append("# Requests to the sites: host, target, status");
    for (const LoggedRequest& r : service.Requests()) {
        if (r.server == "site") {
            lines.append(r.host + ' ' + r.path + ' ' + QString::number(r.status));
        }
    }
    const QString port = QString::number(service.sitePort());
    QString text = lines.join('\n') + '\n';
    const QByteArray actual = text.replace(":" + port, ":{SITE_PORT}").toUtf8();
    const QString expectedPath = SourcePath("tests/app/expected/site_emails.txt");
    if (qEnvironmentVariableIsSet("ORGVIZOR_UPDATE_EXPECTED")) {
        WriteFileBytes(expectedPath, actual);
    }
    EXPECT_EQ(QString::fromUtf8(actual), QString::fromUtf8(ReadFileBytes(expectedPath)));
    // Every request was as the client must send it; above all, no site got a cookie of the
    // directory service, whose host name the first site shares.
    EXPECT_EQ(service.Mismatches(), QStringList());
}

TEST_F(SiteEmailsRun, OptionOffMeansNoVisitAndAColumnSwitchedOff) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/sites.json")));
    folder_.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QStringList> rows = TableRows();
    ASSERT_EQ(rows.size(), 6);
    for (const QStringList& row : rows) {
        EXPECT_EQ(row[14], "Выгрузка отключена") << row[6].toStdString();
    }
    for (const QString& message : run.LogMessages()) {
        EXPECT_FALSE(IsCrawlLine(message) && !message.startsWith(": Делаем поиск"))
            << message.toStdString();
    }
    for (const LoggedRequest& r : service.Requests()) {
        EXPECT_NE(r.server, "site") << r.host.toStdString() << r.path.toStdString();
    }
    EXPECT_EQ(service.Mismatches(), QStringList());
}

}  // namespace
}  // namespace orgvizor::testing
