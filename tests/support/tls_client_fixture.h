/*
 * Gives each test its own TLS server and a client configured with the test CA file. SetUp
 * registers the pages first, then starts the server and configures the client. A test picks a page
 * by its path through Url, and passes a redirect's target or a cookie group's number in the query.
 */
#pragma once

// A TLS server on loopback with the pages the HTTP client's tests ask for, and a client that
// trusts the test CA.

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <thread>

#include "net/http_client.h"
#include "support/local_servers.h"

namespace orgvizor::testing {

class TlsClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& s = server_.server();
        s.Get("/cp1251", [](const httplib::Request&, httplib::Response& res) {
            // These bytes are not valid UTF-8: the text comes out right only if the client
            // converts it from the charset in the header.
            res.set_content("\xCF\xF0\xE8\xE2\xE5\xF2", "text/html; charset=windows-1251");
        });
        s.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            // The type names no charset here, so the client has to settle on one itself.
            res.set_content("Привет", "text/html");
        });
        s.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            res.set_content("slow down", "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            // The default status is 302: "/redirect?to=/plain" sends the client on to /plain.
            res.set_redirect(req.get_param_value("to"));
        });
        s.Post("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            // After a 302 a client may turn the POST into a GET; 307 obliges it to repeat the
            // method.
            res.set_redirect(req.get_param_value("to"), 307);  // the body goes along
        });
        // Leads back to itself, so only the client's own limit on redirects ends the request.
        s.Get("/loop",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // A test of timeouts needs a limit below these 1.5 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        s.Get("/set", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=secret; Path=/");
            res.set_content("set", "text/plain");
        });
        // Fifty cookies under names never used before: crowd<n>_1 to crowd<n>_50.
        s.Get("/crowd", [](const httplib::Request& req, httplib::Response& res) {
            const std::string prefix = "crowd" + req.get_param_value("n") + "_";
            for (int i = 1; i <= 50; ++i) {
                // The headers are a multimap, so emplace adds one more Set-Cookie line each time.
                // The values alone come to 50 * 60 = 3000 bytes.
                res.headers.emplace("Set-Cookie", prefix + std::to_string(i) + "=" +
                                                      std::string(60, 'v') + "; Path=/");
            }
            res.set_content("crowd", "text/plain");
        });
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Shows a test which cookies the client sent; without a Cookie header the body is
            // empty.
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        server_.Start();
        http_.Configure({.caFile = TestCaFile()});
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

}  // namespace orgvizor::testing
