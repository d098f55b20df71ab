// Writes a stand-in data file with many generated companies, for the benchmarks:
//
//   bench_standin_data --companies N --out FILE [--site-pages K]
//   bench_standin_data --site-mix --refused-port P --dropping-port P --silent-port P --out FILE
//
// Every company is in region 77 and category 120 and has a full card and two contact groups,
// so a run with the optional records off makes exactly two calls per company plus one search
// call per page. The account is that of the demo data; the session token "bench-session" is
// valid from the start.
//
// Without site options the companies have no web site. --site-pages K gives every company a
// site on the stand-in that answers at once: a start page linking to K - 1 further pages of
// its own, each page with an e-mail address or two. --site-mix writes the 48 companies of the
// site mix benchmark (bench/site_mix_bench.sh) instead, in an order that spreads the kinds:
//   10 without a site; 26 sites of 10 such pages, each page answering after 300 ms; 4 whose
//   pages answer after 3 s; 4 on REFUSED_PORT (nothing listens there); 2 on DROPPING_PORT (a
//   listener that lets connection attempts time out); 2 on SILENT_PORT (one that accepts and
//   never answers). Sites on the stand-in are named NAME.localhost:{SITE_PORT}.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace {

using Json = nlohmann::ordered_json;

constexpr long kFirstId = 3000001;

std::string Digits(long seed, int count) {
    std::string digits;
    unsigned long value = static_cast<unsigned long>(seed) * 2654435761ul;
    for (int i = 0; i < count; ++i) {
        digits += static_cast<char>('0' + value % 10);
        value = value / 10 + static_cast<unsigned long>(i + 7) * 40503ul;
    }
    return digits;
}

std::string Phone(long seed) {
    const std::string d = Digits(seed, 7);
    return "+7 495 " + d.substr(0, 3) + "-" + d.substr(3, 2) + "-" + d.substr(5, 2);
}

Json Card(long k, const std::string& name, const std::string& inn) {
    Json spp = Json::object();
    spp["Название"] = name;
    spp["ИНН"] = inn;
    spp["ОГРН"] = Digits(k + 1, 13);
    spp["ОсновнойОКВЭДНазвание"] = "Деятельность частных охранных служб";
    spp["ОсновнойОКВЭД"] = "80.10";
    spp["СостояниеНазвание"] = "Действующая";
    spp["ПравоваяФормаТекст"] = "Общество с ограниченной ответственностью";
    spp["Выручка"] = static_cast<double>(k % 100000) + 0.5;
    spp["AmountOfEmployees"] = Json{{"count", k % 500}, {"year", 2023}};
    spp["EndOfSbisConnection"] = (k % 2) == 0;
    spp["SppUuid"] = "05baf0c9-e8c0-48f6-a63b-" + Digits(k + 2, 12);
    spp["ДатаРегистрации"] = "2012-04-23T00:00:00";
    spp["ДиректорЕГРЮЛ.Должность"] = "Директор";
    spp["ДиректорЕГРЮЛ.Фамилия"] = "Козлов";
    spp["ДиректорЕГРЮЛ.Имя"] = "Николай";
    spp["ДиректорЕГРЮЛ.Отчество"] = "Степанович";
    spp["ДиректорЕГРЮЛ.ИНН"] = Digits(k + 3, 12);
    spp["Теги"] = "\"ФормаНалогообложения\"=>\"2\", \"МСП\"=>\"1\"";
    return Json{
        {"spp_data", spp}, {"courts", Json{{"истец", k % 4}, {"ответчик", "0"}}}, {"fleet", k % 3}};
}

// `site`: the company's web address, or empty for none.
Json Contacts(long k, const std::string& site) {
    const std::string mail = "info@company" + std::to_string(k) + ".ru";
    Json office = Json{{"Name", "Приёмная"},
                       {"Phones", Json::array({Phone(k), Phone(k + 500000)})},
                       {"Emails", "[\"" + mail + "\"]"},
                       {"Sites", site.empty() ? Json() : Json::array({site})}};
    Json head = Json{{"Name", "Козлов Н. С."},
                     {"Phones", "[\"" + Phone(k + 900000) + "\"]"},
                     {"Emails", nullptr},
                     {"Sites", nullptr}};
    return Json::array({Json::array({office}), Json::array({head})});
}

Json Company(long k, const std::string& site) {
    const std::string name = "ООО «Компания " + std::to_string(k) + "»";
    const std::string inn = Digits(k, 10);
    Json row = Json::object();
    row["ИдентификаторСПП"] = kFirstId + k;
    row["Название"] = name;
    row["Регион"] = "Москва";
    row["ИНН"] = inn;
    row["КПП"] = Digits(k + 4, 9);
    row["Категория"] = "Охранные услуги";
    row["Адрес"] = "г. Москва, ул. Бауманская, д. " + std::to_string(k % 200 + 1);
    return Json{{"regions", Json::array({"77"})},  {"categories", Json::array({"120"})},
                {"okved", Json::array({"80.10"})}, {"row", row},
                {"card", Card(k, name, inn)},      {"contacts", Contacts(k, site)}};
}

