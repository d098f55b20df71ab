#pragma once

// What the whole-run tests of site visits share: the taxpayer numbers of the sites test data
// (data/sites.json) and the log lines that a site visit writes.

#include <QByteArray>
#include <QString>

namespace orgvizor::testing {

inline const QByteArray kSiteInns =
    "7702000001\r\n7702000002\r\n7702000003\r\n7702000004\r\n7702000005\r\n"
    "7702000006\r\n";

inline bool IsVisitLine(const QString& message) {
    for (const char* start : {": Загружаем сайт: ", ":   страницу: ", ": Найден email: ",
                              ": сайт не загружается (", ": страница не загружается ("}) {
        if (message.startsWith(QString::fromUtf8(start))) {
            return true;
        }
    }
    return false;
}

}  // namespace orgvizor::testing
