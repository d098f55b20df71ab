// orgvizor-standin: a stand-in for the Sbis directory service that the client can be run and
// tested against. It serves HTTPS on 127.0.0.1 for the service and plain HTTP for the
// companies' web sites, checks every request against what the client must send, and writes a
// request log. See tools/README.md.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include <httplib.h>

#include "body_templates.h"
#include "command_line.h"
#include "directory_service.h"
#include "request_log.h"
#include "site_service.h"
#include "standin_data.h"

namespace {

constexpr const char* kListenAddress = "127.0.0.1";
// Threads of the company-site server (see Serve).
constexpr std::size_t kSiteServerThreads = 64;

// SIGINT and SIGTERM are blocked in every thread and taken by sigwait in the main thread, so
// that stopping happens in ordinary code rather than in a signal handler.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// The bound port, or -1. Without SO_REUSEPORT (which cpp-httplib sets by default), so that a
// second stand-in cannot share a fixed port that one already holds. TCP_NODELAY, inherited by
// the accepted connections, keeps an answer's small writes from waiting for the client's
// delayed acknowledgement (40 ms a request on loopback otherwise).
int BindServer(httplib::Server& server, int port) {
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    });
    if (port == 0) {
        return server.bind_to_any_port(kListenAddress);
    }
    return server.bind_to_port(kListenAddress, port) ? port : -1;
}

// Written under a temporary name and renamed, so that a reader sees the whole line or nothing.
bool WritePortFile(const std::string& path, const std::string& line) {
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << line;
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool WaitUntilListening(const httplib::Server& first, const httplib::Server& second) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!first.is_running() || !second.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ListenerThread {
  public:
    ListenerThread(httplib::Server& server, const std::atomic<bool>& stopping,
                   std::atomic<bool>& failed)
        : thread_([&server, &stopping, &failed] {
              server.listen_after_bind();
              // A server that ends on its own takes the whole stand-in down with it.
              if (!stopping) {
                  failed = true;
                  ::kill(::getpid(), SIGTERM);
              }
          }) {}
    ~ListenerThread() { thread_.join(); }
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;

  private:
    std::thread thread_;
};

int Serve(const standin::Options& options) {
    standin::StandinData data = standin::LoadStandinData(options.dataFile);
    const auto bodies = standin::BodyTemplates::Read(ORGVIZOR_REQUEST_BODIES);
    standin::RequestLog log(options.logFile);
    standin::ArrivalBook arrivals(options.arrivalsFile);

    httplib::SSLServer https(options.certFile.c_str(), options.keyFile.c_str());
    if (!https.is_valid()) {
        std::cerr << "orgvizor-standin: cannot use certificate " << options.certFile << " with key "
                  << options.keyFile << "\n";
        return 1;
    }
    httplib::Server sites;
    standin::DirectoryService directory(data, bodies, log, arrivals);
    standin::SiteService siteService(data, log, arrivals);
    directory.Install(https);
    if (options.keepAliveRequests > 0) {
        https.set_keep_alive_max_count(static_cast<std::size_t>(options.keepAliveRequests));
    }
    siteService.Install(sites);
    // Every company site is served here, and a client with several crawl workers keeps an idle
    // connection or more per worker: enough threads that no visit waits for another's to time out.
    sites.new_task_queue = [] { return new httplib::ThreadPool(kSiteServerThreads); };

    const int httpsPort = BindServer(https, options.port);
    const int sitePort = BindServer(sites, options.sitePort);
    if (httpsPort < 0 || sitePort < 0) {
        std::cerr << "orgvizor-standin: cannot listen on " << kListenAddress << "\n";
        return 1;
    }
    directory.SetServiceHost("localhost:" + std::to_string(httpsPort));
    standin::SubstituteSitePort(data, sitePort);  // before either server answers

    std::atomic<bool> stopping{false};
    std::atomic<bool> failed{false};
    int exitCode = 0;
    {
        ListenerThread httpsThread(https, stopping, failed);
        ListenerThread sitesThread(sites, stopping, failed);
        const std::string ports = std::to_string(httpsPort) + " " + std::to_string(sitePort) + "\n";
        if (!WaitUntilListening(https, sites)) {
            std::cerr << "orgvizor-standin: servers did not start\n";
            exitCode = 1;
        } else if (!options.portFile.empty() && !WritePortFile(options.portFile, ports)) {
            std::cerr << "orgvizor-standin: cannot write " << options.portFile << "\n";
            exitCode = 1;
        } else {
            std::cout << ports << std::flush;
            const sigset_t signals = StopSignals();
            int signal = 0;
            sigwait(&signals, &signal);
        }
        stopping = true;
        https.stop();
        sites.stop();
    }
    if (failed) {
        std::cerr << "orgvizor-standin: a server stopped on its own\n";
        exitCode = 1;
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A client that hangs up while an answer is written must not end the process.
    ::signal(SIGPIPE, SIG_IGN);

    const auto options = standin::ParseCommandLine(argc, argv);
    if (!options) {
        return 2;
    }
    try {
        return Serve(*options);
    } catch (const std::exception& error) {
        std::cerr << "orgvizor-standin: " << error.what() << "\n";
        return 2;
    }
}
