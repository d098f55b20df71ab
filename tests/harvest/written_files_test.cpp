// Every file the programs write or replace, with a link planted under its name (pointing to a
// file of the user's, or nowhere): the writer refuses with the file error, and writes nothing
// through the link.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "common/error.h"
#include "common/shown_path.h"
#include "common/stored_settings.h"
#include "common/text_file.h"
#include "common/tick_clock.h"
#include "directory_client/session.h"
#include "harvest/result_table.h"
#include "harvest/workbook_conversion.h"
#include "harvest/xlsx_workbook.h"
#include "support/test_files.h"

namespace orgvizor {
namespace {

using testing::ReadTestFile;
using testing::WriteTestFile;

// Time stands still and sleeping returns at once, so the session in the cookie case can't slow the
// test.
class NoClock : public TickClock {
  public:
    uint32_t TickCount() override { return 0; }
    void Sleep(int) override {}
};

// Fixed settings without a pause, there to complete the run environment that the cookie writer's
// session needs.
class NoPause : public LiveSettings {
  public:
    int IntervalSeconds() const override { return 0; }
    int ScanPagesLimit() const override { return 1; }
};

// Writes the file of the folder (which ends with its separator) as the programs do; returns
// what they say about the failure.
using Writer = std::function<QString(const QString& folder)>;

// Turns a thrown Error into its text. A write that goes through gives "<written>", which equals no
// expected message, so a writer that doesn't refuse fails the comparison. Exceptions of other
// types pass on and fail the test.
QString ThrownText(const std::function<void()>& write) {
    try {
        write();
    } catch (const Error& e) {
        return e.text();
    }
    return "<written>";
}

// The reason is the system's wording for ELOOP, which Linux returns when a file is opened with
// O_NOFOLLOW and its name is a symbolic link.
const QString kLinkRefused = QStringLiteral(
    "Не удалось создать файл %1: Слишком много уровней "
    "символьных ссылок");

// The test plants the link under name, so write must aim at that same name in the folder, or it
// would succeed beside the link.
struct WrittenFile {
    const char* name;
    Writer write;
    QString said;  // %1: the file's path
};

// The writers report in two ways: the text files' writers throw an Error, while the workbook
// conversion logs its failure, so its message is taken from the log.
std::vector<WrittenFile> WrittenFiles() {
    return {
        {"cookies.txt",
         [](const QString& folder) {
             HttpClient http;
             // Gives the client a cookie, so that the session has something to save.
             EXPECT_TRUE(http.RestoreCookie("sid=abc; Path=/", "online.sbis.ru"));
             NoClock clock;
             RunFlags flags;
             NoPause live;
             RunEnvironment env{http, clock, flags, live, [](const QString&) {}, {}};
             ServiceCaller caller(env);
             return ThrownText([&] { Session(caller, folder, {"user", "secret"}).SaveCookies(); });
         },
         kLinkRefused},
        {"account.txt",
         [](const QString& folder) {
             return ThrownText([&] { WriteAccount(folder, {"user", "secret"}); });
         },
         kLinkRefused},
        {"settings.ini",
         [](const QString& folder) {
             return ThrownText([&] {
                 SaveStoredSettings(folder + "settings.ini", DefaultSettings(QDate(2026, 12, 15)));
             });
         },
         kLinkRefused},
        {"selection1.txt",
         [](const QString& folder) {
             return ThrownText([&] {
                 WriteTextLines(folder + "selection1.txt", {"      Москва"}, TextEncoding::Utf8Bom);
             });
         },
         kLinkRefused},
        {"inns.txt",
         [](const QString& folder) {
             return ThrownText(
                 [&] { WriteTextFile(folder + "inns.txt", "7700000001", TextEncoding::Ansi); });
         },
         kLinkRefused},
        {"data5.xlsx",
         [](const QString& folder) {
             {
                 ResultTable table(folder + "data5.tab", false);
                 CompanyRow row;
                 row[kInn] = "7700000001";
                 table.Append(row);
             }
             WorkbookConversion conversion;
             QString said;
             // Each line overwrites the one before, so the last line logged, the error, is what
             // remains.
             ConvertTableToWorkbook(conversion, folder + "data5.tab", 1, QLatin1Char(','),
                                    [&](const QString& line) { said = line; });
             return said;
         },
         ": Ошибка: Не удалось сохранить книгу %1: Файл существует"},
    };
}

TEST(WrittenFiles, ALinkUnderTheNameIsRefusedAndNothingIsWrittenThroughIt) {
    for (const WrittenFile& file : WrittenFiles()) {
        // The dangling link is a case of its own: a writer that followed it would have no file to
        // damage but would create the target.
        for (const bool toAFile : {true, false}) {
            const std::string where =
                std::string(file.name) + (toAFile ? " to a file" : " dangling");
            QTemporaryDir dir;
            const QString folder = dir.path() + "/";
            const QString target = folder + "target.txt";
            if (toAFile) {
                WriteTestFile(target, "keep");
            }
            const QString path = folder + file.name;
            ASSERT_TRUE(QFile::link(target, path)) << where;

            // The message must name the link's own path, not the file it points to.
            EXPECT_EQ(file.write(folder), file.said.arg(ShownPath(path))) << where;

            // The refusal must leave the link in place too; deleting or replacing it would fail
            // here. isSymLink looks at the link itself, so it also holds for a dangling one.
            EXPECT_TRUE(QFileInfo(path).isSymLink()) << where;
            if (toAFile) {
                EXPECT_EQ(ReadTestFile(target), "keep") << where;
            } else {
                EXPECT_FALSE(QFile::exists(target)) << where;
            }
        }
    }
}

}  // namespace
}  // namespace orgvizor
