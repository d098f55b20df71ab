// The stand-in's command line:
//   orgvizor-standin --data FILE --cert PEM --key PEM [--port N] [--site-port N]
//                    [--port-file FILE] [--log FILE] [--arrivals FILE] [--keep-alive N]
#pragma once

#include <optional>
#include <string>

namespace standin {

struct Options {
    std::string dataFile;
    std::string certFile;
    std::string keyFile;
    int port = 0;  // 0: any free port
    int sitePort = 0;
    std::string portFile;
    std::string logFile;
    std::string arrivalsFile;
    // Requests answered on one connection before the HTTPS server closes it; 0: cpp-httplib's
    // own limit (5).
    int keepAliveRequests = 0;
};

// Null after printing the reason and the usage to standard error.
std::optional<Options> ParseCommandLine(int argc, char** argv);

}  // namespace standin
