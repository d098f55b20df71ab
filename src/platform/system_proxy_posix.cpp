// The system's proxy of platform/system_proxy.h on Linux: the environment's variables.

#include "platform/system_proxy.h"

#include <QStringList>

namespace orgvizor {
namespace {

// The lower-case name wins; a value of nothing but blanks counts as unset and falls through to the
// upper-case one.
QString Variable(const char* lower, const char* upper) {
    const QString value = qEnvironmentVariable(lower).trimmed();
    return value.isEmpty() ? qEnvironmentVariable(upper).trimmed() : value;
}

}  // namespace

SystemProxyText ReadSystemProxy() {
    SystemProxyText text;
    QStringList entries;
    if (const QString http = Variable("http_proxy", "HTTP_PROXY"); !http.isEmpty()) {
        // The prefix ties the entry to its scheme: with only http_proxy set to proxy:3128, the
        // list is "http=proxy:3128" and names no proxy for https.
        entries.append(QStringLiteral("http=") + http);
    }
    if (const QString https = Variable("https_proxy", "HTTPS_PROXY"); !https.isEmpty()) {
        entries.append(QStringLiteral("https=") + https);
    }
    text.proxies = entries.join(QLatin1Char(';'));
    text.bypass = Variable("no_proxy", "NO_PROXY");
    return text;
}

}  // namespace orgvizor
