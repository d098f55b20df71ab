/*
 * Asks KnownPath for the path first, then converts its separators for display.
 */
#include "common/shown_path.h"

#include <QDir>

#include "platform/system_paths.h"

namespace orgvizor {

QString ShownPath(const QString& path) {
    return QDir::toNativeSeparators(KnownPath(path));
}

}  // namespace orgvizor
