#pragma once

#include <QString>

#include "directory_client/record.h"
#include "directory_client/service_answer.h"

namespace orgvizor {

// The optional records of a company that are lists: additional activity codes, licences, SRO
// memberships and court cases (court_cases_fleet.h). Each reads one page and fills one column;
// every attempt starts its column from empty.

QString ExtraActivitiesRequestBody(const QString& companyId);
QString LicencesRequestBody(const QString& companyId);
QString SroRequestBody(const QString& companyId);

// Decoders: false when the answer is not JSON or has no "result" (the column is left as it
// was); Error on a malformed answer, with the column holding what was appended before it.
bool DecodeExtraActivities(const ServiceAnswer& answer, QString& column);
bool DecodeLicences(const ServiceAnswer& answer, QString& column);
bool DecodeSroMemberships(const ServiceAnswer& answer, QString& column);

// One row of a list record as an item of its column; an empty item adds nothing.
using RowItem = QString (*)(const FieldIndex& index, JsonValue row);

// What every list record shares: the column emptied, then the item of each row appended, with
// the separator between items. Returns and throws as the decoders above.
bool DecodeItemList(const ServiceAnswer& answer, QChar separator, RowItem item, QString& column);

// Appends an item, with the separator when the column already holds something.
void AppendItem(QString& column, const QString& item, QChar separator);

}  // namespace orgvizor
