#include "window/desktop_identity.h"

#include <QApplication>

namespace orgvizor {

QString DesktopEntryName() {
    return QStringLiteral(ORGVIZOR_APP_ID);
}

void SetDesktopIdentity() {
    QGuiApplication::setDesktopFileName(DesktopEntryName());
    // Not the display name: Qt would append it to every window's title.
    QCoreApplication::setApplicationName(DesktopEntryName());
    QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace orgvizor
