#include "common/shown_path.h"

#include <QDir>

namespace orgvizor {

QString ShownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace orgvizor
