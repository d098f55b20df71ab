// Converts a generated result table into a workbook and reports time and peak memory; when
// LibreOffice is installed, converts the same table with it for comparison.
//
//   workbook_bench [--rows N] [--fleet|--no-fleet] [--no-soffice] [--keep FOLDER]
//
// Each conversion runs in a child process of its own, so that its peak resident memory
// (getrusage of the waited child) is its own.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "generated_rows.h"
#include "harvest/result_table.h"
#include "harvest/workbook_conversion.h"
#include "harvest/xlsx_workbook.h"

// One executable plays two parts here. Called normally, it writes the table, starts itself again
// with --convert to make the workbook, and then has soffice convert the same file. The figures for
// each child come back in a ChildRun, which is printed and, for the two measured conversions,
// divided into the closing ratio. The steps run strictly one after another: the table is finished
// before a child opens it, and each child has ended before the next one starts.
extern char** environ;

namespace orgvizor {
namespace {

// A status of -1 means the child could not be started or waited for, and the figures then stay
// zero.
struct ChildRun {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
};

ChildRun RunChild(const QStringList& command) {
    std::vector<QByteArray> arguments;
    for (const QString& argument : command) {
        arguments.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    // The pointers refer to the byte arrays' own storage, so `arguments` must stay unchanged and
    // alive until the spawn.
    for (QByteArray& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The child writes to the same stdout. Text still buffered here would otherwise come out after
    // the child's when the output goes to a file or pipe.
    std::fflush(stdout);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return run;
    }
    rusage usage{};
    int status = 0;
    // wait4 gives the usage of this one child, while RUSAGE_CHILDREN would give the largest peak
    // of all children waited for so far.
    if (wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Death by a signal is reported as a shell does it: signal 9 gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKiB = usage.ru_maxrss;  // the child's and its waited-for descendants' peak
    return run;
}

void Report(const char* what, const ChildRun& run, const QString& output) {
    std::printf("%-12s exit %d, %.2f s wall, %.2f s CPU, peak RSS %.1f MiB, output %.1f MiB\n",
                what, run.status, run.seconds, run.cpuSeconds, double(run.peakKiB) / 1024.0,
                double(QFileInfo(output).size()) / (1024.0 * 1024.0));
}

// The child: the conversion as the end of a run makes it.
int Convert(const QString& tablePath, const QString& workbookPath) {
    const auto start = std::chrono::steady_clock::now();
    const XlsxTextWorkbook workbook(tablePath, ResultTableImportFormat(QLatin1Char(',')));
    // The row count is taken before the clock is read, so its cost belongs to the import time.
    const qint64 rows = workbook.UsedRowCount();
    const auto imported = std::chrono::steady_clock::now();
    workbook.SaveAs(workbookPath);
    const auto saved = std::chrono::steady_clock::now();
    std::printf("  converted %lld rows: import %.2f s, save %.2f s\n", static_cast<long long>(rows),
                std::chrono::duration<double>(imported - start).count(),
                std::chrono::duration<double>(saved - imported).count());
    return 0;
}

int Main(const QStringList& args) {
    // Checked ahead of the options, because the loop below answers --convert with the usage text.
    if (args.size() == 4 && args[1] == "--convert") {
        return Convert(args[2], args[3]);
    }
    int rows = 100000;
    bool fleet = true;
    bool soffice = true;
    QString keep;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--rows" && i + 1 < args.size()) {
            rows = args[++i].toInt();
        } else if (args[i] == "--no-fleet") {
            fleet = false;
        } else if (args[i] == "--fleet") {
            fleet = true;
        } else if (args[i] == "--no-soffice") {
            soffice = false;
        } else if (args[i] == "--keep" && i + 1 < args.size()) {
            keep = args[++i];
        } else {
            std::fputs(
                "Usage: workbook_bench [--rows N] [--fleet|--no-fleet] [--no-soffice] "
                "[--keep FOLDER]\n",
                stderr);
            return 2;
        }
    }
    QTemporaryDir temporary;
    const QString folder = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    QDir().mkpath(folder);
    const QString tablePath = folder + "/data1000.tab";
    {
        // The fixed seed gives the same rows on each run, so timings can be compared. The block
        // destroys the table object before the file's size is read and a child opens it.
        std::mt19937 random(20240601);
        ResultTable table(tablePath, fleet);
        for (int k = 1; k <= rows; ++k) {
            table.Append(GeneratedRow(random, k));
        }
    }
    std::printf("table: %d rows + header, %d columns, %.1f MiB\n", rows,
                fleet ? kFleetColumnCount : kBaseColumnCount,
                double(QFileInfo(tablePath).size()) / (1024.0 * 1024.0));

    const QString ours = folder + "/data1000.xlsx";
    const ChildRun run =
        RunChild({QCoreApplication::applicationFilePath(), "--convert", tablePath, ours});
    Report("libxlsxwriter", run, ours);

    const QString office = QStandardPaths::findExecutable("soffice");
    if (!soffice || office.isEmpty()) {
        std::printf("LibreOffice: not run (%s)\n", soffice ? "soffice not found" : "--no-soffice");
        return run.status;
    }
    // Tab delimiter (9), double quote as text qualifier (34), UTF-8 (76), from line 1.
    const QStringList base{office,
                           "--headless",
                           "-env:UserInstallation=file://" + folder + "/lo-profile",
                           "--infilter=Text - txt - csv (StarCalc):9,34,76,1",
                           "--convert-to",
                           "xlsx:Calc MS Excel 2007 XML",
                           "--outdir"};
    // A first start sets up the profile; it is not measured.
    const QString warmTable = folder + "/warm.tab";
    {
        std::mt19937 random(1);
        ResultTable table(warmTable, fleet);
        table.Append(GeneratedRow(random, 1));
    }
    // Both LibreOffice runs share the profile under `folder`, so this unmeasured one bears the
    // set-up cost.
    RunChild(QStringList(base) << folder + "/warm" << warmTable);
    // The separate output folder keeps this data1000.xlsx from overwriting the one made above.
    const ChildRun lo = RunChild(QStringList(base) << folder + "/lo" << tablePath);
    Report("LibreOffice", lo, folder + "/lo/data1000.xlsx");
    // Values above 1 mean LibreOffice needed more: 30 s against 6 s prints 5.0x.
    if (lo.status == 0 && run.seconds > 0 && run.peakKiB > 0) {
        std::printf("ratio LibreOffice / libxlsxwriter: %.1fx time, %.1fx peak memory\n",
                    lo.seconds / run.seconds, double(lo.peakKiB) / double(run.peakKiB));
    }
    // The exit code follows our own conversion alone; a failed comparison does not change it.
    return run.status;
}

}  // namespace
}  // namespace orgvizor

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return orgvizor::Main(QCoreApplication::arguments());
}
