#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace orgvizor {

// The window's caption, and the title of the message boxes that are not about one thing.
inline const QString kApplicationTitle = QStringLiteral("Парсер организаций Orgvizor");

// The window's caption in the working folder `folder`: the caption followed by the folder's
// name ("Парсер организаций Orgvizor — Клиент Альфа"), so that windows on two folders are told
// apart; the caption alone in the program's own folder (`executableFolder`) and in a folder
// named Orgvizor (the documents folder's, which the caption names already).
inline QString WindowTitle(const QString& folder, const QString& executableFolder) {
    const QString name = QDir(folder).dirName();
    if (name.isEmpty() || name.compare(QLatin1String("Orgvizor"), Qt::CaseInsensitive) == 0 ||
        (!executableFolder.isEmpty() && QFileInfo(folder) == QFileInfo(executableFolder))) {
        return kApplicationTitle;
    }
    return kApplicationTitle + QStringLiteral(" — ") + name;
}

}  // namespace orgvizor
