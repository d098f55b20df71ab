/*
 * Checks what the HTTP client really puts on the wire and where it lets a redirect lead. Header
 * lines are read back from a plain TCP server that keeps the request bytes, because an HTTP
 * library on the receiving side could normalise them. The redirect test starts at the fixture's
 * TLS server and uses the same kind of recorder as the plain http target, so a refused redirect
 * shows there as no connection.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "directory_client/service_call.h"
#include "support/local_servers.h"
#include "support/tls_client_fixture.h"
#include "support/transport_failures.h"

namespace orgvizor {
namespace {

using testing::RawHttpServer;
using testing::TlsClientTest;
using testing::TransportFailureOf;

TEST(HttpClient, SendsHeaderLinesExactlyAsGiven) {
    RawHttpServer raw;
    HttpClient http;
    const QString url = QStringLiteral("http://127.0.0.1:%1/service/").arg(raw.port());
    http.Post(url, "{\"a\":1}", MethodHeaders(methods::kListCompany));
    http.Post(url, "{}", MethodHeaders(methods::kCardRead));
    const auto requests = raw.Requests();
    // Stops the test here if a request is missing, since both entries are indexed below.
    ASSERT_EQ(requests.size(), 2u);
    const std::string& search = requests[0];
    EXPECT_NE(search.find("\r\nx-requested-with: XMLHttpRequest\r\n"), std::string::npos) << search;
    // One search string spans three headers, so it also proves that they are adjacent and in this
    // order.
    EXPECT_NE(search.find("\r\nx-originalmethodname: Q29udHJhY3Rvci5MaXN0Q29tcGFueQ==\r\n"
                          "x-calledmethod: Contractor.ListCompany\r\n"
                          "Content-Type: application/json; charset=UTF-8\r\n"),
              std::string::npos);
    // MethodHeaders supplies neither this header nor Accept; the client adds both itself.
    EXPECT_NE(search.find("\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:109.0) "
                          "Gecko/20100101 Firefox/115.0\r\n"),
              std::string::npos);
    EXPECT_NE(
        search.find(
            "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
        std::string::npos);
    EXPECT_TRUE(search.ends_with("\r\n\r\n{\"a\":1}"));
    EXPECT_NE(requests[1].find("\r\nx-requested-with:XMLHttpRequest\r\n"), std::string::npos);
}

// The service's client never follows a redirect from https down to plain http: the sign-in body
// and the session cookies would go out in clear. Redirects to https still work.
TEST_F(TlsClientTest, TheServicesClientFollowsRedirectsToHttpsOnly) {
    ServiceHosts hosts;
    hosts.caFile = testing::TestCaFile();
    HttpClient service(ServiceHttpSettings(hosts));
    RawHttpServer listener;
    // The target is percent-encoded so that its colons and slashes travel as one query value.
    const QString toHttp =
        "/redirect?to=" +
        QUrl::toPercentEncoding(QStringLiteral("http://127.0.0.1:%1/").arg(listener.port()));
    EXPECT_EQ(TransportFailureOf(
                  [&] { service.Post(Url(toHttp.toUtf8().constData()), "password=secret", {}); }),
              TransportFailure::RefusedScheme);
    EXPECT_EQ(TransportFailureOf([&] { service.Get(Url(toHttp.toUtf8().constData())); }),
              TransportFailure::RefusedScheme);
    // Counts connections rather than requests: the client must refuse before it even connects.
    EXPECT_EQ(listener.Connections(), 0);
    const QString toHttps = "/redirect?to=" + QUrl::toPercentEncoding(Url("/plain"));
    EXPECT_EQ(service.Get(Url(toHttps.toUtf8().constData())).body, "Привет");
    // Any other client (the site crawl's) may still go from https to http.
    EXPECT_EQ(http_.Get(Url(toHttp.toUtf8().constData())).body, "ok");
    // The one request is from http_, which proves that the listener was reachable all along.
    EXPECT_EQ(listener.Requests().size(), 1u);
}

}  // namespace
}  // namespace orgvizor
