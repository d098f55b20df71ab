/*
 * Puts together the text of the About box and finds the folder with the libraries' licences.
 * Neither function keeps state: the text is built anew at each call from fixed strings, the
 * working folder given and the versions the libraries report, with blank lines between its parts,
 * and the folder search looks at the disk each time.
 */
#include "window/about_box.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

#include "common/shown_path.h"
#include "harvest/xlsx_workbook.h"
#include "net/http_client.h"
#include "site_emails/email_scan.h"
#include "window/main_window.h"

namespace orgvizor {
namespace {

// The statement of packaging/copyright, in Russian.
const QString kLicence = QStringLiteral(
    "© 2026 Orgvizor maintainers. Все права защищены. Использовать, копировать, изменять и "
    "распространять программу, в исходном или двоичном виде, можно только по письменному "
    "соглашению с правообладателями.");

// The versions the program runs with, which may be newer than those it was built with.
QString LibraryVersions() {
    const QStringList versions{QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
                               QStringLiteral("libcurl ") + LibcurlVersion(),
                               QStringLiteral("PCRE2 ") + Pcre2Version(),
                               QStringLiteral("libxlsxwriter ") + LibxlsxwriterVersion()};
    return versions.join(QStringLiteral(", "));
}

}  // namespace

QString AboutText(const QString& workingFolder) {
    return kApplicationTitle + QStringLiteral(", версия ") + QStringLiteral(ORGVIZOR_VERSION) +
           QStringLiteral("\n\n") + kLicence + QStringLiteral("\n\nРабочая папка: ") +
           ShownPath(workingFolder) + QStringLiteral("\n\nБиблиотеки: ") + LibraryVersions();
}

QString LicencesFolder(const QString& programFolder) {
    const QDir programs(programFolder);
    // The order decides when both exist: for programs in /opt/x/bin, /opt/x/bin/licenses is tried
    // before /opt/x/bin/../licenses.
    for (const QString& folder : {programs.filePath(QStringLiteral("licenses")),
                                  programs.filePath(QStringLiteral("../licenses"))}) {
        // A `licenses` folder without its README.txt is passed over.
        if (QFileInfo(folder + QStringLiteral("/README.txt")).isFile()) {
            // Takes the ".." out of the second candidate: /opt/x/bin/../licenses is returned as
            // /opt/x/licenses.
            return QDir::cleanPath(folder);
        }
    }
    return {};
}

}  // namespace orgvizor
