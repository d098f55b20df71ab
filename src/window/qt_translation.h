#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace orgvizor {

// Qt's own texts (the context menus of text fields, the message boxes' standard buttons) in
// Russian when `locale` is Russian, as all of the program's own texts are; on any other desktop
// they stay Qt's English. Loads Qt's translation from the folder Qt was installed with. Returns
// the translator, installed on the application and owned by it (deleting it uninstalls it), or
// null when none was installed.
QTranslator* InstallQtTranslation(QCoreApplication& app, const QLocale& locale);

}  // namespace orgvizor
