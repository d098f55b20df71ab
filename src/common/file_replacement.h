#pragma once

// A file's contents replaced as a whole (the settings, the lists, the selections).

#include <QByteArray>
#include <QString>

#include "common/file_opening.h"

namespace orgvizor {

// Writes the bytes as a whole, replacing the file; a failure (a full disk among them) leaves the
// old file as it was. A link under the name is refused (ELOOP), never written through, and so is
// a folder or anything else that is no regular file. Throws Error on failure.
void ReplaceFileContents(const QString& path, const QByteArray& bytes,
                         FileAccess access = FileAccess::Default);

}  // namespace orgvizor
