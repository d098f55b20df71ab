// Whole runs of orgvizor-cli with site scanning against the stand-in's company web sites.
//
// expected/site_emails.txt was written from data/sites.json by hand: the e-mail column of every
// row, the crawl's log lines and the pages the sites were asked for, with the site server's port
// as {SITE_PORT}. ORGVIZOR_UPDATE_EXPECTED=1 rewrites it from a run; review the difference.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <algorithm>

#include "harvest/company_row.h"
#include "site_visit_lines.h"
#include "support/standin_fixture.h"

namespace orgvizor::testing {
namespace {

// The search lines and the visits' lines.
bool IsCrawlLine(const QString& message) {
    return IsVisitLine(message) || message.startsWith(": Делаем поиск по ИНН ");
}

class SiteEmailsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.CopyFrom(SourcePath("tests/app/data/folder"));
        folder_.Write("inns.txt", kSiteInns);
    }

    // With the site server's port as {SITE_PORT} when one is given.
    QList<QStringList> TableRows(int sitePort = 0) const {
        QList<QStringList> rows;
        QString table = QString::fromUtf8(ReadTestFile(folder_.TablePath()));
        if (sitePort != 0) {
            table.replace(QStringLiteral(":%1").arg(sitePort), ":{SITE_PORT}");
        }
        for (const QString& line : table.split("\r\n", Qt::SkipEmptyParts).mid(1)) {
            rows.append(line.mid(1).chopped(1).split("\"\t\""));
        }
        return rows;
    }

    WorkFolder folder_;
};

TEST_F(SiteEmailsRun, CollectsAddressesFromTheSites) {
    StandIn service(ReadJsonFile(SourcePath("tests/app/data/sites.json")));
    // One visit at a time: the golden log has each visit's lines after its company's searches.
    folder_.Write("settings.ini",
                  "[Settings]\r\nInterval=0\r\nScanSites=1\r\nScanPages=5\r\nSiteWorkers=1\r\n");
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QStringList lines{"# Name, sites and site e-mails of each row"};
    for (const QStringList& row : TableRows()) {
        ASSERT_EQ(row.size(), kBaseColumnCount);
        lines.append(row[kName] + '\t' + row[kSite] + '\t' + row[kSiteEmails]);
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
        WriteTestFile(expectedPath, actual);
    }
    EXPECT_EQ(QString::fromUtf8(actual), QString::fromUtf8(ReadTestFile(expectedPath)));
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
        EXPECT_EQ(row[kSiteEmails], "Выгрузка отключена") << row[kName].toStdString();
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

// The sites data with the first two companies' sites made hostile: the first one's start page
// redirects to itself without end; the second one (which had no site) links to a page longer
// than a page may be, and then to a page with an address.
QJsonObject WithHostileSites(QJsonObject data) {
    auto setSite = [&](int company, const QString& site) {
        QJsonArray companies = data["companies"].toArray();
        QJsonObject entry = companies[company].toObject();
        QJsonArray groups = entry["contacts"].toArray();
        QJsonArray rows = groups[0].toArray();
        QJsonObject row = rows[0].toObject();
        row["Sites"] = QJsonArray{site};
        rows[0] = row;
        groups[0] = rows;
        entry["contacts"] = groups;
        companies[company] = entry;
        data["companies"] = companies;
    };
    setSite(0, "http://loop.localhost:{SITE_PORT}/");
    setSite(1, "http://huge.localhost:{SITE_PORT}/");
    QJsonObject sites = data["sites"].toObject();
    sites["loop.localhost"] = QJsonObject{
        {"/", QJsonObject{{"status", 302}, {"redirect", "http://loop.localhost:{SITE_PORT}/"}}}};
    sites["huge.localhost"] = QJsonObject{
        {"/", QJsonObject{{"body", "<a href=\"/huge\">Прайс</a> <a href=\"/mail\">Почта</a>"}}},
        {"/huge", QJsonObject{{"body", QString(9 << 20, QLatin1Char('x'))}}},
        {"/mail", QJsonObject{{"body", "<p>after@huge-site.ru</p>"}}}};
    data["sites"] = sites;
    return data;
}

// A site that redirects without end, or a page beyond the size limit, costs its company only the
// addresses it could not give: the run goes on, and every later company gets the row it gets
// when no site is hostile.
TEST_F(SiteEmailsRun, HostileSitesCostOnlyTheirOwnAddresses) {
    folder_.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=1\r\nScanPages=5\r\n");
    const QJsonObject data = ReadJsonFile(SourcePath("tests/app/data/sites.json"));
    QList<QStringList> plainRows;
    {
        StandIn service(data);
        const CliResult run = RunCli(folder_, "inn", service);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        plainRows = TableRows(service.sitePort());
        ASSERT_TRUE(QFile::remove(folder_.TablePath()));
    }
    StandIn service(WithHostileSites(data));
    const CliResult run = RunCli(folder_, "inn", service);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QStringList> rows = TableRows(service.sitePort());
    ASSERT_EQ(rows.size(), 6);
    ASSERT_EQ(plainRows.size(), 6);

    EXPECT_EQ(rows[0][14], "");
    EXPECT_EQ(rows[1][14], "after@huge-site.ru");
    for (int i = 2; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], plainRows[i]) << "row " << i;
    }
    const QStringList messages = run.LogMessages();
    auto logged = [&](const QString& start) {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const QString& m) { return m.startsWith(start); });
    };
    EXPECT_TRUE(logged(": сайт не загружается ("));
    EXPECT_TRUE(logged(": страница не загружается (Ответ длиннее 8388608 байт, чтение прервано)"));
    // The start page and the 20 redirects libcurl follows, once: what failed is the redirect
    // limit (the line gives it in libcurl's words), and a site that cannot be loaded is not asked
    // again.
    int loopRequests = 0;
    for (const LoggedRequest& r : service.Requests()) {
        loopRequests += r.server == "site" && r.host.startsWith("loop.localhost:") ? 1 : 0;
    }
    EXPECT_EQ(loopRequests, 21);
    EXPECT_EQ(service.Mismatches(), QStringList());
}

}  // namespace
}  // namespace orgvizor::testing
