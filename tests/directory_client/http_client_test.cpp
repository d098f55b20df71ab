/*
 * Runs HttpClient against servers on this machine. A raw listener records the bytes sent, for
 * checks of headers, addresses and refused connections, while a TLS server with prepared paths
 * exercises charsets, statuses, redirects and cookies. Refusals are judged by what reached the
 * server as well as by the exception, and are paired with a request that succeeds, so that a dead
 * server cannot pass for a refusal.
 */
#include "directory_client/http_client.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <chrono>
#include <thread>

#include "directory_client/service_call.h"
#include "local_servers.h"

namespace orgvizor {
namespace {

using testing::RawHttpServer;
using testing::TlsServer;

// The texts searched for begin with a line break, which ties each match to the start of a header
// line, and the comparison is case-sensitive.
TEST(HttpClient, SendsHeaderLinesExactlyAsGiven) {
    RawHttpServer raw;
    HttpClient http;
    const QString url = QStringLiteral("http://127.0.0.1:%1/service/").arg(raw.port());
    http.Post(url, "{\"a\":1}", MethodHeaders(methods::kListCompany));
    http.Post(url, "{}", MethodHeaders(methods::kCardRead));
    // No wait is needed here: the server records a request before answering it, so both are listed
    // once the Post calls return.
    const auto requests = raw.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string& search = requests[0];
    EXPECT_NE(search.find("\r\nx-requested-with: XMLHttpRequest\r\n"), std::string::npos) << search;
    // Three header lines in one search text also fix their order and that nothing stands between
    // them.
    EXPECT_NE(search.find("\r\nx-originalmethodname: Q29udHJhY3Rvci5MaXN0Q29tcGFueQ==\r\n"
                          "x-calledmethod: Contractor.ListCompany\r\n"
                          "Content-Type: application/json; charset=UTF-8\r\n"),
              std::string::npos);
    EXPECT_NE(search.find("\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:109.0) "
                          "Gecko/20100101 Firefox/115.0\r\n"),
              std::string::npos);
    EXPECT_NE(
        search.find(
            "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
        std::string::npos);
    EXPECT_TRUE(search.ends_with("\r\n\r\n{\"a\":1}"));
    // The card method's line has no blank after the colon, while the search method's has one. A
    // client that rebuilt header lines from name and value would lose that difference.
    EXPECT_NE(requests[1].find("\r\nx-requested-with:XMLHttpRequest\r\n"), std::string::npos);
}

TEST(HttpClient, BlanksInTheAddressAreSentAsPercentTwenty) {
    RawHttpServer raw;
    HttpClient http;
    http.Get(QStringLiteral("http://127.0.0.1:%1/price list/a b.html").arg(raw.port()));
    const auto requests = raw.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A raw blank would end the target within the request line, so the match runs on through the
    // HTTP version.
    EXPECT_TRUE(requests[0].starts_with("GET /price%20list/a%20b.html HTTP/1.1\r\n"))
        << requests[0];
}

// GoogleTest builds a new fixture for each test, so cookies and the last status do not carry over
// from one test to the next.
class TlsClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& s = server_.server();
        s.Get("/cp1251", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\xCF\xF0\xE8\xE2\xE5\xF2", "text/html; charset=windows-1251");
        });
        s.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("Привет", "text/html");
        });
        s.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_content("slow down", "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            // The default status is 302, which the scheme test expects from LastStatus. The
            // parameter arrives decoded, so callers percent-encode the target.
            res.set_redirect(req.get_param_value("to"));
        });
        s.Post("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            // After a 302 libcurl would turn the POST into a GET and drop the body; 307 makes it
            // repeat the POST, so a followed redirect would really carry the password.
            res.set_redirect(req.get_param_value("to"), 307);  // the body goes along
        });
        s.Get("/set", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=secret; Path=/");
            res.set_content("set", "text/plain");
        });
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        server_.Start();
        // The server's certificate comes from the test CA, which the system's roots do not
        // include; without this file each request would fail in the handshake.
        http_.Configure({.caFile = testing::TestCaFile()});
    }

    QString Url(const char* path, const char* host = "localhost") const {
        return QStringLiteral("https://%1:%2%3")
            .arg(QString::fromLatin1(host))
            .arg(server_.port())
            .arg(QString::fromLatin1(path));
    }

    TlsServer server_;
    HttpClient http_;
};

