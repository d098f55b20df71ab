#pragma once

// The programs' --help, in the user's language: Russian where the locale's language is Russian,
// English otherwise. Each line of either is within kHelpColumns, as a console shows it.

#include <QString>

namespace orgvizor {

inline constexpr int kHelpColumns = 80;

// The Russian text or the English one, by the locale (on Linux LC_ALL, LC_MESSAGES or LANG; on
// Windows the user's regional settings).
QString HelpInUsersLanguage(const char* russian, const char* english);

}  // namespace orgvizor
