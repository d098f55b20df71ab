#pragma once

#include <locale.h>

namespace orgvizor {

// The C locale, for reading and writing numbers the way file formats write them, whatever the
// user's regional settings (a Russian desktop writes decimals with a comma).
locale_t CLocale();

// Makes the calling thread format and read numbers in the C locale (printf, strtod and the
// libraries that use them) for as long as it lives, leaving every other category of the
// thread's locale, and the process's locale, as they are.
class CNumericLocaleScope {
  public:
    CNumericLocaleScope();
    ~CNumericLocaleScope();
    CNumericLocaleScope(const CNumericLocaleScope&) = delete;
    CNumericLocaleScope& operator=(const CNumericLocaleScope&) = delete;

  private:
    locale_t numeric_ = nullptr;
    locale_t previous_ = nullptr;
};

}  // namespace orgvizor
