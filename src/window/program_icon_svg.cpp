// ProgramIcon (desktop_identity.h) on Linux: the package's SVG, built in as a Qt resource and
// drawn by Qt's SVG icon engine (libqt6svg6, which the package depends on).

#include "window/desktop_identity.h"

namespace orgvizor {

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/icons/") + DesktopEntryName() + QStringLiteral(".svg"));
}

}  // namespace orgvizor
