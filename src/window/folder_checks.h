#pragma once

#include <QString>
#include <QStringList>

namespace orgvizor {

inline const QString kFolderCheckTitle = QStringLiteral("Внимание!");

// Why the window may not start from the program's folder `folder` (with its trailing
// separator): a folder inside an archive, a temporary folder, or `requiredFiles` missing there.
// Empty when it may.
QString FolderRefusal(const QString& folder, const QStringList& requiredFiles);

}  // namespace orgvizor
