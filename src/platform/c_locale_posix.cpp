// The C numeric locale of common/c_locale.h on Linux and the other POSIX systems: locale_t
// objects, the thread's own through uselocale.

#include <locale.h>

#include <cstdlib>

#include "common/c_locale.h"
#include "common/error.h"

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

struct CNumericLocaleScope::Saved {
    locale_t numeric = nullptr;
    locale_t previous = nullptr;
};

CNumericLocaleScope::CNumericLocaleScope() : saved_(std::make_unique<Saved>()) {
    // A copy of the locale the thread uses now, with only its numeric category replaced.
    const locale_t current = duplocale(uselocale(nullptr));
    if (current != nullptr) {
        saved_->numeric = newlocale(LC_NUMERIC_MASK, "C", current);
        if (saved_->numeric == nullptr) {
            freelocale(current);
        }
    }
    if (saved_->numeric == nullptr) {
        throw Error(QStringLiteral("Не удалось выбрать формат чисел для записи файла"));
    }
    saved_->previous = uselocale(saved_->numeric);
}

CNumericLocaleScope::~CNumericLocaleScope() {
    uselocale(saved_->previous);
    freelocale(saved_->numeric);
}

}  // namespace orgvizor
