#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstddef>

#include "directory_client/card_values.h"
#include "directory_client/fleet_categories.h"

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

// How the workbook holds a column's cells.
enum class CellKind { Text, Number };

// A column of the table: its header text, its cells in the workbook, and the card's value it is
// copied from, if any.
struct ColumnSpec {
    Column column;
    const char* header;
    CellKind cell = CellKind::Text;
    QString CardValues::*fromCard = nullptr;
};

inline constexpr CellKind kNumber = CellKind::Number;
inline constexpr CellKind kText = CellKind::Text;

// Every column in table order. The fleet's columns come last, headed by the vehicle categories
// as the service names them.
inline constexpr auto kColumns = std::to_array<ColumnSpec>({
    {kCardLink, "Карточка компании"},
    {kRegionRequested, "Регион запрошенный"},
    {kRegionFromSite, "Регион с сайта"},
    {kCategoryRequested, "Категория запрошенная"},
    {kCategoryFromSite, "Категория с сайта"},
    {kLegalForm, "Правовая форма", kText, &CardValues::legalForm},
    {kName, "Название"},
    {kRevenue, "Выручка", kNumber, &CardValues::revenue},
    {kStaff, "Сотрудников", kNumber, &CardValues::staff},
    {kAddress, "Адрес"},
    {kPhone, "Телефон"},
    {kFax, "Факс"},
    {kSite, "Сайт"},
    {kEmail, "Email"},
    {kSiteEmails, "Email с сайта"},
    {kInn, "ИНН"},
    {kActivity, "Вид деятельности", kText, &CardValues::activity},
    {kExtraActivities, "Доп. ОКВЭДы"},
    {kRegistrationDate, "Дата регистрации", kText, &CardValues::registrationDate},
    {kTaxRegime, "Форма налогообложения", kText, &CardValues::taxRegime},
    {kHeadPosition, "Должность", kText, &CardValues::headPosition},
    {kHeadInn, "ИНН директора", kText, &CardValues::headInn},
    {kHeadSurname, "Фамилия", kText, &CardValues::headSurname},
    {kHeadName, "Имя", kText, &CardValues::headName},
    {kHeadPatronymic, "Отчество", kText, &CardValues::headPatronymic},
    {kState, "Статус", kText, &CardValues::state},
    {kLicences, "Лицензии"},
    {kSro, "СРО"},
    {kDefendantCount, "Ответчик, количество", kNumber, &CardValues::defendantCount},
    {kDefendantCases, "Ответчик, дела"},
    {kPlaintiffCount, "Истец, количество", kNumber, &CardValues::plaintiffCount},
    {kPlaintiffCases, "Истец, дела"},
    {kConnected, "Подключён", kText, &CardValues::connected},
    {kCars, kFleetCategories[0], kNumber},
    {kLorries, kFleetCategories[1], kNumber},
    {kCommercialVehicles, kFleetCategories[2], kNumber},
    {kBuses, kFleetCategories[3], kNumber},
    {kSpecialMachinery, kFleetCategories[4], kNumber},
});

// The table without the fleet, and with it.
inline constexpr int kBaseColumnCount = kCars;
inline constexpr int kFleetColumnCount = int(kColumns.size());

constexpr bool ColumnsInEnumOrder() {
    for (size_t i = 0; i < kColumns.size(); ++i) {
        if (kColumns[i].column != Column(i)) {
            return false;
        }
    }
    return true;
}
static_assert(ColumnsInEnumOrder(), "kColumns lists every column once, in the enum's order");
static_assert(kFleetColumnCount - kBaseColumnCount == int(kFleetCategoryCount),
              "one fleet column per vehicle category");
static_assert(kBaseColumnCount == 33 && kFleetColumnCount == 38,
              "the table's widths are part of its format");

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

// The columns whose cells the workbook holds as numbers, in table order.
QList<int> NumberColumns();

// The card's values copied into their columns.
void CopyCardToRow(const CardValues& card, CompanyRow& row);

}  // namespace orgvizor
