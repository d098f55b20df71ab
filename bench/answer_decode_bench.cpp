// The decoding of one company's answers, as a run does it for every company (Google Benchmark).
// The answers in bench/data/ are the stand-in's for a generated company (card 2.2 KB, contacts
// 0.8 KB, a search page of 40 rows 7 KB). For comparison, each answer is also parsed with
// nlohmann's own parser into the same kind of tree. Hostile answers (an object of 80,000
// members; a search page of many rows behind many field names) show that decoding stays linear.
//
//   answer_decode_bench [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>

#include <QFile>
#include <nlohmann/json.hpp>

#include "directory_client/company_card.h"
#include "directory_client/company_contacts.h"
#include "directory_client/company_search.h"
#include "directory_client/record.h"

namespace orgvizor {
namespace {

// The answer's bytes, as the HTTP client hands them over (UTF-8, no charset declared).
QByteArray Answer(const char* name) {
    QFile file(QStringLiteral(ORGVIZOR_BENCH_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(file.fileName()));
    }
    return file.readAll();
}

void NlohmannParse(benchmark::State& state, const char* name) {
    const std::string text = Answer(name).toStdString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    }
}

void ReadAnswer(benchmark::State& state, const char* name) {
    const QByteArray bytes = Answer(name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonDocument::Read(bytes));
    }
}

void DecodeCardAnswer(benchmark::State& state) {
    const QByteArray bytes = Answer("card-answer.json");
    for (auto _ : state) {
        CardValues card;
        benchmark::DoNotOptimize(DecodeCard(ServiceAnswer(bytes, {}), card, QLatin1Char(',')));
    }
}

void DecodeContactsAnswer(benchmark::State& state) {
    const QByteArray bytes = Answer("contacts-answer.json");
    for (auto _ : state) {
        ContactValues contacts;
        benchmark::DoNotOptimize(DecodeContacts(ServiceAnswer(bytes, {}), contacts));
    }
}

void DecodeSearchAnswer(benchmark::State& state) {
    const QByteArray bytes = Answer("search-answer.json");
    for (auto _ : state) {
        const ServiceAnswer answer(bytes, {});
        const auto page = DecodeSearchPage(answer.Json());
        for (const JsonValue row : page->rows.Items()) {
            benchmark::DoNotOptimize(page->index.Text(row, QStringLiteral("Название")));
        }
    }
}

// A hostile answer: one object of 80,000 members. Its reading must stay linear.
void ReadManyMembers(benchmark::State& state) {
    std::string text = "{";
    for (int i = 0; i < 80000; ++i) {
        text += "\"member" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    text.back() = '}';
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonDocument::Read(QByteArray::fromStdString(text)));
    }
}

// A hostile search page: `rows` copies of one company after the fields that every search gives
// and `names` filler names as long as "Регион" (so that none is told apart by its length alone),
// without the fields that a page may leave out. Every row is decoded, as a run does before it
// passes the company over.
void DecodeHostileSearchPage(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    const auto names = static_cast<int>(state.range(1));
    std::string text =
        R"({"jsonrpc":"2.0","result":{"s":[{"n":"ИдентификаторСПП"},{"n":"Название"},)"
        R"({"n":"ИНН"},{"n":"КПП"})";
    for (int i = 0; i < names; ++i) {
        const std::string number = std::to_string(100000 + i % 100000);
        text += R"(,{"t":"Строка","n":"x)" + number.substr(1) + R"("})";
    }
    text += R"(],"d":[)";
    for (int i = 0; i < rows; ++i) {
        text += (i == 0 ? "" : ",");
        text += R"([101,"ООО \"Щит\"","7700000001","770001001"])";
    }
    text += "]}}";
    const QByteArray bytes = QByteArray::fromStdString(text);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    for (auto _ : state) {
        const ServiceAnswer answer(bytes, {});
        const auto page = DecodeSearchPage(answer.Json());
        for (const JsonValue company : page->rows.Items()) {
            benchmark::DoNotOptimize(DecodeSearchRow(page->index, company));
        }
    }
}

BENCHMARK(DecodeHostileSearchPage)
    ->Args({1000, 100000})
    ->Args({10000, 10000})
    ->Args({10000, 100000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadManyMembers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NlohmannParse, card, "card-answer.json");
BENCHMARK_CAPTURE(ReadAnswer, card, "card-answer.json");
BENCHMARK(DecodeCardAnswer);
BENCHMARK_CAPTURE(NlohmannParse, contacts, "contacts-answer.json");
BENCHMARK_CAPTURE(ReadAnswer, contacts, "contacts-answer.json");
BENCHMARK(DecodeContactsAnswer);
BENCHMARK_CAPTURE(NlohmannParse, search, "search-answer.json");
BENCHMARK_CAPTURE(ReadAnswer, search, "search-answer.json");
BENCHMARK(DecodeSearchAnswer);

}  // namespace
}  // namespace orgvizor

BENCHMARK_MAIN();
