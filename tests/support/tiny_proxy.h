#pragma once

// A real HTTP proxy on loopback for the tests: Debian's tinyproxy, started with a configuration
// of its own in a temporary folder, on a free port, with or without basic authentication.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orgvizor::testing {

class TinyProxy {
  public:
    // With a user and password, the proxy asks for them (basic authentication).
    explicit TinyProxy(const QString& user = {}, const QString& password = {});
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    int port() const { return port_; }
    // The proxy's address, with the user and password given, if any.
    QString Address(const QString& user = {}, const QString& password = {}) const;
    // The request lines the proxy received, in order: "CONNECT localhost:443 HTTP/1.1",
    // "GET http://127.0.0.1:80/ HTTP/1.1".
    QStringList Requests() const;

  private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace orgvizor::testing
