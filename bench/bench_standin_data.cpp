// Writes a stand-in data file with many generated companies, for the headless run benchmark:
//
//   bench_standin_data --companies N --out FILE
//
// Every company is in region 77 and category 120 and has a full card and two contact groups
// (no web site), so a run with the optional records off makes exactly two calls per company
// plus one search call per page. The account is that of the demo data; the session token
// "bench-session" is valid from the start.

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

Json Contacts(long k) {
    const std::string mail = "info@company" + std::to_string(k) + ".ru";
    Json office = Json{{"Name", "Приёмная"},
                       {"Phones", Json::array({Phone(k), Phone(k + 500000)})},
                       {"Emails", "[\"" + mail + "\"]"},
                       {"Sites", nullptr}};
    Json head = Json{{"Name", "Козлов Н. С."},
                     {"Phones", "[\"" + Phone(k + 900000) + "\"]"},
                     {"Emails", nullptr},
                     {"Sites", nullptr}};
    return Json::array({Json::array({office}), Json::array({head})});
}

Json Company(long k) {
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
                {"card", Card(k, name, inn)},      {"contacts", Contacts(k)}};
}

int Usage() {
    std::fputs("usage: bench_standin_data --companies N --out FILE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long companies = -1;
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--companies") {
            companies = std::strtol(argv[i + 1], nullptr, 10);
        } else if (name == "--out") {
            out = argv[i + 1];
        } else {
            return Usage();
        }
    }
    if (companies <= 0 || out.empty() || argc % 2 == 0) {
        return Usage();
    }
    Json data = Json::object();
    data["account"] = Json{{"login", "demo@example.ru"}, {"password", "Demo\"pa\\ss2024"}};
    data["sessions"] = Json::array({"bench-session"});
    Json list = Json::array();
    for (long k = 0; k < companies; ++k) {
        list.push_back(Company(k));
    }
    data["companies"] = std::move(list);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << data.dump() << '\n';
    if (!file.flush()) {
        std::fprintf(stderr, "bench_standin_data: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
