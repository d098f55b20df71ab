/*
 * Reads the program's arguments into an Options value, as pairs of a name and its value. The first
 * argument that does not fit ends the reading: Refuse prints the reason with the usage, and its
 * empty result is passed on. A request for help also gives an empty result but prints to standard
 * output, so the caller cannot tell the two apart by the result. Options not given keep their
 * defaults.
 */
#include "command_line.h"

#include <charconv>
#include <iostream>
#include <string_view>

namespace standin {

namespace {

constexpr const char* kUsage =
    "usage: orgvizor-standin --data FILE --cert PEM --key PEM [--port N] [--site-port N]\n"
    "                        [--port-file FILE] [--log FILE] [--arrivals FILE]\n"
    "                        [--keep-alive N]\n"
    "  --data       the stand-in's data file (account, companies, faults, sites)\n"
    "  --cert/--key the HTTPS server's certificate and private key (PEM)\n"
    "  --port       HTTPS port on 127.0.0.1 (0 or absent: any free port)\n"
    "  --site-port  plain HTTP port for the company web sites (0 or absent: any free port)\n"
    "  --port-file  receives \"HTTPS_PORT SITE_PORT\" once both servers listen\n"
    "  --log        request log, one JSON object per line\n"
    "  --arrivals   arrivals log: a line per request as soon as it has been read\n"
    "  --keep-alive requests answered on one HTTPS connection before it is closed\n"
    "               (0 or absent: 5)\n";

std::optional<Options> Refuse(const std::string& reason) {
    std::cerr << "orgvizor-standin: " << reason << "\n" << kUsage;
    return std::nullopt;
}

// The whole text must be a decimal number from 0 to maximum. from_chars alone would accept "-1"
// and would stop at the x of "80x", so sign and end are checked too. An empty text, or a number
// too large for an int, comes back as an error.
std::optional<int> NumberUpTo(std::string_view text, int maximum) {
    int number = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0 ||
        number > maximum) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<Options> ParseCommandLine(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // Seen only where a name is expected: in "--log --help" the second word is the log file's
        // name.
        if (name == "--help" || name == "-h") {
            std::cout << kUsage;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            return Refuse("missing value after " + std::string(name));
        }
        // Steps over the value, so that the loop's own increment reaches the next name. An option
        // given twice keeps its last value.
        const std::string value = argv[++i];
        if (name == "--data") {
            options.dataFile = value;
        } else if (name == "--cert") {
            options.certFile = value;
        } else if (name == "--key") {
            options.keyFile = value;
        } else if (name == "--port-file") {
            options.portFile = value;
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--arrivals") {
            options.arrivalsFile = value;
        } else if (name == "--port" || name == "--site-port") {
            const auto port = NumberUpTo(value, 65535);
            if (!port) {
                return Refuse("not a port number: " + value);
            }
            (name == "--port" ? options.port : options.sitePort) = *port;
        } else if (name == "--keep-alive") {
            const auto count = NumberUpTo(value, 1000000000);
            if (!count) {
                return Refuse("not a request count: " + value);
            }
            options.keepAliveRequests = *count;
        } else {
            return Refuse("unknown option " + std::string(name));
        }
    }
    // An option given with an empty value counts as missing here.
    if (options.dataFile.empty() || options.certFile.empty() || options.keyFile.empty()) {
        return Refuse("--data, --cert and --key are required");
    }
    return options;
}

}  // namespace standin
