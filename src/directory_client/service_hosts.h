#pragma once

#include <QString>

namespace orgvizor {

// The directory service's hosts ("host" or "host:port") and the trusted roots to verify them.
struct ServiceHosts {
    QString app;
    QString auth;
    QString site;
    QString caFile;  // empty: the system's trusted roots

    // The build's host names, replaced by ORGVIZOR_APP_HOST, ORGVIZOR_AUTH_HOST and
    // ORGVIZOR_SITE_HOST when set; ORGVIZOR_CA_FILE names a PEM file of trusted roots.
    static ServiceHosts FromBuildAndEnvironment();

    QString AppUrl(const QString& path) const { return QStringLiteral("https://") + app + path; }
    QString AuthUrl(const QString& path) const { return QStringLiteral("https://") + auth + path; }
    // The sign-in page, whose address also goes into the sign-in request.
    QString SignInPageUrl() const {
        return AuthUrl(QStringLiteral("/auth-online/?ret=") + app + "/");
    }
};

}  // namespace orgvizor
