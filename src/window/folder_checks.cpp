/*
 * Judges a program folder by its path first and by its contents second, and returns the message to
 * show, or an empty string. The first check that fails decides the text, so the disk is looked at
 * only when the path itself raises no objection.
 */
#include "window/folder_checks.h"

#include <QDir>
#include <QFile>

namespace orgvizor {
namespace {

const QString kAdviceLine = QStringLiteral(
    "Для корректной работы программы извлеките файлы программы из архива в отдельную папку. Это "
    "можно сделать, кликнув правой кнопкой мыши на архиве и выбрав пункт меню \"Извлечь все\"");

}  // namespace

QString FolderRefusal(const QString& path, const QStringList& requiredFiles) {
    QString message;
    if (path.contains(QStringLiteral("Rar$"))) {
        message = QStringLiteral("Вы запустили программу изнутри архива!\r\n") + kAdviceLine;
    } else if (QDir::fromNativeSeparators(path).contains(QStringLiteral("/Temp/"),
                                                         Qt::CaseInsensitive)) {
        // Qt's paths separate by "/" on Windows too; a path given by Windows, by "\".
        message = QStringLiteral(
                      "Программа запущена из временной папки!\r\nСкорее всего, Вы запустили "
                      "программу изнутри архива.\r\n") +
                  kAdviceLine;
    } else {
        for (const QString& file : requiredFiles) {
            // The name is joined on as it is, so `path` must end with its separator.
            if (!QFile::exists(path + file)) {
                message = QStringLiteral(
                              "Программа не обнаружила необходимые для работы файлы!\r\nВероятно, "
                              "Вы запустили программу изнутри архива!\r\n") +
                          kAdviceLine;
                // One missing file is enough, as the message names none.
                break;
            }
        }
    }
    return message;
}

}  // namespace orgvizor
