#pragma once

#include <QString>

#include "directory_client/service_call.h"

namespace orgvizor {

// The optional records of a company: additional activity codes, licences and SRO memberships.
// Each reads one page and fills one column; every attempt starts its column from empty.

QString ExtraActivitiesRequestBody(const QString& companyId);
QString LicencesRequestBody(const QString& companyId);
QString SroRequestBody(const QString& companyId);

// Decoders: false when the answer is not JSON or has no "result" (the column is left as it
// was); Error on a malformed answer, with the column holding what was appended before it.
bool DecodeExtraActivities(const QString& answer, QString& column);
bool DecodeLicences(const QString& answer, QString& column);
bool DecodeSroMemberships(const QString& answer, QString& column);

void ReadExtraActivities(ServiceCaller& caller, const QString& companyId,
                         const QString& companyName, QString& column);
void ReadLicences(ServiceCaller& caller, const QString& companyId, const QString& companyName,
                  QString& column);
void ReadSroMemberships(ServiceCaller& caller, const QString& companyId, const QString& companyName,
                        QString& column);

// Appends an item, with the separator when the column already holds something.
void AppendItem(QString& column, const QString& item, QChar separator);

}  // namespace orgvizor
