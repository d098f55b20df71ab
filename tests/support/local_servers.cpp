/*
 * Opens loopback sockets for tests and runs a small HTTP responder on a thread of its own. The
 * constructor's thread binds and listens before that thread starts, so the port is known and
 * clients can queue at once. The server thread polls, accepts, stores the request under the mutex
 * and answers, one connection after another. The destructor raises a flag, joins the thread and
 * closes the listening socket last.
 */
#include "support/local_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace orgvizor::testing {

int ListenOnLoopback(int backlog, int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (backlog > 0) {
        ::listen(fd, backlog);
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

int UnusedLoopbackPort() {
    int port = 0;
    ::close(ListenOnLoopback(0, &port));
    return port;
}

// The member order matters: port_ gets its 0 first, then this initialiser writes the real port
// into it. Declared the other way round, the 0 would overwrite it.
SilentListener::SilentListener() : fd_(ListenOnLoopback(8, &port_)) {}

SilentListener::~SilentListener() {
    ::close(fd_);
}

struct RawHttpServer::Tls {
    explicit Tls(const TlsFiles& files) : context(SSL_CTX_new(TLS_server_method())) {
        // A client that refuses the certificate closes the connection while the server may still
        // write its part of the handshake; that must fail the write, not end the test process.
        ::signal(SIGPIPE, SIG_IGN);
        if (context == nullptr ||
            SSL_CTX_use_certificate_chain_file(context, files.cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, files.key.c_str(), SSL_FILETYPE_PEM) != 1) {
            throw std::runtime_error("cannot load " + files.cert + " / " + files.key);
        }
    }
    ~Tls() { SSL_CTX_free(context); }
    SSL_CTX* context;
};

RawHttpServer::RawHttpServer() {
    Listen();
}

RawHttpServer::RawHttpServer(const TlsFiles& tls) : tls_(std::make_unique<Tls>(tls)) {
    Listen();
}

void RawHttpServer::Listen() {
    listenFd_ = ListenOnLoopback(4, &port_);
    thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
    // An idle thread sees the flag within one 50 ms poll. Closing the socket before the join would
    // leave the thread polling a dead or reused descriptor.
    stopping_ = true;
    thread_.join();
    ::close(listenFd_);
}

std::vector<std::string> RawHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

int RawHttpServer::Connections() {
    std::lock_guard lock(mutex_);
    return connections_;
}

void RawHttpServer::Serve() {
    while (!stopping_) {
        pollfd waiting{listenFd_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        // A client that stops sending must not hold the server (and the test's end) for ever.
        const timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ServeConnection(fd);
        ::close(fd);
        std::lock_guard lock(mutex_);
        ++connections_;
    }
}

void RawHttpServer::ServeConnection(int fd) {
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(tls_->context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            ERR_clear_error();
            SSL_free(ssl);
            return;  // refused by the client (or broken): no application bytes can have come
        }
    }
    auto receive = [&](char* buffer, int size) {
        return ssl != nullptr ? SSL_read(ssl, buffer, size)
                              : static_cast<int>(::read(fd, buffer, static_cast<size_t>(size)));
    };
    std::string request;
    char buffer[4096];
    // Unknown until the blank line has arrived. With "POST / HTTP/1.1" and "Content-Length: 5" as
    // the only header, the blank line's mark is found at 34, so 34 + 4 + 5 = 43 bytes are awaited.
    size_t wanted = std::string::npos;
    while (wanted == std::string::npos || request.size() < wanted) {
        const int got = receive(buffer, sizeof buffer);
        // The peer closed, failed or stayed silent past the timeout: what came so far is still
        // recorded.
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(got));
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos && wanted == std::string::npos) {
            size_t length = 0;
            const size_t at = request.find("Content-Length: ");
            if (at != std::string::npos && at < end) {
                length = std::stoul(request.substr(at + 16));
            }
            wanted = end + 4 + length;
        }
    }
    {
        // Stored before the answer goes out, so a client that has its answer finds its request in
        // Requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    if (ssl != nullptr) {
        SSL_write(ssl, answer, sizeof answer - 1);
        SSL_shutdown(ssl);
        SSL_free(ssl);
    } else {
        ::write(fd, answer, sizeof answer - 1);
    }
}

}  // namespace orgvizor::testing
