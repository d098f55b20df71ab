#include "harvest/exported_inns.h"

#include <QDir>

#include "common/error.h"
#include "harvest/tab_text_reader.h"

namespace orgvizor {

QSet<QString> ReadTableInns(const QString& path) {
    static const std::string kInnHeader = "ИНН";
    QSet<QString> inns;
    TabTextReader reader(path);
    if (!reader.Next()) {
        return inns;
    }
    size_t column = 0;
    while (column < reader.fieldCount() && reader.field(column) != kInnHeader) {
        ++column;
    }
    if (column == reader.fieldCount()) {
        return inns;  // not a result table
    }
    while (reader.Next()) {
        if (reader.lineEnded() && column < reader.fieldCount() && !reader.field(column).empty()) {
            inns.insert(QString::fromStdString(reader.field(column)));
        }
    }
    return inns;
}

ExportedInns ReadExportedInns(const QString& folder,
                              const std::function<void(const QString&)>& log) {
    ExportedInns exported;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("data*.tab")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        try {
            exported.inns.unite(ReadTableInns(folder + name));
            ++exported.tables;
        } catch (const Error& e) {
            log(QStringLiteral(": ") + ErrorText(e));
        }
    }
    return exported;
}

}  // namespace orgvizor
