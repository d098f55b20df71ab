#pragma once

// Servers on loopback for the client's tests: a TLS server with the test certificate, and a raw
// TCP server that records the request bytes exactly as they arrive.

#include <httplib.h>

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orgvizor::testing {

// A TCP socket bound to a free port of loopback (`port`), listening when `backlog` is above 0.
int ListenOnLoopback(int backlog, int* port);

// A TCP port of loopback that nothing listens on (it was free a moment ago).
int UnusedLoopbackPort();

// A loopback port whose connections the kernel completes but nobody ever reads or answers.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

  private:
    int port_ = 0;
    int fd_;
};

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
        // A stop before the server runs would be lost, and the destructor would wait for good
        // (a test that sends nothing ends that soon).
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int port() const { return port_; }
    QString Host() const { return QStringLiteral("localhost:%1").arg(port_); }

  private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

// A certificate and its key (PEM files) for a server.
struct TlsFiles {
    std::string cert;
    std::string key;
};

// The files of a test certificate: NAME.pem and NAME-key.pem in the test certificate folder
// (made by tools/make-test-certs.sh and tools/make-refused-certs.sh).
inline TlsFiles TestCertificate(const std::string& name) {
    const std::string folder = ORGVIZOR_TEST_CERTS "/";
    return {folder + name + ".pem", folder + name + "-key.pem"};
}

// Accepts one connection at a time, reads one request (headers and Content-Length bytes) and
// answers 200 with a short body. With TLS files it speaks TLS, and records only what arrives
// after a completed handshake: a connection whose handshake fails is counted, nothing more.
class RawHttpServer {
  public:
    RawHttpServer();
    explicit RawHttpServer(const TlsFiles& tls);
    ~RawHttpServer();
    int port() const { return port_; }
    std::vector<std::string> Requests();
    // Connections accepted and ended so far, handshake failures included.
    int Connections();

  private:
    struct Tls;
    void Listen();
    void Serve();
    void ServeConnection(int fd);
    int listenFd_ = -1;
    int port_ = 0;
    std::unique_ptr<Tls> tls_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    int connections_ = 0;
    std::thread thread_;
};

}  // namespace orgvizor::testing
