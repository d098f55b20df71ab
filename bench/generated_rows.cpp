/*
 * Builds one made-up company row from a random generator and a row number. The caller owns the
 * generator, and every random value advances its state, so a row depends on the seed and on all
 * draws made before it. Adding, dropping or moving a draw therefore changes the values that
 * follow, in this row and in later ones. The row number goes into the name, the site and mail
 * domain and the connection flag, which need no draw.
 */
#include "generated_rows.h"

#include <QString>
#include <vector>

namespace orgvizor {
namespace {

// The list must not be empty: the bounds are inclusive, and size() - 1 would wrap round to a huge
// index for an empty one.
QString Pick(std::mt19937& random, const std::vector<QString>& choices) {
    return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
}

// The result is text, so leading zeros stay and the length is exactly the count asked for; a count
// of 0 gives an empty string.
QString Digits(std::mt19937& random, int count) {
    QString digits;
    for (int i = 0; i < count; ++i) {
        digits += QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(random));
    }
    return digits;
}

}  // namespace

// A company line as a run with every option on would write it.
CompanyRow GeneratedRow(std::mt19937& random, int k) {
    const std::vector<QString> regions{"Москва", "Санкт-Петербург", "Новосибирская область",
                                       "Республика Татарстан", "Краснодарский край"};
    const std::vector<QString> forms{"Общество с ограниченной ответственностью",
                                     "Акционерное общество", "Индивидуальный предприниматель"};
    const std::vector<QString> streets{"ул. Ленина", "пр-т Мира", "Тверская ул.",
                                       "наб. реки Фонтанки", "ш. Энтузиастов"};
    const std::vector<QString> activities{
        "Деятельность частных охранных служб (80.10)",
        "Деятельность по общей уборке зданий (81.21)",
        "Торговля оптовая неспециализированная (46.90)",
        "Разработка компьютерного программного обеспечения (62.01)"};
    // Drawn once and kept, because the card link and the INN column must carry the same number. It
    // does not depend on k, so two rows could share one by chance.
    const QString inn = Digits(random, 10);
    CompanyRow row;
    row[kCardLink] = "https://sbis.ru/contragents/" + inn + "/" + Digits(random, 9);
    row[kRegionRequested] = Pick(random, regions);
    // Copied, not drawn again, so that both region columns agree.
    row[kRegionFromSite] = row[kRegionRequested];
    row[kCategoryRequested] = "Охрана";
    row[kCategoryFromSite] = "Охранные услуги";
    row[kLegalForm] = Pick(random, forms);
    row[kName] = QStringLiteral("ООО \"Компания №%1\"").arg(k);
    // The decimal digit starts at 1, so the fraction is never zero: draws of 1520 and 5 give
    // "1520,5".
    row[kRevenue] = QString::number(std::uniform_int_distribution<int>(0, 99999999)(random)) + "," +
                    QString::number(std::uniform_int_distribution<int>(1, 9)(random));
    row[kStaff] = QString::number(std::uniform_int_distribution<int>(1, 5000)(random));
    // The two-string arg fills %1 and %2 in one step; the later calls then fill the lowest marker
    // left, first %3 and then %4.
    row[kAddress] = QStringLiteral("%1, г. Москва, %2, д. %3, офис %4")
                        .arg(Digits(random, 6), Pick(random, streets))
                        .arg(std::uniform_int_distribution<int>(1, 200)(random))
                        .arg(std::uniform_int_distribution<int>(1, 900)(random));
    row[kPhone] = "+7 (495) " + Digits(random, 3) + "-" + Digits(random, 2) + "-" +
                  Digits(random, 2) + ", +7 (916) " + Digits(random, 7);
    row[kSite] = "company" + QString::number(k) + ".ru";
    row[kEmail] = "info@company" + QString::number(k) + ".ru";
    row[kSiteEmails] = "sales@company" + QString::number(k) + ".ru";
    row[kInn] = inn;
    row[kActivity] = Pick(random, activities);
    row[kExtraActivities] = "46.90, 62.01, 62.02, 63.11";
    // The ranges start at 10, so each part has two digits without padding, and day 28 exists in
    // every month: 14, 11 and 19 give "14.11.2019".
    row[kRegistrationDate] = QStringLiteral("%1.%2.20%3")
                                 .arg(std::uniform_int_distribution<int>(10, 28)(random))
                                 .arg(std::uniform_int_distribution<int>(10, 12)(random))
                                 .arg(std::uniform_int_distribution<int>(10, 23)(random));
    row[kTaxRegime] = "Упрощенная система налогообложения";
    row[kHeadPosition] = "Генеральный директор";
    row[kHeadInn] = Digits(random, 12);
    row[kHeadSurname] = "Иванов";
    row[kHeadName] = "Пётр";
    row[kHeadPatronymic] = "Сергеевич";
    row[kState] = "Действующая";
    row[kLicences] = "Лицензия на частную охранную деятельность № " + Digits(random, 5);
    row[kSro] = kExportOff;
    row[kDefendantCount] = QString::number(std::uniform_int_distribution<int>(0, 40)(random));
    row[kDefendantCases] = "А40-" + Digits(random, 6) + "/2023";
    row[kPlaintiffCount] = QString::number(std::uniform_int_distribution<int>(0, 40)(random));
    row[kPlaintiffCases] = "А40-" + Digits(random, 6) + "/2022";
    // Rows 0, 3, 6 and so on get "Нет", the others "Да".
    row[kConnected] = k % 3 == 0 ? "Нет" : "Да";
    for (const Column fleet : {kCars, kLorries, kCommercialVehicles, kBuses, kSpecialMachinery}) {
        row[fleet] = QString::number(std::uniform_int_distribution<int>(0, 30)(random));
    }
    return row;
}

}  // namespace orgvizor
