// Whole runs of orgvizor-cli through a real proxy on loopback (tinyproxy): the service, the
// sign-in and the company sites all go through it.

#include <gtest/gtest.h>

#include "support/local_servers.h"
#include "support/standin_fixture.h"
#include "support/tiny_proxy.h"

namespace orgvizor::testing {
namespace {

// The companies with web sites of their own, on the stand-in's site server.
QJsonObject ServiceData() {
    return ReadJsonFile(SourcePath("tests/app/data/sites.json"));
}

// The test data's folder, its company sites visited, with the proxy of `proxy` (none if empty).
void PrepareFolder(const WorkFolder& folder, const QString& proxy) {
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    // The companies whose sites are on localhost and 127.0.0.1, names that the proxy resolves
    // as the program does (it resolves no *.localhost).
    folder.Write("inns.txt", "7702000001\r\n7702000002\r\n7702000004\r\n");
    QByteArray settings = "[Settings]\r\nInterval=0\r\nScanSites=1\r\nScanPages=3\r\n";
    if (!proxy.isEmpty()) {
        settings += "Proxy=" + proxy.toUtf8() + "\r\n";
    }
    folder.Write("settings.ini", settings);
}

// The run's table, with the site server's port, which differs from run to run, as {SITE_PORT}.
QByteArray TableWithoutSitePort(const WorkFolder& folder, const StandIn& service) {
    return ReadTestFile(folder.TablePath())
        .replace(":" + QByteArray::number(service.sitePort()), ":{SITE_PORT}");
}

TEST(ProxyRun, AHarvestThroughTheProxyGivesTheDirectRunsTable) {
    QByteArray directTable;
    {
        StandIn service(ServiceData());
        WorkFolder direct;
        PrepareFolder(direct, {});
        const CliResult run = RunCli(direct, "inn", service);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        directTable = TableWithoutSitePort(direct, service);
        EXPECT_TRUE(directTable.contains("@"));  // the sites gave their addresses
        EXPECT_FALSE(run.out.contains("прокси"));
    }
    const struct {
        const char* what;
        QString user;
        QString password;
    } cases[] = {{"no password", {}, {}}, {"basic authentication", "office", "pr0xy.pw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandIn service(ServiceData());
        TinyProxy proxy(c.user, c.password);
        WorkFolder folder;
        PrepareFolder(folder, proxy.Address(c.user, c.password));
        const CliResult run = RunCli(folder, "inn", service);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(TableWithoutSitePort(folder, service), directTable);
        EXPECT_EQ(service.Mismatches(), QStringList());
        EXPECT_TRUE(run.LogMessages().contains(
            ": Запросы идут через прокси " +
            proxy.Address(c.user, c.password.isEmpty() ? QString() : QStringLiteral("***"))))
            << run.out.toStdString();
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(run.out.contains(c.password));
        }
        // The service's connections are tunnels through the proxy; the sites' requests (plain
        // http) pass through it one by one, each of them.
        const QStringList requests = proxy.Requests();
        const QString tunnel = "CONNECT " + service.Host() + " HTTP/1.1";
        const QString sitePrefix = QStringLiteral("GET http://");
        const QString standInSite = QStringLiteral(":%1/").arg(service.sitePort());
        int siteRequests = 0;
        for (const LoggedRequest& request : service.Requests()) {
            siteRequests += request.server == "site" ? 1 : 0;
        }
        EXPECT_GT(siteRequests, 0);
        EXPECT_EQ(requests.filter(sitePrefix).filter(standInSite).size(), siteRequests)
            << requests.join("\n").toStdString();
        EXPECT_GE(requests.count(tunnel), 1);
        EXPECT_EQ(requests.count(tunnel) + requests.filter(sitePrefix).size(), requests.size())
            << requests.join("\n").toStdString();
    }
}

// A proxy that refuses ends the run at the sign-in with the message naming it, its password
// masked (the messages' whole texts are the HTTP client's tests'), and nothing reaches the
// service.
TEST(ProxyRun, ARefusingProxyEndsTheRunNamingIt) {
    TinyProxy proxy("office", "right.pw");
    const int closed = UnusedLoopbackPort();
    const struct {
        QString proxy;
        QString start;  // of the line
    } cases[] = {
        {proxy.Address("office", "wrong.pw"),
         QStringLiteral(": Прокси http://office:***@127.0.0.1:%1 отказал в доступе (ответ 401): ")
             .arg(proxy.port())},
        {QStringLiteral("http://127.0.0.1:%1").arg(closed),
         QStringLiteral(": Прокси http://127.0.0.1:%1 недоступен: ").arg(closed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy.toStdString());
        StandIn service(ServiceData());
        WorkFolder folder;
        PrepareFolder(folder, c.proxy);
        const CliResult run = RunCli(folder, "inn", service);
        EXPECT_NE(run.exitCode, 0);
        const QStringList lines = run.LogMessages().filter(c.start);
        ASSERT_EQ(lines.size(), 1) << run.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith(c.start)) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("wrong.pw"));
        EXPECT_FALSE(run.err.contains("wrong.pw"));
        EXPECT_EQ(service.Requests().size(), 0);
    }
}

}  // namespace
}  // namespace orgvizor::testing
