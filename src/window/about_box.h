#pragma once

// What the About box says: the program, its version and licence, the working folder and the
// versions of the libraries it runs with; where the libraries' licences are.

#include <QString>

namespace orgvizor {

inline const QString kAboutTitle = QStringLiteral("О программе");

QString AboutText(const QString& workingFolder);

// The About box's button that shows the licences of the libraries the Windows packages ship.
inline const QString kLicencesButton = QStringLiteral("Лицензии…");

// The folder of those licences (with its README.txt): `licenses` beside the programs (the zip)
// or beside their folder (the install's bin); empty when there is none (a Linux build, whose
// package keeps its copyright in /usr/share/doc).
QString LicencesFolder(const QString& programFolder);

}  // namespace orgvizor
