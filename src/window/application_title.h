#pragma once

#include <QString>

namespace orgvizor {

// The window's caption, and the title of the message boxes that are not about one thing.
inline const QString kApplicationTitle = QStringLiteral("Парсер организаций Orgvizor");

}  // namespace orgvizor
