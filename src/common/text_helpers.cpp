/*
 * Cleans and cuts text values with plain functions that share no state and leave their arguments
 * unchanged. Both trimming functions take their bounds from one helper, so a QString and a view of
 * the same text are cut alike. The functions that swap characters put one in the place of one, so
 * the length stays the same.
 */
#include "common/text_helpers.h"

#include <algorithm>
#include <utility>

namespace orgvizor {
namespace {

// Where the text begins and ends once the blanks and control characters (everything up to
// U+0020) at both ends are left out.
std::pair<qsizetype, qsizetype> BoundsWithoutBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20) {
        ++begin;
    }
    // A text of blanks alone is used up by the first loop: three blanks give {3, 3}, so the length
    // the callers compute is 0, not negative.
    while (end > begin && text[end - 1].unicode() <= 0x20) {
        --end;
    }
    return {begin, end};
}

}  // namespace

QString NullToEmpty(const QString& value) {
    return value == QLatin1String("null") ? QString() : value;
}

QString QuotesToApostrophes(const QString& value) {
    QString result = value;
    result.replace(QLatin1Char('"'), QLatin1Char('\''));
    return result;
}

QString TextBetween(const QString& text, const QString& first, const QString& second,
                    const QString& last) {
    return PieceBetween<QStringView>(text, first, second, last).toString();
}

QString TrimBlanks(const QString& text) {
    const auto [begin, end] = BoundsWithoutBlanks(text);
    return text.mid(begin, end - begin);
}

QStringView TrimBlanks(QStringView text) {
    const auto [begin, end] = BoundsWithoutBlanks(text);
    // The result points into the caller's characters and is valid only as long as they are.
    return text.sliced(begin, end - begin);
}

QString FlattenLineBreaks(const QString& value) {
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (std::none_of(value.begin(), value.end(), isBreak)) {
        return value;  // the usual case, without a copy
    }
    QString result = value;
    // CR LF becomes two blanks, one for each character.
    std::replace_if(result.begin(), result.end(), isBreak, QLatin1Char(' '));
    return result;
}

QString ControlsToBlanks(const QString& text) {
    const auto isControl = [](QChar c) { return c.unicode() < 0x20; };
    if (std::none_of(text.begin(), text.end(), isControl)) {
        return text;  // the usual case, without a copy
    }
    QString result = text;
    std::replace_if(result.begin(), result.end(), isControl, QLatin1Char(' '));
    return result;
}

}  // namespace orgvizor
