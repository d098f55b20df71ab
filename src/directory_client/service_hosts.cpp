/*
 * Settles which hosts a run talks to, taking the environment's values over the names fixed at
 * build time.
 */
#include "directory_client/service_hosts.h"

namespace orgvizor {
namespace {

QString FromEnvironment(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable).trimmed();
    // A variable that is unset, empty or only spaces counts as not given, so a blank never becomes
    // the host of a URL.
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

}  // namespace

ServiceHosts ServiceHosts::FromBuildAndEnvironment() {
    ServiceHosts hosts;
    hosts.app = FromEnvironment("ORGVIZOR_APP_HOST", ORGVIZOR_DEFAULT_APP_HOST);
    hosts.auth = FromEnvironment("ORGVIZOR_AUTH_HOST", ORGVIZOR_DEFAULT_AUTH_HOST);
    hosts.site = FromEnvironment("ORGVIZOR_SITE_HOST", ORGVIZOR_DEFAULT_SITE_HOST);
    hosts.caFile = qEnvironmentVariable("ORGVIZOR_CA_FILE");
    return hosts;
}

}  // namespace orgvizor
