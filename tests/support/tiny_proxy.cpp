/*
 * Runs tinyproxy as a child process for the life of a TinyProxy object. The constructor writes a
 * configuration into the temporary folder, starts the process and waits until its port takes
 * connections; the destructor stops it. The log that the configuration names is what Requests
 * reads back, so its level must keep the request lines.
 */
#include "support/tiny_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include "support/local_servers.h"

namespace orgvizor::testing {
namespace {

// Connects and closes without sending a byte, which shows only that something listens on the port.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

TinyProxy::TinyProxy(const QString& user, const QString& password) {
    port_ = UnusedLoopbackPort();
    QByteArray config = "Port " + QByteArray::number(port_) +
                        "\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\nLogLevel Info\n"
                        "LogFile \"" +
                        dir_.filePath("proxy.log").toUtf8() + "\"\n";
    if (!user.isEmpty()) {
        config += "BasicAuth " + user.toUtf8() + " " + password.toUtf8() + "\n";
    }
    QFile file(dir_.filePath("tinyproxy.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        ADD_FAILURE() << "cannot write tinyproxy's configuration";
        return;
    }
    // Flushes QFile's buffer, so that tinyproxy finds the whole configuration when it starts.
    file.close();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -d tinyproxy stays in the foreground, so process_ is the proxy itself and its state and
    // terminate() apply to it.
    process_.start(QStringLiteral("tinyproxy"), {"-d", "-c", file.fileName()});
    if (!process_.waitForStarted(10000)) {
        ADD_FAILURE() << "tinyproxy did not start (scripts/install-deps.sh installs it)";
        return;
    }
    // A started process may not listen yet. Tries again every 20 ms for about 10 s, and stops
    // early when the process has exited.
    for (int waited = 0; !Accepts(port_); waited += 20) {
        if (waited > 10000 || process_.state() == QProcess::NotRunning) {
            ADD_FAILURE() << "tinyproxy does not listen on port " << port_;
            return;
        }
        QThread::msleep(20);
    }
}

TinyProxy::~TinyProxy() {
    process_.terminate();
    // Waits for the end, by force after 5 s, because dir_ and the log in it are removed after this
    // body.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

QString TinyProxy::Address(const QString& user, const QString& password) const {
    const QString credentials = user.isEmpty() ? QString() : user + ":" + password + "@";
    return QStringLiteral("http://") + credentials + QStringLiteral("127.0.0.1:") +
           QString::number(port_);
}

QStringList TinyProxy::Requests() const {
    QFile file(dir_.filePath("proxy.log"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    static const QRegularExpression request(
        QStringLiteral(R"(Request \(file descriptor \d+\): (.*)$)"));
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = request.match(QString::fromUtf8(line).trimmed());
        if (match.hasMatch()) {
            lines.append(match.captured(1));
        }
    }
    return lines;
}

}  // namespace orgvizor::testing
