#pragma once

// The window program as the desktop knows it: the name of its desktop entry and its icon, both
// the package's (packaging/).

#include <QIcon>
#include <QString>

namespace orgvizor {

// The desktop entry's name without ".desktop", which is also its StartupWMClass and the icon's
// name.
QString DesktopEntryName();

// The package's icon, from the program's resources: on Linux the SVG built in as a Qt resource
// (program_icon_svg.cpp), on Windows the icon of the program's own resources, which Explorer
// and the taskbar show too (program_icon_resource.cpp, no SVG engine needed); CMake compiles
// the system's.
QIcon ProgramIcon();

// Gives the application the desktop entry's name, so that docks and task switchers join its
// windows to the entry (Wayland's app id; X11's WM_CLASS, taken from the application's name),
// and the package's icon for all its windows.
void SetDesktopIdentity();

}  // namespace orgvizor
