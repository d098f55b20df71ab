/*
 * Saves the same two account lines in five encodings, each to a fresh temporary folder, and
 * expects ReadAccount to return the same login and password every time.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

#include "common/text_codec.h"
#include "directory_client/session.h"

namespace orgvizor {
namespace {

// account.txt as users' editors save it: a Cyrillic login reads as itself in every form.
TEST(AccountFile, ReadsACyrillicLoginInEveryForm) {
    const QString text = QStringLiteral("login=Иванов\r\npassword=Пароль1\r\n");
    // The UTF-16 marks are prepended by hand because QStringEncoder writes none by default.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 (Notepad)", text.toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"windows-1251", EncodeCharset(text, "WINDOWS-1251")},
        {"UTF-16 LE",
         "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text))},
        {"UTF-16 BE",
         "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text))},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        QFile file(dir.filePath("account.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes; ReadAccount is given only the folder, so it sees
        // just what has reached the file.
        file.close();
        const Account account = ReadAccount(dir.path() + '/');
        EXPECT_EQ(account.login, "Иванов") << c.name;
        EXPECT_EQ(account.password, "Пароль1") << c.name;
    }
}

}  // namespace
}  // namespace orgvizor
