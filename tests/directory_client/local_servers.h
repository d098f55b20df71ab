#pragma once

// Servers on loopback for the client's tests: a TLS server with the test certificate, and a raw
// TCP server that records the request bytes exactly as they arrive.

#include <httplib.h>

#include <QString>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/tick_clock.h"

namespace orgvizor::testing {

inline QString TestCaFile() {
    return QStringLiteral(ORGVIZOR_TEST_CERTS "/ca.pem");
}

class TlsServer {
  public:
    TlsServer()
        : server_(ORGVIZOR_TEST_CERTS "/server.pem", ORGVIZOR_TEST_CERTS "/server-key.pem") {}
    ~TlsServer() {
        server_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    httplib::SSLServer& server() { return server_; }
    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    int port() const { return port_; }
    QString Host() const { return QStringLiteral("localhost:%1").arg(port_); }

  private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

// Accepts one connection at a time, reads one request (headers and Content-Length bytes) and
// answers 200 with a short body.
class RawHttpServer {
  public:
    RawHttpServer();
    ~RawHttpServer();
    int port() const { return port_; }
    std::vector<std::string> Requests();

  private:
    void Serve();
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// Time that passes only when the engine sleeps. `onSleep` may act at a given moment.
class FakeClock : public TickClock {
  public:
    uint32_t TickCount() override { return now; }
    void Sleep(int milliseconds) override {
        now += static_cast<uint32_t>(milliseconds);
        sleeps.push_back(milliseconds);
        if (onSleep) {
            onSleep(now);
        }
    }
    uint32_t now = 1000000;
    std::vector<int> sleeps;
    std::function<void(uint32_t)> onSleep;
};

}  // namespace orgvizor::testing
