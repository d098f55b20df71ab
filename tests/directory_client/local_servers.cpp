/*
 * A small HTTP listener on the loopback address that records requests byte for byte and answers
 * each with the same 200 "ok". The constructor opens the socket and starts a thread that serves
 * one connection at a time until the destructor raises the stop flag. The request list is shared
 * with the test's thread and guarded by the mutex.
 */
#include "local_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orgvizor::testing {

RawHttpServer::RawHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listenFd_, 4);
    // The zeroed address asked for port 0, so the system chose a free port; getsockname tells
    // which.
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
    stopping_ = true;
    // Joined before the socket is closed, since the thread may still be polling it.
    thread_.join();
    ::close(listenFd_);
}

std::vector<std::string> RawHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawHttpServer::Serve() {
    while (!stopping_) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice the stop flag when nobody connects.
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        std::string request;
        char buffer[4096];
        size_t wanted = std::string::npos;
        while (wanted == std::string::npos || request.size() < wanted) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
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
                // The four bytes are the blank line's. A 7-byte body needs end + 11 bytes; without
                // a Content-Length the request ends at the headers.
                wanted = end + 4 + length;
            }
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        ::write(fd, answer, sizeof answer - 1);
        ::close(fd);
    }
}

}  // namespace orgvizor::testing
