// The user's settings folder of platform/user_settings_folder.h on Linux and the other POSIX
// systems: the XDG configuration folder, as QSettings takes it.

#include "platform/user_settings_folder.h"

#include <QStandardPaths>

namespace orgvizor {

QString UserSettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

}  // namespace orgvizor
