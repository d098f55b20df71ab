#pragma once

#include <QString>

#include "net/http_client.h"

namespace orgvizor {

// What the transport told of a failed transfer beyond its kind.
struct TransportFacts {
    TransportFailure kind = TransportFailure::Other;
    QString host = {};    // the host of the address asked for
    QString detail = {};  // libcurl's own text
    long osError = 0;     // the system's error number of a failed connect (CURLINFO_OS_ERRNO)
    // OpenSSL's result of the certificate's check (CURLINFO_SSL_VERIFYRESULT); 0: passed or
    // none (Schannel gives none: its text tells)
    long certificateCheck = 0;
};

// The failure's text as the user reads it: a sentence in Russian that says what happened and
// what to check, then the transport's own text in parentheses. No network, a name that does
// not resolve, a refused connection, a time-out and a certificate not trusted, expired or made
// for another host each have their sentence; any other failure keeps the transport's text alone.
QString TransportFailureText(const TransportFacts& facts);

}  // namespace orgvizor
