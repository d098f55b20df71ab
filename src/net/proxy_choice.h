#pragma once

#include <QString>

#include "platform/system_proxy.h"

namespace orgvizor {

// The settings key Proxy's words for the system's proxy.
inline constexpr char kSystemProxyWord[] = "system";

// How the requests reach the network: a proxy per scheme (empty: straight out) and the hosts
// reached straight out in libcurl's form (names separated by commas; empty: none). A proxy given
// by its address takes every host, loopback included; the environment's variables count only
// for "system".
struct ProxyRoute {
    QString httpProxy = {};   // for http addresses
    QString httpsProxy = {};  // for https addresses
    QString noProxy = {};
    // What the log says of the proxy before the first request, empty for none: which proxy the
    // requests go through, or why the system's is not used.
    QString notice = {};

    const QString& For(const QString& url) const;
    bool operator==(const ProxyRoute&) const = default;
};

// The route the key's value gives: empty, no proxy; "system" (any letter case), the system's
// (read by ReadSystemProxy); anything else, the address of the proxy
// (http://user:password@host:port, socks5h://host:port, or host:port for an HTTP proxy).
ProxyRoute ProxyRouteOf(const QString& setting);

// The route of the system's settings: Windows' lists (a proxy for every scheme or one per
// scheme, the bypass list with "<local>" and "*.domain" patterns) or the Linux variables in that
// form. An auto-config script or automatic detection alone gives no proxy and a notice that
// says so: the script is not read.
ProxyRoute SystemProxyRoute(const SystemProxyText& text);

// A proxy's address as the user may read it: its password, if any, replaced by "***".
QString MaskedProxy(const QString& address);

// The password an address carries, empty when none.
QString ProxyPassword(const QString& address);

}  // namespace orgvizor
