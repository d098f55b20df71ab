#pragma once

#include <memory>

namespace orgvizor {

// Reads a decimal number (strtod) the way file formats write it, whatever the user's regional
// settings (a Russian desktop writes decimals with a comma).
double ParseCNumber(const char* text);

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
    // The system's side is in src/platform/c_locale_*.cpp.
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace orgvizor
