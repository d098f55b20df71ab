#pragma once

#include <QString>
#include <array>

namespace orgvizor {

// The columns of the result table, numbered from 0 here (the first column is column 1 to users).
enum Column : int {
    kCardLink,
    kRegionRequested,
    kRegionFromSite,
    kCategoryRequested,
    kCategoryFromSite,
    kLegalForm,
    kName,
    kRevenue,
    kStaff,
    kAddress,
    kPhone,
    kFax,
    kSite,
    kEmail,
    kSiteEmails,
    kInn,
    kActivity,
    kExtraActivities,
    kRegistrationDate,
    kTaxRegime,
    kHeadPosition,
    kHeadInn,
    kHeadSurname,
    kHeadName,
    kHeadPatronymic,
    kState,
    kLicences,
    kSro,
    kDefendantCount,
    kDefendantCases,
    kPlaintiffCount,
    kPlaintiffCases,
    kConnected,
    kCars,
    kLorries,
    kCommercialVehicles,
    kBuses,
    kSpecialMachinery,
};

inline constexpr int kBaseColumnCount = 33;
inline constexpr int kFleetColumnCount = 38;

// The value that marks a step switched off for the run.
inline const QString kExportOff = QStringLiteral("Выгрузка отключена");

// The values of one company's line.
struct CompanyRow {
    std::array<QString, kFleetColumnCount> values;

    QString& operator[](Column column) { return values[static_cast<size_t>(column)]; }
    const QString& operator[](Column column) const { return values[static_cast<size_t>(column)]; }
    void Clear() { values.fill(QString()); }
};

// The column names of the header, in order.
const std::array<QString, kFleetColumnCount>& ColumnNames();

}  // namespace orgvizor
