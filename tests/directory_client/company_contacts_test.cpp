/*
 * Checks how the contact groups of an answer are gathered into comma-separated phone, e-mail and
 * site columns, when DecodeContacts throws or returns false, and how AddContactValue skips
 * repeats.
 */
#include "directory_client/company_contacts.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace orgvizor {
namespace {

QString Answer(const QString& groups) {
    return QStringLiteral(R"({"jsonrpc":"2.0","result":{"d":[%1]},"id":1})").arg(groups);
}

const char kS[] = R"("s":[{"n":"Name"},{"n":"Phones"},{"n":"Emails"},{"n":"Sites"}])";

TEST(CompanyContacts, CollectsFirstValuesWithoutRepeats) {
    // A cell may be an array, a string holding a JSON array, null or empty, and only its first
    // value is taken, so "x.ru" is dropped. The "Склад" group has no "s" list, yet its row is read
    // in the same column order.
    const QString groups =
        QStringLiteral(
            R"(["Офис",{"d":[["a",["+7 495 123-45-67","+7 495 000"],null,"[\"site.ru\"]"],)"
            R"(["b",["123-45-67"],"[\"info@site.ru\"]",null]],%1}],)"
            R"(["Склад",{"d":[["c","[\"+7 812 555-00-00\"]","","[\"shop.site.ru\",\"x.ru\"]"]]}],)"
            R"(["Пустая"],["Без строк",{"d":[]}])")
            .arg(QString::fromUtf8(kS));
    ContactValues contacts;
    ASSERT_TRUE(DecodeContacts(Answer(groups), contacts));
    EXPECT_EQ(contacts.phones, "+7 495 123-45-67,+7 812 555-00-00");  // a part is not added
    EXPECT_EQ(contacts.emails, "info@site.ru");
    // "shop.site.ru" is added although it contains "site.ru": only a new value lying inside the
    // column is skipped.
    EXPECT_EQ(contacts.sites, "site.ru,shop.site.ru");
    EXPECT_EQ(FirstSite(contacts.sites), "site.ru");
}

TEST(CompanyContacts, MalformedAnswersFailTheAttempt) {
    // The rows hold a string that is not JSON, too few cells, and JSON that is not an array.
    for (const char* row :
         {R"(["a",["1"],"not json",null])", R"(["a",["1"]])", R"(["a",["1"],"{}",null])"}) {
        ContactValues contacts;
        const QString groups = QStringLiteral(R"(["g",{"d":[%1],%2}])")
                                   .arg(QString::fromUtf8(row), QString::fromUtf8(kS));
        EXPECT_THROW(DecodeContacts(Answer(groups), contacts), std::exception) << row;
    }
    // Filled beforehand so that a write during the failed decoding would show.
    ContactValues untouched{"1", "2", "3"};
    EXPECT_FALSE(DecodeContacts(QStringLiteral("oops"), untouched));
    EXPECT_EQ(untouched.phones, "1");
}

TEST(CompanyContacts, AddingToAColumn) {
    QString column;
    AddContactValue(column, "");
    EXPECT_EQ(column, "");
    AddContactValue(column, "a@b.ru");
    AddContactValue(column, "b.ru");  // a substring of what is there
    AddContactValue(column, "c@d.ru");
    AddContactValue(column, "A@B.RU");  // the test is case-sensitive
    EXPECT_EQ(column, "a@b.ru,c@d.ru,A@B.RU");
}

}  // namespace
}  // namespace orgvizor
