#pragma once

// A plain-HTTP server on loopback that serves small web sites by the Host header, for the crawl
// tests. Both "localhost:PORT" and "127.0.0.1:PORT" reach it, so one server holds two sites.

#include <httplib.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orgvizor::testing {

struct SitePage {
    int status = 200;
    std::string body;
    std::string location;  // a redirect when not empty
    std::string setCookie;
    std::function<void()> whileAnswering;  // runs in the server's thread before the answer
    // When set, the body is sent in chunks as this gives them: it is called again and again
    // (writing to the sink) until it returns false or the client goes away. `body` is unused.
    std::function<bool(httplib::DataSink&)> stream;
};

inline SitePage Html(std::string body, int status = 200) {
    SitePage page;
    page.body = std::move(body);
    page.status = status;
    return page;
}

inline SitePage Redirect(std::string location) {
    SitePage page;
    page.status = 302;
    page.location = std::move(location);
    return page;
}

inline SitePage WithCookie(SitePage page, std::string setCookie) {
    page.setCookie = std::move(setCookie);
    return page;
}

struct SiteRequest {
    std::string host;  // without the port
    std::string target;
    std::string cookies;
};

class SiteServer {
  public:
    SiteServer() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~SiteServer() {
        stopping_ = true;  // ends the slow streams of Drip
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    // "http://HOST:PORT" followed by `path`.
    QString Url(const char* host, const char* path = "/") const {
        return QStringLiteral("http://%1:%2%3").arg(host).arg(port_).arg(path);
    }
    void Add(const std::string& host, const std::string& target, SitePage page) {
        std::lock_guard lock(mutex_);
        pages_[host + " " + target] = std::move(page);
    }
    // A page whose body comes as `piece` every `every`, without end. It stops when the client
    // goes away (after its next piece) or when the server is destroyed.
    SitePage Drip(std::chrono::milliseconds every, std::string piece) {
        SitePage page;
        page.stream = [this, every, piece](httplib::DataSink& sink) {
            const auto due = std::chrono::steady_clock::now() + every;
            while (std::chrono::steady_clock::now() < due) {
                if (stopping_) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return sink.write(piece.data(), piece.size());
        };
        return page;
    }
    std::vector<SiteRequest> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // "host target" of every request, in order.
    std::vector<std::string> Visits() {
        std::vector<std::string> visits;
        for (const SiteRequest& r : Requests()) {
            visits.push_back(r.host + " " + r.target);
        }
        return visits;
    }

  private:
    void Answer(const httplib::Request& request, httplib::Response& response) {
        std::string host = request.get_header_value("Host");
        host = host.substr(0, host.rfind(':'));
        SitePage page;
        bool known = false;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({host, request.target, request.get_header_value("Cookie")});
            const auto found = pages_.find(host + " " + request.target);
            if (found != pages_.end()) {
                page = found->second;
                known = true;
            }
        }
        if (!known) {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
            return;
        }
        if (page.whileAnswering) {
            page.whileAnswering();
        }
        response.status = page.status;
        if (!page.location.empty()) {
            response.set_header("Location", page.location);
        }
        if (!page.setCookie.empty()) {
            response.set_header("Set-Cookie", page.setCookie);
        }
        if (page.stream) {
            response.set_chunked_content_provider(
                "text/html; charset=utf-8",
                [stream = page.stream](size_t, httplib::DataSink& sink) { return stream(sink); });
            return;
        }
        response.set_content(page.body, "text/html; charset=utf-8");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, SitePage> pages_;
    std::vector<SiteRequest> requests_;
};

}  // namespace orgvizor::testing
