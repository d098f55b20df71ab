// The C numeric locale of common/c_locale.h on Windows: the C runtime's locale objects, and its
// per-thread locale for the scope.

#include <locale.h>

#include <cstdlib>
#include <string>

#include "common/c_locale.h"

namespace orgvizor {

double ParseCNumber(const char* text) {
    static const _locale_t c = _create_locale(LC_ALL, "C");
    return _strtod_l(text, nullptr, c);
}

struct CNumericLocaleScope::Saved {
    int threadMode = 0;
    std::string numeric;
};

CNumericLocaleScope::CNumericLocaleScope() : saved_(std::make_unique<Saved>()) {
    // From here on setlocale changes this thread's locale only.
    saved_->threadMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    saved_->numeric = numeric != nullptr ? numeric : "C";
    std::setlocale(LC_NUMERIC, "C");
}

CNumericLocaleScope::~CNumericLocaleScope() {
    std::setlocale(LC_NUMERIC, saved_->numeric.c_str());
    _configthreadlocale(saved_->threadMode);
}

}  // namespace orgvizor
