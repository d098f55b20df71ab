/*
 * Collects the keys of the companies found in a folder's data*.tab files. ReadExportedInns goes
 * through the files, and ReadTableCompanies finds the columns by their header and turns each
 * complete row into a key. The key comes from the card link alone when that names a number, and
 * otherwise from the link, name and address together. All tables add to one set, so a company in
 * several of them is held once.
 */
#include "harvest/exported_inns.h"

#include <QDir>

#include "common/error.h"
#include "common/run_end.h"
#include "harvest/company_row.h"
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
    // Only the first part is tested, but the whole rest of the link is the key:
    // ".../contragents/7700000001/770001001" gives "7700000001/770001001", while
    // ".../contragents/null/770001001" gives an empty key.
    const QString inn = key.section(QLatin1Char('/'), 0, 0);
    if (inn.isEmpty() || inn == QLatin1String("null")) {
        return {};
    }
    return key;
}

QString UnnumberedCompanyKey(const QString& cardLink, const QString& name, const QString& address) {
    const qsizetype at = cardLink.indexOf(kCardPath);
    if (at < 0 || !ExportedCompanyKey(cardLink).isEmpty()) {
        return {};
    }
    // No key of a number holds a tab: the two kinds never meet.
    return cardLink.mid(at + kCardPath.size()) + QLatin1Char('\t') + name + QLatin1Char('\t') +
           address;
}

void ReadTableCompanies(const QString& path, ExportedInns& exported,
                        const std::function<bool()>& stopRequested) {
    TabTextReader reader(path, kRowBounds, stopRequested);
    if (!reader.Next()) {
        return;
    }
    const auto columnOf = [&reader](Column wanted) {
        const std::string header = ColumnNames()[static_cast<size_t>(wanted)].toStdString();
        size_t column = 0;
        while (column < reader.fieldCount() && reader.field(column) != header) {
            ++column;
        }
        // A header that is not found gives the field count, one past the last column, which the
        // callers test for.
        return column;
    };
    const size_t column = columnOf(kCardLink);
    if (column == reader.fieldCount()) {
        return;  // not a result table
    }
    const size_t nameColumn = columnOf(kName);
    const size_t addressColumn = columnOf(kAddress);
    // A table without a name or address column, or a row too short to reach it, gives an empty
    // part and still gets a key.
    const auto text = [&reader](size_t at) {
        return at < reader.fieldCount() ? QString::fromStdString(reader.field(at)) : QString();
    };
    while (reader.Next()) {
        if (reader.lineTooLong()) {
            ++exported.longLines;
            continue;
        }
        if (!reader.lineEnded() || column >= reader.fieldCount()) {
            continue;
        }
        const QString cardLink = QString::fromStdString(reader.field(column));
        QString key = ExportedCompanyKey(cardLink);
        if (key.isEmpty()) {
            key = UnnumberedCompanyKey(cardLink, text(nameColumn), text(addressColumn));
        }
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
            // Companies read before the error stay in the set, though the table is not counted.
            reading.log(QStringLiteral(": ") + ErrorText(e));
        }
        // Checked after each table, failed ones and the last included, so a stop seen here ends in
        // RunStopped and not in a returned set.
        if (reading.stopRequested && reading.stopRequested()) {
            throw RunStopped{};
        }
    }
    return exported;
}

}  // namespace orgvizor
