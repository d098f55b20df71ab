#pragma once

// What the About box says: the program, its version and licence, the working folder and the
// versions of the libraries it runs with.

#include <QString>

namespace orgvizor {

inline const QString kAboutTitle = QStringLiteral("О программе");

QString AboutText(const QString& workingFolder);

}  // namespace orgvizor
