#include "common/c_locale.h"

#include "common/error.h"

namespace orgvizor {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

CNumericLocaleScope::CNumericLocaleScope() {
    // A copy of the locale the thread uses now, with only its numeric category replaced.
    const locale_t current = duplocale(uselocale(nullptr));
    if (current != nullptr) {
        numeric_ = newlocale(LC_NUMERIC_MASK, "C", current);
        if (numeric_ == nullptr) {
            freelocale(current);
        }
    }
    if (numeric_ == nullptr) {
        throw Error(QStringLiteral("Не удалось выбрать формат чисел для записи файла"));
    }
    previous_ = uselocale(numeric_);
}

CNumericLocaleScope::~CNumericLocaleScope() {
    uselocale(previous_);
    freelocale(numeric_);
}

}  // namespace orgvizor
