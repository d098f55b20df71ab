// The site crawl's own work on one page once its body has arrived: the link collection (the
// three cut passes, the anchor search, encoding and filtering of the links) plus the e-mail scan,
// on generated pages of about 100 KB, 1 MB and 10 MB (UTF-8 size).
//
//   site_crawl_bench [--benchmark_filter=REGEX] [--benchmark_repetitions=N]
//
// Two kinds of page: "Typical" is markup as company sites have it (menus, scripts, comments,
// text with addresses); "Adversarial" opens thousands of scripts, objects, comments and anchors
// after their closing markers or without closing them at all, which makes searches that start
// again from the top or run to the end for each marker take time quadratic in the page size.
// The reported complexity fit and the time per byte show whether the cost grows linearly. A
// third kind holds nothing but distinct addresses, for the e-mail scan alone.

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "site_emails/email_scan.h"
#include "site_emails/site_links.h"

namespace orgvizor {
namespace {

const QString kAddress = QStringLiteral("http://firma.example/");

QString TypicalBlock(int i) {
    const QString n = QString::number(i);
    return QStringLiteral(
               "<div class=\"item\"><A HREF=\"/catalog/item%1.html\">Товар %1</A> "
               "<a href='https://other.example/ref%1'>партнёр</a> <a href=/news/%1>новость</a>\n"
               "<script type=\"text/javascript\">var item%1 = {id: %1, url: '/in-script/%1'}; "
               "document.write('<a href=\"/from-script\">x</a>');</script>\n"
               "<!-- block %1: <a href=\"/hidden\">hidden</a> -->\n"
               "<p>Описание товара %1: доставка по Москве и области, гарантия, сервис. Пишите: "
               "sales%2@firma.example, звоните с 9 до 18.</p><img src=\"/images/p%1.png\" "
               "alt=\"logo@2x.png\"></div>\n")
        .arg(n, QString::number(i % 40));
}

QString AdversarialBlock(int i) {
    return QStringLiteral("<script a%1 <object b%1 <!-- c%1 <a href=\"/p%1 <a href=/q%1 x ").arg(i);
}

// A page of about `bytes` UTF-8 bytes made of repeated blocks.
QString Page(bool adversarial, qsizetype bytes) {
    QString page = adversarial ? QStringLiteral("</script></object>--><html>")
                               : QStringLiteral("<html><head><title>Фирма</title></head><body>");
    qsizetype size = page.toUtf8().size();
    for (int i = 0; size < bytes; ++i) {
        const QString block = adversarial ? AdversarialBlock(i) : TypicalBlock(i);
        size += block.toUtf8().size();
        page += block;
    }
    page += QStringLiteral("<a href=\"/contacts\">Контакты</a> info@firma.example</body></html>");
    return page;
}

void CollectAndScan(benchmark::State& state, bool adversarial) {
    const QString page = Page(adversarial, state.range(0));
    EmailPattern pattern;
    QStringList links;
    QString emails;
    for (auto _ : state) {
        CollectSiteLinks(kAddress, page, links);
        emails.clear();
        ScanPageForEmails(pattern, page, emails, [](const QString&) {});
        benchmark::DoNotOptimize(links.size());
        benchmark::DoNotOptimize(emails.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    state.counters["links"] = static_cast<double>(links.size());
    state.counters["emails"] = static_cast<double>(emails.count(QLatin1Char('@')));
    state.SetLabel(pattern.UsesJit() ? "pcre2 jit" : "pcre2 interpreter");
}

void Typical(benchmark::State& state) {
    CollectAndScan(state, false);
}
void Adversarial(benchmark::State& state) {
    CollectAndScan(state, true);
}

// A page of nothing but distinct addresses ("user123@host45.ru", a few per line), about 1 MiB
// and 8 MiB: the e-mail scan alone, whose look-up of the addresses stored so far must not grow
// with their number.
void DistinctAddresses(benchmark::State& state) {
    QString page;
    for (qint64 i = 0; page.size() < state.range(0); ++i) {
        page += QStringLiteral("user%1@host%2.ru, ").arg(i).arg(i % 97);
        if (i % 4 == 3) {
            page += QLatin1Char('\n');
        }
    }
    EmailPattern pattern;
    QString emails;
    for (auto _ : state) {
        emails.clear();
        ScanPageForEmails(pattern, page, emails, [](const QString&) {});
        benchmark::DoNotOptimize(emails.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["emails"] = static_cast<double>(emails.count(QLatin1Char('@')));
}

BENCHMARK(DistinctAddresses)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(Typical)
    ->Arg(100 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(10 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Adversarial)
    ->Arg(100 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(10 * 1000 * 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace orgvizor

BENCHMARK_MAIN();
