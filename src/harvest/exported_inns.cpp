#include "harvest/exported_inns.h"

#include <QDir>

#include "common/error.h"
#include "common/run_end.h"
#include "harvest/tab_text_reader.h"

namespace orgvizor {
namespace {

// A result table's row is a few kilobytes; one of a megabyte is no row of the program's.
constexpr TabTextBounds kRowBounds{1024 * 1024, 256};

const QString kCardPath = QStringLiteral("/contragents/");

}  // namespace

QString ExportedCompanyKey(const QString& cardLink) {
    const qsizetype at = cardLink.indexOf(kCardPath);
    if (at < 0) {
        return {};
    }
    const QString key = cardLink.mid(at + kCardPath.size());
    const QString inn = key.section(QLatin1Char('/'), 0, 0);
    if (inn.isEmpty() || inn == QLatin1String("null")) {
        return {};
    }
    return key;
}

void ReadTableCompanies(const QString& path, ExportedInns& exported,
                        const std::function<bool()>& stopRequested) {
    static const std::string kCardHeader = "Карточка компании";
    TabTextReader reader(path, kRowBounds, stopRequested);
    if (!reader.Next()) {
        return;
    }
    size_t column = 0;
    while (column < reader.fieldCount() && reader.field(column) != kCardHeader) {
        ++column;
    }
    if (column == reader.fieldCount()) {
        return;  // not a result table
    }
    while (reader.Next()) {
        if (reader.lineTooLong()) {
            ++exported.longLines;
            continue;
        }
        if (!reader.lineEnded() || column >= reader.fieldCount()) {
            continue;
        }
        const QString key = ExportedCompanyKey(QString::fromStdString(reader.field(column)));
        if (!key.isEmpty()) {
            exported.companies.insert(key);
        }
    }
}

ExportedInns ReadExportedInns(const QString& folder, const ExportedReading& reading) {
    ExportedInns exported;
    const QStringList names = QDir(folder).entryList({QStringLiteral("data*.tab")},
                                                     QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : names) {
        try {
            ReadTableCompanies(folder + name, exported, reading.stopRequested);
            ++exported.tables;
        } catch (const Error& e) {
            reading.log(QStringLiteral(": ") + ErrorText(e));
        }
        if (reading.stopRequested && reading.stopRequested()) {
            throw RunStopped{};
        }
    }
    return exported;
}

}  // namespace orgvizor
