/*
 * Checks how settings text turns into typed values, first for single integers and then for a whole
 * settings file. ParseProfileInteger reports failure through its result, and LoadStoredSettings
 * answers unreadable values with defaults and out-of-range ones with the nearest bound. The date
 * passed as today keeps the date defaults independent of the day the test runs.
 */
#include "common/profile_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/stored_settings.h"
#include "support/test_files.h"

namespace orgvizor {
namespace {

using testing::WriteTestFileIn;

TEST(ProfileInteger, DecimalAndHexadecimal) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Hexadecimal may fill all 32 bits, so 0xFFFFFFFF reads as -1, while a decimal number too big
    // for an int is refused. A bare 0x, a fraction and empty text are refused too.
    const Case cases[] = {{"12", true, 12},         {"-3", true, -3},  {"0x1A", true, 26},
                          {"0X10", true, 16},       {"0x", false, 0},  {"yes", false, 0},
                          {"", false, 0},           {"1.5", false, 0}, {"99999999999", false, 0},
                          {"0xFFFFFFFF", true, -1}, {"0xg", false, 0}};
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(ParseProfileInteger(QString::fromLatin1(c.text), &value), c.ok) << c.text;
        // The output is compared on success alone; a refused text promises nothing about it here.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(StoredSettings, ReadsKeysCaseInsensitivelyWithDefaults) {
    QTemporaryDir dir;
    // Interval stands three times: the 7 belongs to another section, and of -4 and 9 in the right
    // one the -4 is taken.
    const QString path = WriteTestFileIn(
        dir, "settings.ini",
        "; comment\r\n[Other]\r\nInterval=7\r\n[settings]\r\nscansites = yes\r\n"
        "Courts=yes\r\nDopOKVED=2\r\nScanPages=500\r\nINTERVAL=-4\r\nMoneyFrom=0x10\r\n"
        "DateFrom=01.03.2020\r\nDateTo=2020-03-01\r\nInterval=9\r\nSiteWorkers=20\r\n"
        "SkipExported=1\r\n");
    const QDate today(2026, 12, 15);
    const StoredSettings s = LoadStoredSettings(path, today);
    EXPECT_TRUE(s.scanSites);  // unreadable: default checked
    EXPECT_FALSE(s.courts);    // unreadable: default unchecked
    EXPECT_TRUE(s.dopOkved);   // any non-zero integer
    EXPECT_EQ(s.scanPages, 100);
    EXPECT_EQ(s.interval, 0);  // the first key counts; held at its lower bound
    EXPECT_EQ(s.moneyFrom, 16);
    EXPECT_EQ(s.dateFrom, QDate(2020, 3, 1));
    EXPECT_EQ(s.dateTo, today);   // another format: default
    EXPECT_EQ(s.siteWorkers, 8);  // held at its upper bound
    EXPECT_TRUE(s.skipExported);

    const StoredSettings defaults = LoadStoredSettings(dir.filePath("none.ini"), today);
    EXPECT_TRUE(defaults.scanSites);
    EXPECT_EQ(defaults.interval, 1);
    EXPECT_EQ(defaults.scanPages, 10);
    // Thirty days before 15.12.2026 is 15.11.2026.
    EXPECT_EQ(defaults.dateFrom, today.addDays(-30));
    EXPECT_EQ(defaults.siteWorkers, 4);  // four sites visited beside the service calls
    EXPECT_FALSE(defaults.skipExported);
}

}  // namespace
}  // namespace orgvizor
