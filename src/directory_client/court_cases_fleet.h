#pragma once

#include <QString>
#include <array>

#include "directory_client/service_call.h"

namespace orgvizor {

enum class CourtSide { Plaintiff, Defendant };

QString CourtCasesRequestBody(const QString& companyId, CourtSide side);
QString FleetRequestBody(const QString& companyId, const QString& sppKey);

// The fleet columns, in table order: cars, lorries, light commercial, buses, special machinery.
using FleetCounts = std::array<QString, 5>;

// Decoders: false when the answer is not JSON or has no "result"; Error on a malformed answer.
bool DecodeCourtCases(const QString& answer, QString& column);
bool DecodeFleet(const QString& answer, FleetCounts& counts);

// The fleet size from the card as a whole number; 0 when it is not one.
int FleetSizeNumber(const QString& text);

void ReadCourtCases(ServiceCaller& caller, const QString& companyId, const QString& companyName,
                    CourtSide side, QString& column);
void ReadFleet(ServiceCaller& caller, const QString& companyId, const QString& companyName,
               const QString& sppKey, FleetCounts& counts);

}  // namespace orgvizor
