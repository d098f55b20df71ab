/*
 * Ties the numeric locale to a scope; when the constructor throws, no destructor runs, so null is
 * never restored.
 */
#include "common/c_locale.h"

#include "common/error.h"

namespace orgvizor {

CNumericLocaleScope::CNumericLocaleScope() : saved_(platform::EnterCNumericLocale()) {
    if (saved_ == nullptr) {
        throw Error(QStringLiteral("Не удалось выбрать формат чисел для записи файла"));
    }
}

CNumericLocaleScope::~CNumericLocaleScope() {
    platform::LeaveCNumericLocale(saved_);
}

}  // namespace orgvizor
