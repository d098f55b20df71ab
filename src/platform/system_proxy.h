#pragma once

#include <QString>

namespace orgvizor {

// The user's proxy as the system keeps it, in the form of Windows' Internet Options. On Windows
// the current user's settings (WinHttpGetIEProxyConfigForCurrentUser); on Linux the variables
// http_proxy, https_proxy and no_proxy (or their upper-case spellings). The system's side is in
// src/platform/system_proxy_*.cpp; net/proxy_choice.h reads the lists.
struct SystemProxyText {
    // "host:port" for every scheme, or "scheme=host:port" entries separated by ';'
    // ("http=proxy:3128;https=proxy:3128"); an entry may be a whole address with its scheme.
    QString proxies = {};
    QString bypass = {};         // host names and patterns, separated by ';', ',' or blanks
    QString autoConfigUrl = {};  // the address of an auto-config (PAC) script, when one is set
    bool autoDetect = false;     // Windows' "detect settings automatically"
};

SystemProxyText ReadSystemProxy();

}  // namespace orgvizor
