#pragma once

// The optional records of a company, one descriptor each, in the order a run reads them. To add
// one: its request body and decoder in directory_client, its method in service_call.cpp, its
// column(s) in company_row.h, its settings key in stored_settings.h with its window control,
// and a descriptor here (docs/HACKING.md has the whole checklist).

#include <QString>
#include <span>
#include <vector>

#include "common/stored_settings.h"
#include "directory_client/card_values.h"
#include "directory_client/service_call.h"
#include "harvest/company_row.h"

namespace orgvizor {

// What the requests of the optional records name a company by.
struct CompanyKeys {
    QString id;      // the service's company identifier
    QString name;    // for the log
    QString sppKey;  // from the card, for the fleet
};

struct OptionalRecord {
    // The option that switches the record on (its settings key and window control follow from
    // the settings table).
    bool StoredSettings::*on;
    const ServiceMethod* method;
    QString (*body)(const CompanyKeys& company);
    // The log line of the request: before + the company's name + after.
    const char* logBefore;
    const char* logAfter;
    // The columns it fills, from `column` on.
    Column column;
    size_t columnCount;
    // Fills the columns from an answer; returns and throws as the record decoders do.
    bool (*decode)(const ServiceAnswer& answer, std::span<QString> columns);
    // The card already says there is nothing to read: no request, the columns stay empty.
    bool (*cardSaysNone)(const CardValues& card) = nullptr;
    // Switched off, the record writes kExportOff into its columns (or leaves them empty when
    // they are not part of the table then, as the fleet's are not).
    bool marksColumnsWhenOff = false;
};

const std::vector<OptionalRecord>& OptionalRecords();

}  // namespace orgvizor