TEST_F(TlsClientTest, BodiesAreDecodedByTheirDeclaredCharset) {
    EXPECT_EQ(http_.Get(Url("/cp1251")).body, "Привет");
    // No charset is declared here, so this covers the fallback to UTF-8.
    EXPECT_EQ(http_.Get(Url("/plain")).body, "Привет");
}

TEST_F(TlsClientTest, ErrorStatusesCarryTheStatusLine) {
    // A plain try block is used because the exception's status and text are examined, not just its
    // type.
    try {
        http_.Get(Url("/busy"));
        FAIL() << "no error";
    } catch (const HttpStatusError& e) {
        EXPECT_EQ(e.status(), 429);
        EXPECT_EQ(e.text(), "HTTP/1.1 429 Too Many Requests");
    }
    EXPECT_EQ(http_.LastStatus(), 429);
}

TEST_F(TlsClientTest, OnlyHttpAndHttpsAreFetchedOrFollowed) {
    // Every address below that names a host names this server: a client that fetched one would
    // connect to it.
    RawHttpServer listener;
    const QString at = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    const QString refused[] = {
        "file:///etc/passwd",    "ftp://" + at + "/x",   "gopher://" + at + "/1x",
        "dict://" + at + "/d:x", "telnet://" + at + "/", "ldap://" + at + "/o=x",
        "tftp://" + at + "/x",   "smb://" + at + "/x/y", "scp://" + at + "/x",
        "imap://" + at + "/",    "mqtt://" + at + "/x",  "data:text/plain,secret",
    };
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        // Each address is tried directly and then as a redirect target, since libcurl keeps
        // separate lists of allowed protocols for the two and either could be wrong alone.
        EXPECT_THROW(http_.Get(address), HttpTransportError);
        const QString redirect = "/redirect?to=" + QUrl::toPercentEncoding(address);
        EXPECT_THROW(http_.Get(Url(redirect.toUtf8().constData())), HttpTransportError);
        EXPECT_EQ(http_.LastStatus(), 302);  // the redirect itself did arrive
    }
    EXPECT_EQ(listener.Connections(), 0);
    // The same listener is reached over http: the addresses above were refused for their scheme.
    EXPECT_EQ(http_.Get(Url(("/redirect?to=http://" + at + "/").toUtf8().constData())).body, "ok");
    EXPECT_EQ(listener.Requests().size(), 1u);
}

// The service's client never follows a redirect from https down to plain http: the sign-in body
// and the session cookies would go out in clear. Redirects to https still work.
TEST_F(TlsClientTest, TheServicesClientFollowsRedirectsToHttpsOnly) {
    ServiceHosts hosts;
    hosts.caFile = testing::TestCaFile();
    HttpClient service(ServiceHttpSettings(hosts));
    RawHttpServer listener;
    const QString toHttp =
        "/redirect?to=" +
        QUrl::toPercentEncoding(QStringLiteral("http://127.0.0.1:%1/").arg(listener.port()));
    // The POST is redirected with 307 and the GET below with 302, so both kinds are covered.
    EXPECT_THROW(service.Post(Url(toHttp.toUtf8().constData()), "password=secret", {}),
                 HttpTransportError);
    EXPECT_THROW(service.Get(Url(toHttp.toUtf8().constData())), HttpTransportError);
    // This count must come before the last request of the test, which does reach the listener.
    EXPECT_EQ(listener.Connections(), 0);
    const QString toHttps = "/redirect?to=" + QUrl::toPercentEncoding(Url("/plain"));
    EXPECT_EQ(service.Get(Url(toHttps.toUtf8().constData())).body, "Привет");
    // Any other client (the site crawl's) may still go from https to http.
    EXPECT_EQ(http_.Get(Url(toHttp.toUtf8().constData())).body, "ok");
    EXPECT_EQ(listener.Requests().size(), 1u);
}

