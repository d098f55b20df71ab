/*
 * Builds the one-line Russian texts that show a run's progress and its end. Both public functions
 * take their totals from Counts, so the figures read alike during the run and after it;
 * RunProgressText puts the position before them, RunEndText the outcome.
 */
#include "harvest/run_progress.h"

#include <QStringList>

#include "common/shown_path.h"

namespace orgvizor {
namespace {

const QString kSeparator = QStringLiteral(" · ");

// Whole seconds split into hours, minutes and seconds, the remainder dropped: 3725999 ms gives
// 01:02:05. Hours are not wrapped at 24, so a run of 30 hours shows 30.
QString Elapsed(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "40 331": digits in groups of three, joined by a no-break space so that a wrapped line never
// splits the number; the same in every locale, since the headless program's output is read too.
QString GroupedDigits(qint64 number) {
    QString digits = QString::number(number);
    // Going from the right keeps the positions still to come valid: 1234567 takes a space at 4,
    // then at 1. The test at > 0 keeps three digits from getting a leading space.
    for (int at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QChar(0x00A0));
    }
    return digits;
}

QStringList Counts(const RunProgress& p) {
    QStringList parts{
        QStringLiteral("записано %1").arg(p.written), QStringLiteral("пропущено %1").arg(p.skipped),
        QStringLiteral("неудачных попыток %1").arg(p.failedAttempts), Elapsed(p.elapsedMs)};
    // Leaves the rate out of the first second, which also rules out division by zero. The LL
    // suffix makes the product 64-bit, as 600 rows times 3600000 already exceeds a 32-bit int. 50
    // rows in 90000 ms give 2000 an hour.
    if (p.elapsedMs >= 1000) {
        parts.append(GroupedDigits(p.written * 3600000LL / p.elapsedMs) + QStringLiteral(" в час"));
    }
    return parts;
}

// A reason of several lines (an error, then the log's that followed it) as one line.
QString OneLine(const QString& text) {
    QStringList parts = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
    }
    return parts.join(QStringLiteral("; "));
}

QString KeyName(HarvestMode mode) {
    switch (mode) {
        case HarvestMode::Okved:
            return QStringLiteral("ОКВЭД");
        case HarvestMode::Inn:
            return QStringLiteral("ИНН");
        case HarvestMode::Categories:
            break;
    }
    return QStringLiteral("категория");
}

}  // namespace

QString RunProgressText(const RunProgress& p) {
    QStringList parts;
    // A total of zero means the count is not known yet, so the part is left out instead of showing
    // "0 из 0".
    if (p.regions > 0) {
        parts.append(QStringLiteral("регион %1 из %2").arg(p.region).arg(p.regions));
    }
    if (p.keys > 0) {
        parts.append(KeyName(p.mode) + QStringLiteral(" %1 из %2").arg(p.key).arg(p.keys));
    }
    // The page is left out in the taxpayer-number mode even when it is set.
    if (p.page > 0 && p.mode != HarvestMode::Inn) {
        parts.append(QStringLiteral("страница %1").arg(p.page));
    }
    parts.append(Counts(p));
    return parts.join(kSeparator);
}

QString RunEndText(RunEnd end, const QString& reason, const RunProgress& p,
                   const QString& tablePath) {
    QString text;
    switch (end) {
        case RunEnd::Finished:
            text = QStringLiteral("Готово: ");
            break;
        case RunEnd::Stopped:
            text = QStringLiteral("Остановлено: ");
            break;
        case RunEnd::SignInRefused:
        case RunEnd::NoDataAccess:
        case RunEnd::FileNotWritten:
        case RunEnd::Failed:
            // The reason needs its own separator before the totals, while the other openings end
            // in a colon.
            text = QStringLiteral("Ошибка: ") + OneLine(reason) + kSeparator;
            break;
    }
    text += Counts(p).join(kSeparator);
    if (!tablePath.isEmpty()) {
        text += kSeparator + QStringLiteral("таблица ") + ShownPath(tablePath);
    }
    return text;
}

}  // namespace orgvizor
