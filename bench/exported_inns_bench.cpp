// Reads the companies of earlier result tables, as a run that skips the companies
// exported before does at its start, and reports the time it takes:
//
//   exported_inns_bench [--rows N] [--tables T] [--rounds R]
//
// Writes T tables of N rows each in all (default 100,000 rows in 4 tables) into a scratch
// folder, then reads them R times (default 5), reporting each reading's wall time.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>

#include "generated_rows.h"
#include "harvest/exported_inns.h"
#include "harvest/result_table.h"

namespace orgvizor {
namespace {

int Run(int rows, int tables, int rounds) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    std::mt19937 random(2026);
    for (int t = 0; t < tables; ++t) {
        ResultTable table(folder + QStringLiteral("data%1.tab").arg(t), true);
        for (int k = t; k < rows; k += tables) {
            table.Append(GeneratedRow(random, k));
        }
        table.Close();
    }
    std::printf("%d rows in %d tables\n", rows, tables);
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const ExportedInns exported = ReadExportedInns(
            folder,
            {[](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }, {}});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("round %d: %lld companies from %d tables in %.3f s\n", round + 1,
                    static_cast<long long>(exported.companies.size()), exported.tables,
                    took.count());
    }
    return 0;
}

}  // namespace
}  // namespace orgvizor

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = 100000;
    int tables = 4;
    int rounds = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int value = args[i + 1].toInt();
        if (args[i] == "--rows") {
            rows = value;
        } else if (args[i] == "--tables") {
            tables = value;
        } else if (args[i] == "--rounds") {
            rounds = value;
        } else {
            std::fprintf(stderr,
                         "usage: exported_inns_bench [--rows N] [--tables T] [--rounds R]\n");
            return 2;
        }
    }
    return orgvizor::Run(rows, std::max(1, tables), rounds);
}
