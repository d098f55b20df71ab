// The system's proxy of platform/system_proxy.h on Windows: the current user's Internet Options.

#include "platform/system_proxy.h"

#include <windows.h>

#include <winhttp.h>

namespace orgvizor {
namespace {

// Takes a string WinHTTP allocated, and frees it.
QString Taken(LPWSTR text) {
    if (text == nullptr) {
        return {};
    }
    QString value = QString::fromWCharArray(text).trimmed();
    GlobalFree(text);
    return value;
}

}  // namespace

SystemProxyText ReadSystemProxy() {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    SystemProxyText text;
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        return text;  // no settings: requests go straight out, as with none set
    }
    text.autoDetect = config.fAutoDetect != FALSE;
    text.autoConfigUrl = Taken(config.lpszAutoConfigUrl);
    text.proxies = Taken(config.lpszProxy);
    text.bypass = Taken(config.lpszProxyBypass);
    return text;
}

}  // namespace orgvizor
