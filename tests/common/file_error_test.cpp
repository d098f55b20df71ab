// The reasons of failed file operations, and the one form their messages take.

#include "common/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

#include "common/shown_path.h"

namespace orgvizor {
namespace {

TEST(FileError, EveryUsualErrnoValueHasItsRussianReason) {
    const struct {
        int value;
        const char* reason;
    } cases[] = {
        {EACCES, "Отказано в доступе"},
        {ENOENT, "Нет такого файла или каталога"},
        {EISDIR, "Это каталог"},
        {ENOTDIR, "Это не каталог"},
        {ENOSPC, "На устройстве не осталось свободного места"},
        {EROFS, "Файловая система доступна только для чтения"},
        {EFBIG, "Файл слишком велик"},
        {EEXIST, "Файл существует"},
        {EMFILE, "Слишком много открытых файлов"},
        {ENFILE, "Слишком много открытых файлов в системе"},
        {EIO, "Ошибка ввода/вывода"},
        {EPERM, "Операция не позволена"},
        {ENAMETOOLONG, "Слишком длинное имя файла"},
        {ELOOP, "Слишком много уровней символьных ссылок"},
        {ETXTBSY, "Текстовый файл занят"},
        {EBUSY, "Устройство или ресурс занято"},
        {ENOMEM, "Невозможно выделить память"},
        {EXDEV, "Неверная ссылка между устройствами"},
        {ENOTEMPTY, "Каталог не пуст"},
        {EINVAL, "Недопустимый аргумент"},
#ifdef ESTALE  // the C library of Windows has no network and quota file systems' errors
        {ESTALE, "Устаревший дескриптор файла"},
        {EDQUOT, "Превышена дисковая квота"},
#endif
        {EINTR, "Прерван системный вызов"},
        // The program's own reason for a pipe or a device where a file should be.
        {kNotRegularFile, "Это не обычный файл"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileErrorReason(c.value), QString::fromUtf8(c.reason)) << c.value;
    }
    // Values the table leaves out are named by their number (the C library's).
    for (const int value : {ECONNREFUSED, 4095}) {
        EXPECT_EQ(FileErrorReason(value), QStringLiteral("ошибка %1").arg(value)) << value;
    }
}

TEST(FileError, TheReasonIsRussianWhateverTheProcessLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8", "ru_RU.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        EXPECT_EQ(FileErrorReason(EACCES), "Отказано в доступе") << locale;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(FileError, TheMessageNamesTheOperationTheFileAndTheReason) {
    EXPECT_EQ(FileErrorMessage("создать файл", "/home/user/Мои данные/data1.tab", ENOSPC),
              "Не удалось создать файл " + ShownPath("/home/user/Мои данные/data1.tab") +
                  ": На устройстве не осталось свободного места");
    EXPECT_EQ(FileErrorMessage("сохранить книгу", "/a/data1.xlsx", EISDIR),
              "Не удалось сохранить книгу " + ShownPath("/a/data1.xlsx") + ": Это каталог");
    // A path with placeholders of its own stays as it is.
    EXPECT_EQ(
        FileErrorMessage("открыть файл", "/a/%1 %2.txt", ENOENT),
        "Не удалось открыть файл " + ShownPath("/a/%1 %2.txt") + ": Нет такого файла или каталога");
    EXPECT_EQ(
        FailureMessage("записать книгу", "/a/b.xlsx", "Memory allocation failed."),
        "Не удалось записать книгу " + ShownPath("/a/b.xlsx") + ": Memory allocation failed.");
}

}  // namespace
}  // namespace orgvizor
