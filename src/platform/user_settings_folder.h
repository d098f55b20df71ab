#pragma once

#include <QString>

namespace orgvizor {

// The folder where QSettings keeps a user's ini files (QSettings::IniFormat, UserScope), found
// without QSettings, which opens and reads each file it may use as soon as it is made, a named
// pipe under a name among them: ~/.config (XDG_CONFIG_HOME) on Linux, the roaming application
// data (APPDATA) on Windows. Without its trailing separator. The system's side is in
// src/platform/user_settings_folder_*.cpp.
QString UserSettingsFolder();

}  // namespace orgvizor
