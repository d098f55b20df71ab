// The user's settings folder of platform/user_settings_folder.h on Windows: the roaming
// application data (FOLDERID_RoamingAppData), which the profile names in APPDATA.

#include <QDir>

#include "platform/user_settings_folder.h"

namespace orgvizor {

QString UserSettingsFolder() {
    const QString roaming = qEnvironmentVariable("APPDATA");
    return roaming.isEmpty() ? QDir::homePath() + QStringLiteral("/AppData/Roaming")
                             : QDir::fromNativeSeparators(roaming);
}

}  // namespace orgvizor
