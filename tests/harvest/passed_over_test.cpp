#include "harvest/passed_over.h"

#include <gtest/gtest.h>

namespace orgvizor {
namespace {

SearchRow Company(const char* id, const char* inn, const char* address = "") {
    SearchRow row;
    row.address = QString::fromUtf8(address);
    row.id = QString::fromUtf8(id);
    row.name = QStringLiteral("ООО ") + row.id;
    row.inn = QString::fromUtf8(inn);
    return row;
}

// A company taken already, one whose number skip.txt lists (in any case) and one of an earlier
// table (the same establishment: number and KPP) are passed over, each with its line; the first
// reason that holds is the one told.
TEST(CompaniesPassedOver, TakenSkippedAndEarlierCompaniesArePassedOverWithTheirReason) {
    CompaniesPassedOver passedOver;
    passedOver.SkipNumbers({"7701000002", "77010000AB"});
    passedOver.SkipEarlierTables(
        {"7701000003/770001003", "7701000004", "null\tООО 109\tул. Первая"});
    passedOver.Taken("101");
    const QString site = QStringLiteral("https://sbis.example/contragents/");
    const struct {
        SearchRow company;
        QString cardLink;
        QString why;
    } cases[] = {
        {Company("101", "7701000009"), site + "7701000009",
         ": повтор компании ООО 101, уже выгружена"},
        {Company("101", "7701000002"), site + "7701000002",
         ": повтор компании ООО 101, уже выгружена"},
        {Company("102", "7701000002"), site + "7701000002/770001002",
         ": ИНН 7701000002 найден в файле skip.txt, не выгружаем"},
        {Company("103", "77010000ab"), site + "77010000ab",
         ": ИНН 77010000ab найден в файле skip.txt, не выгружаем"},
        {Company("104", "7701000003"), site + "7701000003/770001003",
         ": ИНН 7701000003 выгружен ранее, не выгружаем"},
        {Company("105", "7701000004"), site + "7701000004",
         ": ИНН 7701000004 выгружен ранее, не выгружаем"},
        // Another establishment of an earlier table's company, and companies met for the first
        // time, are taken.
        {Company("106", "7701000003"), site + "7701000003/770001099", ""},
        {Company("107", "7701000004"), site + "7701000004/770001004", ""},
        {Company("1010", "7701000010"), site + "7701000010", ""},
        {Company("108", ""), site, ""},
        // Without a number: the card link, the name and the address of an earlier table's row.
        {Company("109", "null", "ул. Первая"), site + "null",
         ": Компания ООО 109 без ИНН выгружена ранее (совпали карточка "
         "https://sbis.example/contragents/null, название и адрес), не выгружаем"},
        {Company("110", "null", "ул. Первая"), site + "null", ""},  // another name
        {Company("109", "null", "ул. Вторая"), site + "null", ""},  // another address
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passedOver.Why(c.company, c.cardLink), c.why) << c.company.id.toStdString();
    }
    passedOver.Taken("1010");
    EXPECT_EQ(passedOver.Why(Company("1010", "7701000010"), site + "7701000010"),
              ": повтор компании ООО 1010, уже выгружена");
}

}  // namespace
}  // namespace orgvizor
