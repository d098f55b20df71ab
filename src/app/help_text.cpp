/*
 * Both texts must be UTF-8; the system locale is asked at each call.
 */
#include "app/help_text.h"

#include <QLocale>

namespace orgvizor {

QString HelpInUsersLanguage(const char* russian, const char* english) {
    return QString::fromUtf8(QLocale::system().language() == QLocale::Russian ? russian : english);
}

}  // namespace orgvizor
