// The C numeric locale of platform/c_locale.h on Linux and the other POSIX systems: locale_t
// objects, the thread's own through uselocale.

#include <locale.h>

#include <cstdlib>
#include <memory>

#include "platform/c_locale.h"

namespace orgvizor {
namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

double ParseCNumber(const char* text) {
    return strtod_l(text, nullptr, CLocale());
}

namespace platform {

struct SavedLocale {
    locale_t numeric = nullptr;
    locale_t previous = nullptr;
};

SavedLocale* EnterCNumericLocale() {
    auto saved = std::make_unique<SavedLocale>();
    // A copy of the locale the thread uses now, with only its numeric category replaced.
    const locale_t current = duplocale(uselocale(nullptr));
    if (current == nullptr) {
        return nullptr;
    }
    saved->numeric = newlocale(LC_NUMERIC_MASK, "C", current);
    if (saved->numeric == nullptr) {
        freelocale(current);
        return nullptr;
    }
    saved->previous = uselocale(saved->numeric);
    return saved.release();
}

void LeaveCNumericLocale(SavedLocale* saved) {
    uselocale(saved->previous);
    freelocale(saved->numeric);
    delete saved;
}

}  // namespace platform
}  // namespace orgvizor
