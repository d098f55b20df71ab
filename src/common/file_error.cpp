/*
 * Builds the Russian text of a file failure in layers: a fixed table turns the error value into a
 * reason, and one shared sentence takes the action, the path and the reason. Reasons from errno
 * and reasons given as text therefore reach the user in the same form.
 */
#include "common/file_error.h"

#include <cerrno>
#include <utility>

#include "common/shown_path.h"

namespace orgvizor {
namespace {

// The glibc texts of a Russian desktop, so that a reason reads the same whichever part of the
// program met the error.
constexpr std::pair<int, const char*> kReasons[] = {
    {EPERM, "Операция не позволена"},
    {ENOENT, "Нет такого файла или каталога"},
    {EINTR, "Прерван системный вызов"},
    {EIO, "Ошибка ввода/вывода"},
    {ENXIO, "Нет такого устройства или адреса"},
    {EBADF, "Неправильный дескриптор файла"},
    {EAGAIN, "Ресурс временно недоступен"},
    {ENOMEM, "Невозможно выделить память"},
    {EACCES, "Отказано в доступе"},
    {EBUSY, "Устройство или ресурс занято"},
    {EEXIST, "Файл существует"},
    {EXDEV, "Неверная ссылка между устройствами"},
    {ENODEV, "Нет такого устройства"},
    {ENOTDIR, "Это не каталог"},
    {EISDIR, "Это каталог"},
    {EINVAL, "Недопустимый аргумент"},
    {ENFILE, "Слишком много открытых файлов в системе"},
    {EMFILE, "Слишком много открытых файлов"},
    {ETXTBSY, "Текстовый файл занят"},
    {EFBIG, "Файл слишком велик"},
    {ENOSPC, "На устройстве не осталось свободного места"},
    {EROFS, "Файловая система доступна только для чтения"},
    {EMLINK, "Слишком много ссылок"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ENOTEMPTY, "Каталог не пуст"},
    {ELOOP, "Слишком много уровней символьных ссылок"},
    {EOVERFLOW, "Значение слишком велико для такого типа данных"},
#ifdef ESTALE  // errors of network and quota file systems, which not every C library names
    {ESTALE, "Устаревший дескриптор файла"},
    {EDQUOT, "Превышена дисковая квота"},
#endif
    {kNotRegularFile, "Это не обычный файл"},
};

}  // namespace

QString FileErrorReason(int errnoValue) {
    for (const auto& [value, reason] : kReasons) {
        if (value == errnoValue) {
            return QString::fromUtf8(reason);
        }
    }
    // A value outside the table still gives a reason: 0, which has no entry, reads "ошибка 0".
    return QStringLiteral("ошибка %1").arg(errnoValue);
}

// The error value is passed in rather than read from errno here, so a caller can save it before
// cleanup calls that may change errno.
QString FileErrorMessage(const QString& action, const QString& path, int errnoValue) {
    return FailureMessage(action, path, FileErrorReason(errnoValue));
}

QString FailureMessage(const QString& action, const QString& path, const QString& reason) {
    // One arg call with three texts fills all the places in a single pass, so a path that contains
    // "%3" is kept as it is; chained calls would put the reason inside it.
    return QStringLiteral("Не удалось %1 %2: %3").arg(action, ShownPath(path), reason);
}

}  // namespace orgvizor
