// Paths in the texts the user reads are written as the user's system writes them.

#include "common/shown_path.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/file_error.h"

namespace orgvizor {
namespace {

#ifdef _WIN32
// Picks at compile time which of the two expected forms the tests below compare with.
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

// On Windows each slash turns into a backslash and backslashes already there stay, so a native
// path comes through unchanged. Elsewhere the expected text is the input itself, which is why the
// table has no column for it. The leading double slash of a share, a trailing slash and an empty
// path are covered too.
TEST(ShownPath, BackslashesOnWindowsAndThePathAsItIsOnLinux) {
    const struct {
        const char* path;
        const char* onWindows;
    } cases[] = {
        {"C:/users/Пользователь/Documents/Orgvizor/log-1.txt",
         "C:\\users\\Пользователь\\Documents\\Orgvizor\\log-1.txt"},
        {"Z:/tmp/Мои документы/Сбор 2026/", "Z:\\tmp\\Мои документы\\Сбор 2026\\"},
        {"//server/share/data1.tab", "\\\\server\\share\\data1.tab"},
        {"C:\\already\\native.txt", "C:\\already\\native.txt"},
        {"/home/user/Orgvizor/data1.tab", "\\home\\user\\Orgvizor\\data1.tab"},
        // A backslash is a letter of a Linux file name: it stays.
        {"/home/user/a\\b.txt", "\\home\\user\\a\\b.txt"},
        {"data1.tab", "data1.tab"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(ShownPath(path), kOnWindows ? QString::fromUtf8(c.onWindows) : path) << c.path;
    }
}

TEST(ShownPath, FileErrorsShowTheirPathSo) {
    // The error code is passed in directly, so no disk has to be full. The path must be converted
    // inside the message just as ShownPath does it, with the Russian reason after it.
    EXPECT_EQ(FileErrorMessage("создать файл", "C:/users/Пользователь/Orgvizor/data1.tab", ENOSPC),
              kOnWindows ? "Не удалось создать файл C:\\users\\Пользователь\\Orgvizor\\data1.tab: "
                           "На устройстве не осталось свободного места"
                         : "Не удалось создать файл C:/users/Пользователь/Orgvizor/data1.tab: "
                           "На устройстве не осталось свободного места");
}

}  // namespace
}  // namespace orgvizor
