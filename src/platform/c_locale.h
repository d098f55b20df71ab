#pragma once

// The C numeric locale of the system (src/platform/c_locale_*.cpp): locale_t objects on Linux,
// the C runtime's locale objects and per-thread locale on Windows. common/c_locale.h makes a
// scope of it.

namespace orgvizor {

// Reads a decimal number (strtod) the way file formats write it, whatever the user's regional
// settings (a Russian desktop writes decimals with a comma).
double ParseCNumber(const char* text);

namespace platform {

// The calling thread's locale as it was before EnterCNumericLocale.
struct SavedLocale;

// Makes the calling thread format and read numbers in the C locale, leaving every other category
// of its locale, and the process's locale, as they are. What LeaveCNumericLocale takes to put
// the thread's locale back, or nullptr when the C locale cannot be had (the thread's locale is
// then unchanged).
SavedLocale* EnterCNumericLocale();
void LeaveCNumericLocale(SavedLocale* saved);

}  // namespace platform
}  // namespace orgvizor
