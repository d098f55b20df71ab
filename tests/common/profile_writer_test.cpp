/*
 * Checks that saving settings edits an existing file in place instead of rewriting it: the named
 * keys change, and foreign sections, comments, line breaks and undecodable bytes stay as they
 * were. The table compares files byte by byte before and after WriteProfileValues, and separate
 * tests cover UTF-16 and a path that can't be created. The last test goes through
 * SaveStoredSettings and reads the result back with ProfileFile, so that writer and reader must
 * agree on keys and date format.
 */
#include "common/profile_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "common/error.h"
#include "common/profile_file.h"
#include "common/stored_settings.h"
#include "support/test_files.h"

namespace orgvizor {
namespace {

using testing::kMissingFile;
using testing::ReadTestFileOrMissing;
using testing::WriteTestFile;

TEST(ProfileWriter, WritesKeysInPlaceAndKeepsEveryOtherByte) {
    // One edit: the file's bytes before it, the values written in the order given, and the exact
    // bytes expected afterwards.
    struct Case {
        const char* name;
        QByteArray before;
        std::vector<ProfileValue> values;
        QByteArray after;
    };
    // A key is looked for in the sections of that name, letter case aside, and its first match
    // gets the new value. Its own spelling stays, but blanks around the equals sign and after the
    // value go: "SCANSITES = 7 " becomes "SCANSITES=0". A key found nowhere joins the first such
    // section: in the repeated-section case B changes in the second one, while C is added after
    // A=1 in the first. New text takes the file's encoding, so in the windows-1251 case the first
    // letter of the new value is the single byte CF.
    const Case cases[] = {
        {"missing file", kMissingFile, {{"A", "1"}, {"B", "2"}}, "[Settings]\r\nA=1\r\nB=2\r\n"},
        {"existing key, its spelling and the rest kept",
         "; note \xff\xfe junk\n[Other]\r\nscansites=5\r\n[settings]\rSCANSITES = 7 \r\nX=y\r\n",
         {{"ScanSites", "0"}},
         "; note \xff\xfe junk\n[Other]\r\nscansites=5\r\n[settings]\rSCANSITES=0\r\nX=y\r\n"},
        {"new key after the section's last line, before blank lines",
         "[Settings]\r\nA=1\r\n\r\n[Next]\r\nB=2",
         {{"C", "3"}},
         "[Settings]\r\nA=1\r\nC=3\r\n\r\n[Next]\r\nB=2"},
        {"new section at the end of a file without a final line break",
         "[Other]\r\nA=1",
         {{"A", "9"}},
         "[Other]\r\nA=1\r\n[Settings]\r\nA=9\r\n"},
        {"the first of two equal keys and a comment left alone",
         "[Settings]\r\n;A=c\r\nA=1\r\na=2\r\n",
         {{"A", "5"}},
         "[Settings]\r\n;A=c\r\nA=5\r\na=2\r\n"},
        {"a key in a repeated section",
         "[Settings]\r\nA=1\r\n[X]\r\n[SETTINGS]\r\nB=1\r\n",
         {{"B", "2"}, {"C", "3"}},
         "[Settings]\r\nA=1\r\nC=3\r\n[X]\r\n[SETTINGS]\r\nB=2\r\n"},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF[Settings]\r\nName=\xD0\x90\r\n",
         {{"Name", "Б"}},
         "\xEF\xBB\xBF[Settings]\r\nName=\xD0\x91\r\n"},
        // Two files joined: the second one's mark begins a line. The reader takes it as part of
        // that line's key, so the writer must not take the line for the key without it.
        {"a line beginning with the bytes of a mark, no mark at the start",
         "[Settings]\r\n\xEF\xBB\xBFInterval=5\r\n",
         {{"Interval", "7"}},
         "[Settings]\r\n\xEF\xBB\xBFInterval=5\r\nInterval=7\r\n"},
        {"a line beginning with the bytes of a mark, UTF-8 with its mark",
         "\xEF\xBB\xBF[Settings]\r\n\xEF\xBB\xBF"
         "B=2\r\n",
         {{"B", "3"}},
         "\xEF\xBB\xBF[Settings]\r\n\xEF\xBB\xBF"
         "B=2\r\nB=3\r\n"},
        // Saved by the Windows tool: windows-1251 without a mark, "; Мои настройки", "Регион".
        {"windows-1251 without a mark",
         "; \xcc\xee\xe8 \xed\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8\r\n[Settings]\r\n"
         "\xd0\xe5\xe3\xe8\xee\xed=\xcc\xee\xf1\xea\xe2\xe0\r\n",
         {{"Регион", "Питер"}, {"Новый", "Да"}},
         "; \xcc\xee\xe8 \xed\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8\r\n[Settings]\r\n"
         "\xd0\xe5\xe3\xe8\xee\xed=\xcf\xe8\xf2\xe5\xf0\r\n\xcd\xee\xe2\xfb\xe9=\xc4\xe0\r\n"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // The marker stands for a file that doesn't exist, so nothing is written and
        // WriteProfileValues has to create the file itself.
        if (c.before != kMissingFile) {
            WriteTestFile(path, c.before);
        }
        WriteProfileValues(path, QStringLiteral("Settings"), c.values);
        // Comparing raw bytes, not decoded text, is what shows a changed line break, a lost mark
        // or a re-encoded comment.
        EXPECT_EQ(ReadTestFileOrMissing(path), c.after) << c.name;
    }
}

TEST(ProfileWriter, KeepsUtf16Encoding) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The mark is put on by hand, since the encoder made here writes none by default.
    const QByteArray before = QByteArray("\xFF\xFE") + encoder.encode(u"[Settings]\r\nЯ=1\r\n");
    WriteTestFile(path, before);
    // The lower-case key must find the upper-case one, so case folding has to work on Cyrillic
    // letters and not just on ASCII. The file keeps its own upper-case spelling.
    WriteProfileValues(path, QStringLiteral("Settings"), {{"я", "2"}, {"New", "3"}});
    // An encoder carries state from one call to the next, so the expected bytes come from a fresh
    // one.
    QStringEncoder again(QStringConverter::Utf16LE);
    EXPECT_EQ(ReadTestFileOrMissing(path),
              QByteArray("\xFF\xFE") + again.encode(u"[Settings]\r\nЯ=2\r\nNew=3\r\n"));
}

TEST(ProfileWriter, UnwritablePathRaises) {
    QTemporaryDir dir;
    // The parent folder is absent, so the file can't be created. The writer must raise an Error
    // and not make the folder on its own.
    const QString path = dir.filePath("no-such-folder/settings.ini");
    EXPECT_THROW(WriteProfileValues(path, QStringLiteral("Settings"), {{"A", "2"}}), Error);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(StoredSettingsSave, WritesEveryKeyInOrderAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    // The foreign section holds a key of the same name, which must keep its 3, and Unknown must
    // survive although no setting uses it.
    WriteTestFile(path, "[Foreign]\r\nInterval=3\r\n[Settings]\r\ninterval=5\r\nUnknown=x\r\n");
    // Fields not set below keep their defaults and are written as well, such as FilterDates=0 and
    // StaffFrom=0.
    StoredSettings s;
    s.scanSites = false;
    s.filterStaff = true;
    s.courts = true;
    s.scanPages = 42;
    s.dateFrom = QDate(2024, 12, 14);
    s.dateTo = QDate(1899, 12, 30);
    s.moneyFrom = -10;
    s.moneyTo = 1234567;
    s.staffTo = 7;
    s.interval = 0;
    s.siteWorkers = 4;
    s.skipExported = true;
    s.proxy = "http://user:pw@proxy.example:3128";
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    SaveStoredSettings(path, s, ru);
    // The existing interval line changes where it stands, from 5 to 0, and so comes first. The
    // keys the section lacked follow Unknown in the writer's own order, so a change of that order
    // breaks this comparison.
    EXPECT_EQ(ReadTestFileOrMissing(path),
              QByteArray("[Foreign]\r\nInterval=3\r\n[Settings]\r\ninterval=0\r\nUnknown=x\r\n"
                         "ScanSites=0\r\nFilterDates=0\r\nFilterMoney=0\r\nFilterStaff=1\r\n"
                         "DopOKVED=0\r\nLicenses=0\r\nSRO=0\r\nCourts=1\r\nTransport=0\r\n"
                         "ScanPages=42\r\nDateFrom=14.12.2024\r\nDateTo=30.12.1899\r\n"
                         "MoneyFrom=-10\r\nMoneyTo=1234567\r\nStaffFrom=0\r\nStaffTo=7\r\n"
                         "SiteWorkers=4\r\nSkipExported=1\r\n"
                         "Proxy=http://user:pw@proxy.example:3128\r\n"));
    const ProfileFile file(path);
    // The default passed here is a null date, so a date that failed to parse couldn't pass for the
    // stored one.
    EXPECT_EQ(file.ReadDate("Settings", "DateFrom", {}, ru), QDate(2024, 12, 14));
    EXPECT_EQ(file.ReadDate("Settings", "DateTo", {}, ru), QDate(1899, 12, 30));
    // The default 9 differs from the stored 0, which tells a zero that was read from a key that
    // wasn't found.
    EXPECT_EQ(file.ReadInteger("Settings", "Interval", 9), 0);
}

}  // namespace
}  // namespace orgvizor
