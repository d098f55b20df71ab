// The cost of the window's log during a run: builds the real main window, shows it, and has a
// thread of its own report log lines through the window's run observer, as a run's thread does.
// Meanwhile a 10 ms timer on the window's thread records the longest gap between its ticks,
// that is, the longest time the window did not answer.
//
//   window_log_bench [--lines N] [--rate LINES_PER_SECOND]
//
// N defaults to 100,000; a rate of 0 (the default) reports the lines as fast as the thread can.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <time.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/log_line.h"
#include "printed_boxes.h"
#include "window/log_view.h"
#include "window/main_window.h"

namespace orgvizor {
namespace {

struct Options {
    int lines = 100000;
    int rate = 0;
};

bool Parse(const QStringList& args, Options& options) {
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        bool ok = false;
        const int value = args.at(i + 1).toInt(&ok);
        if (!ok || value < 0) {
            return false;
        }
        if (args.at(i) == QLatin1String("--lines") && value > 0) {
            options.lines = value;
        } else if (args.at(i) == QLatin1String("--rate")) {
            options.rate = value;
        } else {
            return false;
        }
    }
    return args.size() % 2 == 1;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Lines as a run writes them: a company's card and contacts, with a page line now and then.
QStringList RunLines(int count) {
    QStringList lines;
    lines.reserve(count);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        const QString company = QStringLiteral("[ООО «Компания %1»]").arg(i / 2);
        QString message;
        if (i % 81 == 0) {
            message = QStringLiteral(
                          ": Получаем организации региона [      Москва], категории [      "
                          "Безопасность, охрана], страница ") +
                      QString::number(i / 81 + 1);
        } else if (i % 2 == 0) {
            message = QStringLiteral(": Загружаем карточку компании ") + company;
        } else {
            message = QStringLiteral(": Загружаем контакты компании ") + company;
        }
        lines.append(FormatLogLine(message, now));
    }
    return lines;
}

// Whether the log shows what it should once every line has come: after the `before` lines it
// had, the lines in order; or, when they are more than the view keeps, the notice of the lines
// dropped and then the last kLogViewLines lines in order.
bool ShownInOrder(const QPlainTextEdit& log, int before, const QStringList& lines) {
    const bool cut = before + lines.size() > kLogViewLines;
    const qsizetype kept = cut ? kLogViewLines : lines.size();
    const int first = cut ? 1 : before;
    if (log.document()->blockCount() != first + kept) {
        return false;
    }
    if (cut && !log.document()->firstBlock().text().startsWith(QStringLiteral("… ранние строки"))) {
        return false;
    }
    QTextBlock block = log.document()->findBlockByNumber(first);
    for (const QString& line : lines.sliced(lines.size() - kept)) {
        if (block.text() != line) {
            return false;
        }
        block = block.next();
    }
    return true;
}

// Reports the lines from a thread of its own, at `rate` lines a second (0: at once).
std::thread Feed(RunObserver& observer, const QStringList& lines, int rate) {
    return std::thread([&observer, &lines, rate] {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (rate > 0 && i % 100 == 0) {
                std::this_thread::sleep_until(start +
                                              std::chrono::microseconds(i * 1000000 / rate));
            }
            observer.LogLineAppended(lines.at(i));
        }
    });
}

// The window settles this long before the lines come; the second half of it is the idle
// comparison.
constexpr qint64 kSettleMs = 1000;

int Run(const Options& options) {
    QTemporaryDir folder;
    orgvizor::bench::PrintedBoxes boxes;
    WindowSetup setup;
    setup.folder = folder.path() + QLatin1Char('/');
    setup.boxes = &boxes;
    setup.requiredFiles = {};
    MainWindow window(setup);
    window.FormShow();
    window.show();
    auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("LogsMemo"));
    const int blocksBefore = log->document()->blockCount();
    const QStringList lines = RunLines(options.lines);

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 longestIdleGap = 0;
    int ticks = 0;
    qint64 feedStart = -1;
    qint64 feedEnd = -1;
    double cpuAtStart = 0;
    double cpuAtEnd = 0;
    std::thread feeder;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (feedStart >= 0 && feedEnd < 0) {
            longestGap = std::max(longestGap, now - lastTick);
            ++ticks;
        } else if (feedStart < 0 && now >= kSettleMs / 2) {
            // The same measure while nothing is fed: what the machine's load alone costs.
            longestIdleGap = std::max(longestIdleGap, now - lastTick);
        }
        lastTick = now;
        if (feedStart < 0 && now >= kSettleMs) {
            feedStart = clock.elapsed();
            cpuAtStart = ThreadCpuSeconds();
            feeder = Feed(window.ObserverOfRuns(), lines, options.rate);
        } else if (feedStart >= 0 && log->document()->lastBlock().text() == lines.last()) {
            // The last line is shown (each line is another: the view may keep only the last).
            feedEnd = clock.elapsed();
            cpuAtEnd = ThreadCpuSeconds();
            timer.stop();
            QApplication::quit();
        }
    });
    timer.start(10);
    QApplication::exec();
    feeder.join();

    const bool complete = ShownInOrder(*log, blocksBefore, lines);
    std::printf(
        "%d lines%s: all shown after %lld ms; window thread CPU %.3f s; longest gap between "
        "10 ms timer ticks %lld ms (%d ticks; idle before: %lld ms); log complete and in order "
        "at the end: %s\n",
        options.lines,
        options.rate > 0 ? qPrintable(QStringLiteral(" at %1 lines/s").arg(options.rate))
                         : " at once",
        static_cast<long long>(feedEnd - feedStart), cpuAtEnd - cpuAtStart,
        static_cast<long long>(longestGap), ticks, static_cast<long long>(longestIdleGap),
        complete ? "yes" : "NO");
    return complete ? 0 : 1;
}

}  // namespace
}  // namespace orgvizor

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orgvizor::Options options;
    if (!orgvizor::Parse(QApplication::arguments(), options)) {
        std::fputs("usage: window_log_bench [--lines N] [--rate LINES_PER_SECOND]\n", stderr);
        return 2;
    }
    return orgvizor::Run(options);
}
