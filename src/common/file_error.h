#pragma once

#include <QString>

namespace orgvizor {

// The reason the program gives when something other than a regular file (a named pipe, a device,
// a socket) stands under a name it reads or writes: the system has no errno value for that. It
// lies outside the range of errno values and is passed like one.
inline constexpr int kNotRegularFile = 0x10000;

// Why a file operation failed, in Russian whatever the process's locale (the users read Russian,
// and a program started under another locale would give the C library's English): the texts a
// Russian desktop gives for errno's usual values, "ошибка N" for the rest.
QString FileErrorReason(int errnoValue);

// The message of a failed file operation, the one form every file error reaches the user in:
// "Не удалось <action> <path>: <reason>", where `action` names the operation and what it works
// on ("открыть файл", "записать в файл", "сохранить книгу").
QString FileErrorMessage(const QString& action, const QString& path, int errnoValue);

// The same form with a reason that is no errno value (a library's own account of a failure).
QString FailureMessage(const QString& action, const QString& path, const QString& reason);

}  // namespace orgvizor