// The pages of a site named `name`: a start page linking to `pages` - 1 further pages of the
// same site, every page with an address or two and answered after `delayMs`.
Json SitePages(const std::string& name, int pages, int delayMs) {
    static const char* const kPaths[] = {"/about",   "/contacts", "/services",  "/prices",  "/team",
                                         "/clients", "/licences", "/vacancies", "/partners"};
    constexpr int kMostPages = 1 + static_cast<int>(std::size(kPaths));
    const std::string domain = name + ".example.ru";
    auto page = [delayMs](std::string body) {
        return Json{{"status", 200}, {"body", std::move(body)}, {"delay_ms", delayMs}};
    };
    std::string links;
    Json site = Json::object();
    for (int i = 1; i < std::min(pages, kMostPages); ++i) {
        const std::string path = kPaths[i - 1];
        links += "<a href=\"" + path + "\">" + path.substr(1) + "</a> ";
        std::string text =
            "<p>Отдел " + std::to_string(i) + ": dept" + std::to_string(i) + "@" + domain;
        if (i % 2 == 0) {
            text += ", офис: office" + std::to_string(i) + "@" + domain;
        }
        site[path] = page(text + "</p>");
    }
    site["/"] =
        page("<html><head><title>" + name + "</title></head><body><h1>" + name + "</h1><nav>" +
             links + "</nav><p>Пишите: info@" + domain + "</p></body></html>");
    return site;
}

struct SiteMixPorts {
    std::string refused;
    std::string dropping;
    std::string silent;
};

constexpr int kMixCompanies = 48;

// The kinds of the mix spread over the list, the pattern twice: a site-less company (N), a
// site answering after 300 ms (F) or after 3 s (S), one refusing the connection (R), one
// letting it time out (D), one accepting it and never answering (Q).
constexpr std::string_view kMixPattern = "NFSFRFNFDFNFFNFQFRFSFNFF";

// Adds company k of the mix, and its site's pages when the stand-in serves them.
void AddMixCompany(long k, const SiteMixPorts& ports, Json& companies, Json& sites) {
    const std::string number = std::to_string(k);
    auto onStandin = [&](const std::string& name, int delayMs) {
        sites[name + ".localhost"] = SitePages(name, 10, delayMs);
        return "http://" + name + ".localhost:{SITE_PORT}/";
    };
    auto elsewhere = [&](const std::string& name, const std::string& port) {
        return "http://" + name + number + ".localhost:" + port + "/";
    };
    std::string site;
    switch (kMixPattern[static_cast<std::size_t>(k) % kMixPattern.size()]) {
        case 'F':
            site = onStandin("fast" + number, 300);
            break;
        case 'S':
            site = onStandin("slow" + number, 3000);
            break;
        case 'R':
            site = elsewhere("refused", ports.refused);
            break;
        case 'D':
            site = elsewhere("dropping", ports.dropping);
            break;
        case 'Q':
            site = elsewhere("silent", ports.silent);
            break;
        default:  // N: no site
            break;
    }
    companies.push_back(Company(k, site));
}

int Usage() {
    std::fputs(
        "usage: bench_standin_data --companies N --out FILE [--site-pages K]\n"
        "       bench_standin_data --site-mix --refused-port P --dropping-port P"
        " --silent-port P --out FILE\n",
        stderr);
    return 2;
}

struct Arguments {
    long companies = -1;
    long sitePages = 0;
    bool siteMix = false;
    SiteMixPorts ports;
    std::string out;
};

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--site-mix") {
            args.siteMix = true;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (name == "--companies") {
            args.companies = std::strtol(value, nullptr, 10);
        } else if (name == "--site-pages") {
            args.sitePages = std::strtol(value, nullptr, 10);
        } else if (name == "--refused-port") {
            args.ports.refused = value;
        } else if (name == "--dropping-port") {
            args.ports.dropping = value;
        } else if (name == "--silent-port") {
            args.ports.silent = value;
        } else if (name == "--out") {
            args.out = value;
        } else {
            return false;
        }
    }
    if (args.siteMix) {
        return args.companies < 0 && args.sitePages == 0 && !args.ports.refused.empty() &&
               !args.ports.dropping.empty() && !args.ports.silent.empty() && !args.out.empty();
    }
    return args.companies > 0 && args.sitePages >= 0 && args.ports.refused.empty() &&
           args.ports.dropping.empty() && args.ports.silent.empty() && !args.out.empty();
}

// The companies and, when they have sites on the stand-in, the sites' pages.
void AddCompanies(const Arguments& args, Json& companies, Json& sites) {
    if (args.siteMix) {
        for (long k = 0; k < kMixCompanies; ++k) {
            AddMixCompany(k, args.ports, companies, sites);
        }
        return;
    }
    for (long k = 0; k < args.companies; ++k) {
        std::string site;
        if (args.sitePages > 0) {
            const std::string name = "site" + std::to_string(k);
            sites[name + ".localhost"] = SitePages(name, static_cast<int>(args.sitePages), 0);
            site = "http://" + name + ".localhost:{SITE_PORT}/";
        }
        companies.push_back(Company(k, site));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!Parse(argc, argv, args)) {
        return Usage();
    }
    Json data = Json::object();
    data["account"] = Json{{"login", "demo@example.ru"}, {"password", "Demo\"pa\\ss2024"}};
    data["sessions"] = Json::array({"bench-session"});
    Json companies = Json::array();
    Json sites = Json::object();
    AddCompanies(args, companies, sites);
    data["companies"] = std::move(companies);
    if (!sites.empty()) {
        data["sites"] = std::move(sites);
    }
    std::ofstream file(args.out, std::ios::binary | std::ios::trunc);
    file << data.dump() << '\n';
    if (!file.flush()) {
        std::fprintf(stderr, "bench_standin_data: cannot write %s\n", args.out.c_str());
        return 1;
    }
    return 0;
}