TEST_F(TlsClientTest, UnknownAuthorityIsRefused) {
    // Default settings lack the test CA. Other tests fetch the same path successfully with it, so
    // the unknown authority is what makes this one fail.
    HttpClient systemRoots;
    EXPECT_THROW(systemRoots.Get(Url("/plain")), HttpTransportError);
}

TEST_F(TlsClientTest, CookiesStayWithTheirHost) {
    http_.Get(Url("/set"));
    EXPECT_EQ(http_.Get(Url("/echo")).body, "sid=secret");
    EXPECT_EQ(http_.Get(Url("/echo", "127.0.0.1")).body, "");
    // The saved line names the host explicitly, although the server sent no Domain.
    EXPECT_EQ(http_.CookieLines(), QStringList{"sid=secret; Path=/; Domain=localhost"});

    HttpClient restored;
    restored.Configure({.caFile = testing::TestCaFile()});
    // Two refusals come first: a line without name=value, and a cookie whose Domain is not the
    // given host.
    EXPECT_FALSE(restored.RestoreCookie("junk line", QStringLiteral("localhost:1")));
    EXPECT_FALSE(restored.RestoreCookie("x=1; Domain=example.com", QStringLiteral("localhost:1")));
    // Port 1 is not the server's port, yet the cookie is sent to it below: cookies are bound to
    // the host name and not to the port.
    EXPECT_TRUE(restored.RestoreCookie("sid=again; Path=/", QStringLiteral("localhost:1")));
    EXPECT_EQ(restored.Get(Url("/echo")).body, "sid=again");
    EXPECT_EQ(restored.Get(Url("/echo", "127.0.0.1")).body, "");
}

// Waits until the server has ended `count` connections, so that it has recorded what they sent.
bool WaitForConnections(RawHttpServer& server, int count) {
    // At most 1000 sleeps of 10 ms, about ten seconds, so a connection that does not end fails the
    // test instead of hanging it.
    for (int waited = 0; waited < 10000; waited += 10) {
        if (server.Connections() >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(HttpClientTls, RefusesServersItCannotTrustBeforeSendingAnything) {
    const struct {
        const char* certificate;
        bool trusted;
    } cases[] = {
        {"server", true},  // the test CA's certificate for localhost: the request arrives
        {"unknown-ca", false},
        {"wrong-host", false},
        {"expired", false},
    };
    const QByteArray body = "{\"login\":\"who\",\"password\":\"never-sent\"}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        // Server and client are new for each case, so the connection count and recorded bytes
        // belong to this certificate alone.
        RawHttpServer server(testing::TestCertificate(c.certificate));
        HttpClient http({.caFile = testing::TestCaFile()});
        const QString url = QStringLiteral("https://localhost:%1/auth/").arg(server.port());
        if (c.trusted) {
            EXPECT_EQ(http.Post(url, body, {}).body, "ok");
        } else {
            EXPECT_THROW(http.Post(url, body, {}), HttpTransportError);
        }
        // The client did reach the server; only a trusted one got any bytes after the handshake.
        // (A handshake may complete before the client checks the host name, which libcurl does
        // afterwards: what counts is that not one byte of the request follows.)
        ASSERT_TRUE(WaitForConnections(server, 1));
        // Requests are joined rather than counted, because a connection that closes without
        // sending anything may still be recorded, as an empty text.
        std::string received;
        for (const std::string& request : server.Requests()) {
            received += request;
        }
        if (c.trusted) {
            EXPECT_TRUE(received.ends_with(body.toStdString())) << received;
        } else {
            EXPECT_EQ(received, "");
        }
    }
}

}  // namespace
}  // namespace orgvizor
