#include "net/proxy_choice.h"

#include <QRegularExpression>
#include <QStringList>

namespace orgvizor {
namespace {

// Where the user part of an address (before '@') begins and ends; -1, -1 when there is none.
std::pair<qsizetype, qsizetype> UserPart(const QString& address) {
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    const qsizetype begin = scheme >= 0 ? scheme + 3 : 0;
    qsizetype end = address.indexOf(QLatin1Char('/'), begin);
    if (end < 0) {
        end = address.size();
    }
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < begin) {
        return {-1, -1};
    }
    return {begin, at};
}

QString ProxyNotice(const QString& http, const QString& https) {
    if (http.isEmpty() && https.isEmpty()) {
        return {};
    }
    if (http == https || http.isEmpty() || https.isEmpty()) {
        return QStringLiteral("Запросы идут через прокси %1")
            .arg(MaskedProxy(https.isEmpty() ? http : https));
    }
    return QStringLiteral("Запросы идут через прокси %1 (http) и %2 (https)")
        .arg(MaskedProxy(http), MaskedProxy(https));
}

// Windows' bypass list in libcurl's form: "*.corp.example" is ".corp.example"; "<local>" (the
// names without a dot) and other patterns have no such form and are left out.
QString NoProxyList(const QString& bypass) {
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    QStringList hosts;
    for (QString entry : bypass.split(separators, Qt::SkipEmptyParts)) {
        if (entry.startsWith(QLatin1String("*."))) {
            entry.remove(0, 1);
        }
        if (entry == QLatin1String("*") || !entry.contains(QLatin1Char('*'))) {
            if (!entry.startsWith(QLatin1Char('<'))) {
                hosts.append(entry);
            }
        }
    }
    return hosts.join(QLatin1Char(','));
}

}  // namespace

const QString& ProxyRoute::For(const QString& url) const {
    return url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ? httpsProxy : httpProxy;
}

ProxyRoute ProxyRouteOf(const QString& setting) {
    const QString value = setting.trimmed();
    if (value.isEmpty()) {
        return {};
    }
    if (value.compare(QLatin1String(kSystemProxyWord), Qt::CaseInsensitive) == 0) {
        return SystemProxyRoute(ReadSystemProxy());
    }
    return {.httpProxy = value,
            .httpsProxy = value,
            .noProxy = QString(),
            .notice = ProxyNotice(value, value)};
}

ProxyRoute SystemProxyRoute(const SystemProxyText& text) {
    ProxyRoute route;
    static const QRegularExpression perScheme(QStringLiteral("^([A-Za-z]+)=(.*)$"));
    QString socks;
    for (const QString& entry : text.proxies.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = perScheme.match(entry.trimmed());
        if (!match.hasMatch()) {
            route.httpProxy = route.httpsProxy = entry.trimmed();
            continue;
        }
        const QString scheme = match.captured(1).toLower();
        const QString address = match.captured(2).trimmed();
        if (scheme == QLatin1String("http")) {
            route.httpProxy = address;
        } else if (scheme == QLatin1String("https")) {
            route.httpsProxy = address;
        } else if (scheme == QLatin1String("socks")) {
            socks = address.contains(QLatin1String("://")) ? address
                                                           : QStringLiteral("socks4a://") + address;
        }
    }
    // A SOCKS proxy alone carries every scheme, as Windows uses it.
    for (QString* proxy : {&route.httpProxy, &route.httpsProxy}) {
        if (proxy->isEmpty()) {
            *proxy = socks;
        }
    }
    route.noProxy = NoProxyList(text.bypass);
    route.notice = ProxyNotice(route.httpProxy, route.httpsProxy);
    if (route.notice.isEmpty() && (!text.autoConfigUrl.isEmpty() || text.autoDetect)) {
        route.notice =
            QStringLiteral(
                "Прокси системы задан %1, а его программа не читает: запросы идут без прокси. "
                "Если без прокси сеть недоступна, укажите адрес прокси в поле «Прокси» "
                "(его можно узнать у администратора сети)")
                .arg(text.autoConfigUrl.isEmpty()
                         ? QStringLiteral("автоматическим определением")
                         : QStringLiteral("сценарием автонастройки %1").arg(text.autoConfigUrl));
    }
    return route;
}

QString MaskedProxy(const QString& address) {
    const auto [begin, end] = UserPart(address);
    const qsizetype colon = begin >= 0 ? address.indexOf(QLatin1Char(':'), begin) : -1;
    if (colon < 0 || colon > end) {
        return address;
    }
    return address.left(colon + 1) + QStringLiteral("***") + address.mid(end);
}

QString ProxyPassword(const QString& address) {
    const auto [begin, end] = UserPart(address);
    const qsizetype colon = begin >= 0 ? address.indexOf(QLatin1Char(':'), begin) : -1;
    if (colon < 0 || colon > end) {
        return {};
    }
    return address.mid(colon + 1, end - colon - 1);
}

}  // namespace orgvizor
