#pragma once

#include <QString>

#include "directory_client/fleet_categories.h"
#include "directory_client/service_answer.h"

namespace orgvizor {

enum class CourtSide { Plaintiff, Defendant };

QString CourtCasesRequestBody(const QString& companyId, CourtSide side);
QString FleetRequestBody(const QString& companyId, const QString& sppKey);

// Decoders: false when the answer is not JSON or has no "result"; Error on a malformed answer.
bool DecodeCourtCases(const ServiceAnswer& answer, QString& column);
// The fleet's counts keep what earlier attempts set (the categories an answer lists are set).
bool DecodeFleet(const ServiceAnswer& answer, FleetCountsView counts);

// The fleet size from the card as a whole number; 0 when it is not one.
int FleetSizeNumber(const QString& text);

}  // namespace orgvizor
