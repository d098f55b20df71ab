#include "harvest/passed_over.h"

#include "harvest/exported_inns.h"
#include "harvest/result_table.h"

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
    // Without a number, the card link is every such company's: its name and address tell it.
    const QString unnumberedKey =
        UnnumberedCompanyKey(cardLink, TableText(company.name), TableText(company.address));
    if (!unnumberedKey.isEmpty() && earlierTables_.contains(unnumberedKey)) {
        return QStringLiteral(": Компания ") + company.name +
               QStringLiteral(" без ИНН выгружена ранее (совпали карточка ") + cardLink +
               QStringLiteral(", название и адрес), не выгружаем");
    }
    return {};
}

}  // namespace orgvizor
