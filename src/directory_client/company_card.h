#pragma once

#include <QLocale>
#include <QString>

#include "common/run_end.h"
#include "directory_client/card_values.h"
#include "directory_client/service_call.h"

namespace orgvizor {

QString CardRequestBody(const QString& companyId);

// Decodes a card answer into `card`, field by field, so that a failing attempt leaves what it
// had read. Returns false when the answer is not JSON or has no "result". Throws
// CardAccessMissing when the card has no state field, Error on a malformed answer.
bool DecodeCard(const ServiceAnswer& answer, CardValues& card, QChar decimalSeparator);

// The tax regime's name for its code; other codes unchanged.
QString TaxRegimeName(const QString& code);

// Reads the company's card through the service; logs the access messages and throws
// CardAccessMissing when the card lacks the state field.
void ReadCompanyCard(ServiceCaller& caller, const QString& companyId, const QString& companyName,
                     CardValues& card, QChar decimalSeparator);

}  // namespace orgvizor
