#include "harvest/passed_over.h"

#include "harvest/exported_inns.h"

namespace orgvizor {

void CompaniesPassedOver::SkipNumbers(const QStringList& lines) {
    for (const QString& line : lines) {
        skipNumbers_.insert(line.toCaseFolded());
    }
}

QString CompaniesPassedOver::Why(const SearchRow& company, const QString& cardLink) const {
    if (taken_.Contains(company.id)) {
        return QStringLiteral(": повтор компании ") + company.name +
               QStringLiteral(", уже выгружена");
    }
    if (skipNumbers_.contains(company.inn.toCaseFolded())) {
        return QStringLiteral(": ИНН ") + company.inn +
               QStringLiteral(" найден в файле skip.txt, не выгружаем");
    }
    // An earlier table's company is the same establishment (a branch has a KPP of its own).
    const QString earlierKey = ExportedCompanyKey(cardLink);
    if (!earlierKey.isEmpty() && earlierTables_.contains(earlierKey)) {
        return QStringLiteral(": ИНН ") + company.inn +
               QStringLiteral(" выгружен ранее, не выгружаем");
    }
    return {};
}

}  // namespace orgvizor
