#pragma once

// The companies a run passes over: those it has taken already (a search meets a company again
// under another key or region), those whose taxpayer numbers skip.txt lists, and, when asked,
// those of earlier tables.

#include <QSet>
#include <QString>
#include <QStringList>

#include "directory_client/company_search.h"
#include "harvest/company_ids.h"

namespace orgvizor {

class CompaniesPassedOver {
  public:
    // The lines of skip.txt, each a taxpayer number; case does not count.
    void SkipNumbers(const QStringList& lines);
    // ExportedCompanyKey of each row of the earlier tables.
    void SkipEarlierTables(QSet<QString> companies) { earlierTables_ = std::move(companies); }
    // The company, by its directory id, is taken: met again, it is passed over.
    void Taken(const QString& id) { taken_.Insert(id); }

    // Why the company, whose card link is `cardLink`, is passed over, as the log says it; empty
    // when it is not.
    QString Why(const SearchRow& company, const QString& cardLink) const;

  private:
    CompanyIds taken_;
    QSet<QString> skipNumbers_;  // case-folded
    QSet<QString> earlierTables_;
};

}  // namespace orgvizor
