// Request bodies, byte for byte as tools/standin/request_bodies.txt writes them (by hand, from
// the service's documented forms rather than from the builders), and the method headers.

#include <gtest/gtest.h>

#include "directory_client/company_card.h"
#include "directory_client/company_contacts.h"
#include "directory_client/company_search.h"
#include "directory_client/session.h"
#include "expected_body.h"

namespace orgvizor {
namespace {

// The values handed to ExpectedBody are JSON pieces with their own quotes, which keeps strings,
// numbers and null distinct in the comparison. The password holds a quote and a backslash because
// both need escaping: p"a\ss must come out as p\"a\\ss.
TEST(RequestBodies, SignIn) {
    ServiceHosts hosts{"online.sbis.ru", "online.sbis.ru", "sbis.ru", {}};
    const QString expected =
        ExpectedBody("authenticate",
                     {{"login", R"("user")"},
                      {"password", R"("p\"a\\ss")"},
                      {"fullUrl", R"("https://online.sbis.ru/auth-online/?ret=online.sbis.ru/")"}});
    EXPECT_EQ(SignInBody({"user", R"(p"a\ss)"}, hosts), expected);
}

// A filter that is off keeps its place in this body, with its bounds written as null. The activity
// search below drops the fields for the same fragments.
TEST(RequestBodies, CategorySearchWithBothFiltersOff) {
    const FilterFragments off = BuildFilterFragments({});
    const QString expected = ExpectedBody("listCompany", {{"category", R"("120")"},
                                                          {"region", R"("77")"},
                                                          {"dateFrom", "null"},
                                                          {"dateTo", "null"},
                                                          {"revenueFrom", "null"},
                                                          {"revenueTo", "null"},
                                                          {"page", "0"}});
    EXPECT_EQ(CategorySearchBody(off, "120", "77", 0), expected);
}

// Each bound becomes a finished JSON piece that the body takes in unchanged: a date brings its own
// quotes, an amount is a bare number, and a missing bound is the word null.
TEST(RequestBodies, FiltersBecomeJsonPieces) {
    SearchFilters filters;
    filters.filterDates = true;
    // This is a valid QDate, so a check with isValid() alone would let it through; the builder has
    // to give null for it even while the date filter is on.
    filters.dateFrom = QDate(1899, 12, 30);  // the pickers' empty state
    filters.dateTo = QDate(2020, 3, 1);
    filters.filterMoney = true;
    filters.moneyMin = 1;
    filters.moneyMax = 10;
    const FilterFragments f = BuildFilterFragments(filters);
    EXPECT_EQ(f.dateFrom, "null");
    EXPECT_EQ(f.dateTo, "\"2020-03-01\"");
    EXPECT_EQ(f.revenueMin, "1");
    EXPECT_EQ(f.revenueMax, "10");
    // Only the stretch with the two ranges is compared. It shows that the pieces go in without a
    // second pair of quotes, and that the lower bound lands in startValue and the upper in
    // endValue.
    EXPECT_TRUE(
        CategorySearchBody(f, "1", "2", 3)
            .contains(
                R"({"name":"RegistrationDate","value":{"startValue":null,"endValue":"2020-03-01"}}]},{"name":"AND","value":[{"name":"Revenue","value":{"startValue":1,"endValue":10}})"));
}

// Here the switches decide which fields exist: with dates on, a start left unset is still sent as
// null, while revenue, whose switch is off, is missing altogether. The code 01.11 goes out with a
// minus before it, as "-01.11".
TEST(RequestBodies, OkvedSearchWithDateFilterOnly) {
    SearchFilters filters;
    filters.filterDates = true;
    filters.dateTo = QDate(2020, 3, 1);
    const QString expected = ExpectedBody("activitySearch", {{"category", R"("-01.11")"},
                                                             {"region", R"("77")"},
                                                             {"dateFrom", "null"},
                                                             {"dateTo", R"("2020-03-01")"},
                                                             {"page", "2"}});
    EXPECT_EQ(OkvedSearchBody(BuildFilterFragments(filters), "01.11", "77", 2), expected);
    // Both filters off: the optional fields are absent, seven fields remain.
    const QString off = OkvedSearchBody(BuildFilterFragments({}), "01.11", "77", 0);
    EXPECT_FALSE(off.contains("RegistrationDate"));
    EXPECT_FALSE(off.contains("Revenue"));
    EXPECT_EQ(off,
              ExpectedBody("activitySearch",
                           {{"category", R"("-01.11")"}, {"region", R"("77")"}, {"page", "0"}}));
}

TEST(RequestBodies, TaxpayerNumberSearch) {
    EXPECT_EQ(InnSearchBody("7721247656"),
              ExpectedBody("taxpayerSearch", {{"taxpayerNumber", R"("7721247656")"}}));
    EXPECT_TRUE(InnSearchBody(R"(77"1)").contains(R"(["77\"1",)"));  // escaped, never raw
}

TEST(RequestBodies, CardAndContacts) {
    // The same id takes opposite signs: 123 gives -123 in the card request and 123 in the contacts
    // request, both as numbers without quotes.
    EXPECT_EQ(CardRequestBody("123"), ExpectedBody("cardRead", {{"negatedCompanyId", "-123"}}));
    EXPECT_EQ(ContactsRequestBody("123"), ExpectedBody("contacts", {{"companyId", "123"}}));
}

TEST(MethodHeaders, ValuesAndOrder) {
    struct Case {
        const ServiceMethod& method;
        const char* requestedWith;
        const char* original;
        const char* called;
    };
    // The space after the colon in the first header is part of the expectation: two of these
    // methods have it and three do not.
    const Case cases[] = {
        {methods::kAuthenticate, "x-requested-with:XMLHttpRequest",
         "U0FQLkF1dGhlbnRpY2F0ZQ==", "SAP.Authenticate"},
        {methods::kListCompany, "x-requested-with: XMLHttpRequest",
         "Q29udHJhY3Rvci5MaXN0Q29tcGFueQ==", "Contractor.ListCompany"},
        {methods::kAddresseeList, "x-requested-with: XMLHttpRequest",
         "Q29udHJhY3RvckFkZHJlc3NlZS5MaXN0", "ContractorAddressee.List"},
        {methods::kCardRead, "x-requested-with:XMLHttpRequest",
         "Q29udHJhY3RvckNhcmQuUmVhZA==", "ContractorCard.Read"},
        {methods::kContacts, "x-requested-with:XMLHttpRequest",
         "0JrQvtC90YLRgNCw0LPQtdC90YIuR2V0R3JvdXBlZFBlcnNvbmFsaXNlZENvbnRhY3Rz",
         "Kontragent.GetGroupedPersonalisedContacts"},
    };
    for (const Case& c : cases) {
        // The lists are compared whole, so a header added, dropped, moved or respaced fails the
        // case.
        const QList<QByteArray> expected = {c.requestedWith,
                                            QByteArray("x-originalmethodname: ") + c.original,
                                            QByteArray("x-calledmethod: ") + c.called,
                                            "Content-Type: application/json; charset=UTF-8"};
        EXPECT_EQ(MethodHeaders(c.method), expected) << c.called;
    }
}

}  // namespace
}  // namespace orgvizor
