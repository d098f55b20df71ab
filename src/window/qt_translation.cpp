/*
 * Loads the qtbase catalogue for a Russian locale and installs it, handing the translator out only
 * when both steps succeed.
 */
#include "window/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace orgvizor {

QTranslator* InstallQtTranslation(QCoreApplication& app, const QLocale& locale) {
    if (locale.language() != QLocale::Russian) {
        return nullptr;
    }
    auto translator = std::make_unique<QTranslator>(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    // From here the application, its parent, deletes it; on the failed path above the unique_ptr
    // does.
    return translator.release();
}

}  // namespace orgvizor
