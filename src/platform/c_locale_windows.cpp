// The C numeric locale of platform/c_locale.h on Windows: the C runtime's locale objects, and its
// per-thread locale for the scope.

#include <locale.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/c_locale.h"

namespace orgvizor {

double ParseCNumber(const char* text) {
    static const _locale_t c = _create_locale(LC_ALL, "C");
    return _strtod_l(text, nullptr, c);
}

namespace platform {

struct SavedLocale {
    int threadMode = 0;
    std::string numeric;
};

SavedLocale* EnterCNumericLocale() {
    auto saved = std::make_unique<SavedLocale>();
    // From here on setlocale changes this thread's locale only.
    saved->threadMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    saved->numeric = numeric != nullptr ? numeric : "C";
    std::setlocale(LC_NUMERIC, "C");
    return saved.release();
}

void LeaveCNumericLocale(SavedLocale* saved) {
    std::setlocale(LC_NUMERIC, saved->numeric.c_str());
    _configthreadlocale(saved->threadMode);
    delete saved;
}

}  // namespace platform
}  // namespace orgvizor
