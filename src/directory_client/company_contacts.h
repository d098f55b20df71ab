#pragma once

#include <QString>

#include "directory_client/service_call.h"

namespace orgvizor {

// The contact columns of a row; they only grow while the contacts are read.
struct ContactValues {
    QString phones;  // Телефон
    QString sites;   // Сайт
    QString emails;  // Email
};

QString ContactsRequestBody(const QString& companyId);

// Adds a value to a comma-separated column unless the column's text already contains it.
void AddContactValue(QString& column, const QString& value);

// Decodes a contacts answer into `contacts`. Returns false when the answer is not JSON or has
// no "result". Throws Error on a malformed answer.
bool DecodeContacts(const ServiceAnswer& answer, ContactValues& contacts);

void ReadCompanyContacts(ServiceCaller& caller, const QString& companyId,
                         const QString& companyName, ContactValues& contacts);

// The site to crawl: the sites column up to its first comma.
QString FirstSite(const QString& sites);

}  // namespace orgvizor
