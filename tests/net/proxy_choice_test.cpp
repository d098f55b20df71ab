#include "net/proxy_choice.h"

#include <gtest/gtest.h>

namespace orgvizor {
namespace {

TEST(ProxyChoice, TheSettingGivesNoneAnAddressOrTheSystems) {
    EXPECT_EQ(ProxyRouteOf(""), ProxyRoute{});
    EXPECT_EQ(ProxyRouteOf("  "), ProxyRoute{});
    const ProxyRoute given = ProxyRouteOf(" socks5h://127.0.0.1:1080 ");
    EXPECT_EQ(given.httpProxy, "socks5h://127.0.0.1:1080");
    EXPECT_EQ(given.httpsProxy, "socks5h://127.0.0.1:1080");
    EXPECT_EQ(given.noProxy, "");  // loopback included
    EXPECT_EQ(given.notice, "Запросы идут через прокси socks5h://127.0.0.1:1080");
    EXPECT_EQ(given.For("https://a/"), given.httpsProxy);
}

TEST(ProxyChoice, APasswordIsNeverShown) {
    const struct {
        const char* address;
        const char* shown;
        const char* password;
    } cases[] = {
        {"http://proxy:3128", "http://proxy:3128", ""},
        {"http://user@proxy:3128", "http://user@proxy:3128", ""},
        {"http://user:pa55@proxy:3128", "http://user:***@proxy:3128", "pa55"},
        {"http://user:p@ss@proxy:3128/", "http://user:***@proxy:3128/", "p@ss"},
        {"user:pa55@proxy:3128", "user:***@proxy:3128", "pa55"},
        {"socks5h://u:x%40y@10.0.0.1:1080", "socks5h://u:***@10.0.0.1:1080", "x%40y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(MaskedProxy(c.address), c.shown);
        EXPECT_EQ(ProxyPassword(c.address), c.password);
        EXPECT_EQ(ProxyRouteOf(c.address).notice,
                  QStringLiteral("Запросы идут через прокси ") + c.shown);
    }
}

// The system's settings as Windows' Internet Options and the Linux variables give them.
TEST(ProxyChoice, TheSystemsListsGiveAProxyPerSchemeAndTheHostsLeftOut) {
    const struct {
        const char* what;
        SystemProxyText text;
        const char* http;
        const char* https;
        const char* noProxy;
    } cases[] = {
        {"nothing set", {}, "", "", ""},
        {"one for every scheme",
         {.proxies = "proxy.corp:3128", .bypass = "<local>;*.corp.example;10.1.2.3"},
         "proxy.corp:3128",
         "proxy.corp:3128",
         ".corp.example,10.1.2.3"},
        {"one per scheme",
         {.proxies = "http=web:80;https=secure:8443;ftp=files:21"},
         "web:80",
         "secure:8443",
         ""},
        {"SOCKS alone",
         {.proxies = "socks=gate:1080"},
         "socks4a://gate:1080",
         "socks4a://gate:1080",
         ""},
        {"the Linux variables",
         {.proxies = "http=http://u:p=1@web:3128;https=http://web:3128",
          .bypass = "localhost, .lan"},
         "http://u:p=1@web:3128",
         "http://web:3128",
         "localhost,.lan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProxyRoute route = SystemProxyRoute(c.text);
        EXPECT_EQ(route.httpProxy, c.http);
        EXPECT_EQ(route.httpsProxy, c.https);
        EXPECT_EQ(route.noProxy, c.noProxy);
    }
}

TEST(ProxyChoice, AnAutoConfigScriptAloneIsSaidNotGuessed) {
    const ProxyRoute script =
        SystemProxyRoute({.autoConfigUrl = "http://wpad.corp/proxy.pac", .autoDetect = true});
    EXPECT_EQ(script.httpProxy, "");
    EXPECT_EQ(script.httpsProxy, "");
    EXPECT_EQ(script.notice,
              "Прокси системы задан сценарием автонастройки http://wpad.corp/proxy.pac, а его "
              "программа не читает: запросы идут без прокси. Если без прокси сеть недоступна, "
              "укажите адрес прокси в поле «Прокси» (его можно узнать у администратора сети)");
    EXPECT_TRUE(SystemProxyRoute({.autoDetect = true}).notice.contains("автоматическим"));
    // A proxy written beside the script is the one used.
    EXPECT_EQ(SystemProxyRoute({.proxies = "p:1", .autoConfigUrl = "http://w/p.pac"}).notice,
              "Запросы идут через прокси p:1");
}

}  // namespace
}  // namespace orgvizor
