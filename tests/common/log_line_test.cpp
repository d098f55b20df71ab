/*
 * Checks that a log line is the date and time in the locale's form followed directly by the
 * message. Fixed moments and locales let FormatLogLine be compared with literal text, while
 * LogLineMaker supplies the time itself and is compared with FormatLogLine for the same moment.
 * The last test covers tick counts written as signed numbers.
 */
#include "common/log_line.h"

#include <gtest/gtest.h>

#include "common/tick_clock.h"

namespace orgvizor {
namespace {

TEST(LogLine, RussianFormatAndEmptyLines) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QDateTime when(QDate(2026, 12, 15), QTime(19, 5, 7));
    EXPECT_EQ(FormatLogLine(": Авторизовались успешно", when, russian),
              "15.12.2026 19:05:07: Авторизовались успешно");
    EXPECT_EQ(FormatLogLine(QString(), when, russian), QString());
}

// Values from the service or a site may hold line breaks and terminal controls: a log line stays
// one line of characters.
TEST(LogLine, ControlCharactersFromOutsideBecomeBlanks) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QDateTime when(QDate(2026, 12, 15), QTime(19, 5, 7));
    // Blanks replace control characters one for one: CR LF gives two, and BEL, tab and NUL give
    // the three before the closing quote. NUL is appended as a QChar because inside the literal it
    // would end the text.
    const QString message =
        QString(": Загружаем сайт a.ru\r\nX-Injected: yes \x1B[31mООО\x07\t") + QChar(0) + "»";
    const QString flat = ": Загружаем сайт a.ru  X-Injected: yes  [31mООО   »";
    EXPECT_EQ(FormatLogLine(message, when, russian), "15.12.2026 19:05:07" + flat);
    LogLineMaker maker;
    const QString line = maker.Line(message);
    EXPECT_TRUE(line.endsWith(flat)) << line.toStdString();
    // Lengths are compared, not texts, because the second may change between the two calls.
    EXPECT_EQ(line.size(), FormatLogLine(message, QDateTime::currentDateTime()).size());
}

TEST(LogLine, TwoDigitYearsAreWidenedAndZonesDropped) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_TRUE(ShortDateFormat(us).contains("yyyy"));
    EXPECT_FALSE(LongTimeFormat(us).contains('t'));
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_TRUE(FormatLogLine(": x", when, us).startsWith("1/2/2026 3:04:05"));
}

TEST(LogLine, LinesOfNowMatchFormattedLines) {
    LogLineMaker maker;
    for (int i = 0; i < 3; ++i) {
        // Taking the time on both sides of the call lets the line match one of them when the
        // second changes in between.
        const QDateTime before = QDateTime::currentDateTime();
        const QString line = maker.Line(": Загружаем карточку компании [ООО «Щит»]");
        const QDateTime after = QDateTime::currentDateTime();
        const QString message = QStringLiteral(": Загружаем карточку компании [ООО «Щит»]");
        EXPECT_TRUE(line == FormatLogLine(message, before) || line == FormatLogLine(message, after))
            << line.toStdString();
        EXPECT_EQ(maker.Line(QString()), QString());
    }
}

TEST(TickClock, FileNumbersAreSigned32Bit) {
    EXPECT_EQ(TickAsSignedText(1234u), "1234");
    // From 2^31 up the value wraps: 2147483648 - 4294967296 = -2147483648.
    EXPECT_EQ(TickAsSignedText(2147483648u), "-2147483648");
    EXPECT_EQ(TickAsSignedText(4294967295u), "-1");
}

}  // namespace
}  // namespace orgvizor
