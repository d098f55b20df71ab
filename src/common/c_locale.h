#pragma once

#include "platform/c_locale.h"

namespace orgvizor {

// Makes the calling thread format and read numbers in the C locale (printf, strtod and the
// libraries that use them) for as long as it lives, leaving every other category of the
// thread's locale, and the process's locale, as they are. ParseCNumber reads a number so without
// one.
class CNumericLocaleScope {
  public:
    // Throws Error when the C locale cannot be had.
    CNumericLocaleScope();
    ~CNumericLocaleScope();
    CNumericLocaleScope(const CNumericLocaleScope&) = delete;
    CNumericLocaleScope& operator=(const CNumericLocaleScope&) = delete;

  private:
    platform::SavedLocale* saved_;
};

}  // namespace orgvizor
