// Request bodies and headers, byte for byte, written out by hand from the service's documented
// forms rather than from the builders.

#include <gtest/gtest.h>

#include "directory_client/company_card.h"
#include "directory_client/company_contacts.h"
#include "directory_client/company_search.h"
#include "directory_client/session.h"

namespace orgvizor {
namespace {

const char kNavigationS[] =
    R"("s":[{"t":"Логическое","n":"ЕстьЕще"},{"t":"Число целое","n":"РазмерСтраницы"},{"t":"Число целое","n":"Страница"}],"_type":"record","f":0})";

QString Sorting(const char* field) {
    return QStringLiteral(R"({"d":[[false,")") + QString::fromUtf8(field) +
           QStringLiteral(
               R"(",true]],"s":[{"t":"Логическое","n":"l"},{"t":"Строка","n":"n"},{"t":"Логическое","n":"o"}],"_type":"recordset","f":0})");
}

QString Navigation(int size, int page) {
    return QStringLiteral(R"({"d":[true,%1,%2],)").arg(size).arg(page) +
           QString::fromUtf8(kNavigationS);
}

TEST(RequestBodies, SignIn) {
    ServiceHosts hosts{"online.sbis.ru", "online.sbis.ru", "sbis.ru", {}};
    const QString expected = QStringLiteral(
        R"({"jsonrpc":"2.0","protocol":6,"method":"SAP.Authenticate","params":{"data":{"d":["user","p\"a\\ss",false,false,null,true,"https://online.sbis.ru/auth-online/?ret=online.sbis.ru/",false],"s":[{"t":"Строка","n":"login"},{"t":"Строка","n":"password"},{"t":"Логическое","n":"stranger"},{"t":"Логическое","n":"license_extended"},{"t":"Строка","n":"license_session_id"},{"t":"Логическое","n":"from_browser"},{"t":"Строка","n":"full_url"},{"t":"Логическое","n":"get_last_url"}],"_type":"record","f":0}},"id":1})");
    EXPECT_EQ(SignInBody({"user", R"(p"a\ss)"}, hosts), expected);
}

TEST(RequestBodies, CategorySearchWithBothFiltersOff) {
    const FilterFragments off = BuildFilterFragments({});
    const QString expected =
        QStringLiteral(
            R"({"jsonrpc":"2.0","protocol":7,"method":"Contractor.ListCompany","params":{"Фильтр":{"d":[["120"],[],"643","Надежность",{"name":"AND","value":[{"name":"AND","value":[{"name":"RegistrationDate","value":{"startValue":null,"endValue":null}}]},{"name":"AND","value":[{"name":"Revenue","value":{"startValue":null,"endValue":null}}]}]},true,["77"]],"s":[{"t":{"n":"Массив","t":"Строка"},"n":"Category"},{"t":{"n":"Массив","t":"Строка"},"n":"CategoryExcluded"},{"t":"Строка","n":"CountryCode"},{"t":"Строка","n":"NameColumn"},{"t":"JSON-объект","n":"LogicFilter"},{"t":"Логическое","n":"externalContractors"},{"t":{"n":"Массив","t":"Строка"},"n":"RegionCodes"}],"_type":"record","f":0},"Сортировка":)") +
        Sorting("Выручка") + QStringLiteral(R"(,"Навигация":)") + Navigation(40, 0) +
        QStringLiteral(R"(,"ДопПоля":[]},"id":1})");
    EXPECT_EQ(CategorySearchBody(off, "120", "77", 0), expected);
}

TEST(RequestBodies, FiltersBecomeJsonPieces) {
    SearchFilters filters;
    filters.filterDates = true;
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
    EXPECT_TRUE(
        CategorySearchBody(f, "1", "2", 3)
            .contains(
                R"({"name":"RegistrationDate","value":{"startValue":null,"endValue":"2020-03-01"}}]},{"name":"AND","value":[{"name":"Revenue","value":{"startValue":1,"endValue":10}})"));
}

TEST(RequestBodies, OkvedSearchWithDateFilterOnly) {
    SearchFilters filters;
    filters.filterDates = true;
    filters.dateTo = QDate(2020, 3, 1);
    const QString expected =
        QStringLiteral(
            R"({"jsonrpc":"2.0","protocol":7,"method":"ContractorAddressee.List","params":{"Фильтр":{"d":[["-01.11"],["77"],{"startValue":null,"endValue":"2020-03-01"},"companies","companies",{"isDialog":true,"presto":false,"keyProperty":"ИдентификаторСПП","singleSelect":true,"allowTabs":[]},true,false],"s":[{"t":{"n":"Массив","t":"Строка"},"n":"Category"},{"t":{"n":"Массив","t":"Строка"},"n":"Region"},{"t":"JSON-объект","n":"RegistrationDate"},{"t":"Строка","n":"KeyType"},{"t":"Строка","n":"currentTab"},{"t":"JSON-объект","n":"Special"},{"t":"Логическое","n":"showOnly"},{"t":"Логическое","n":"CheckOur"}],"_type":"record","f":0},"Сортировка":)") +
        Sorting("Выручка") + QStringLiteral(R"(,"Навигация":)") + Navigation(30, 2) +
        QStringLiteral(R"(,"ДопПоля":[]},"id":1})");
    EXPECT_EQ(OkvedSearchBody(BuildFilterFragments(filters), "01.11", "77", 2), expected);
    // Both filters off: the optional fields are absent, seven fields remain.
    const QString off = OkvedSearchBody(BuildFilterFragments({}), "01.11", "77", 0);
    EXPECT_FALSE(off.contains("RegistrationDate"));
    EXPECT_FALSE(off.contains("Revenue"));
}

TEST(RequestBodies, TaxpayerNumberSearch) {
    const QString expected =
        QStringLiteral(
            R"({"jsonrpc":"2.0","protocol":7,"method":"ContractorAddressee.List","params":{"Фильтр":{"d":["7721247656",{"tabTemplateOptions":{"openOnClick":true},"countryCode":null,"isTablet":false,"keyProperty":"SppUuid","idProperty":"ИдентификаторСПП","multiSelect":false,"showFolders":true,"excludedKeys":[],"recursiveSelection":true,"selectionType":"leaf","isDialog":true,"entity":"companies","openOnClick":true}],"s":[{"t":"Строка","n":"Реквизиты"},{"t":"JSON-объект","n":"config"}],"_type":"record","f":0},"Сортировка":)") +
        Sorting("Релевантность") + QStringLiteral(R"(,"Навигация":)") + Navigation(30, 0) +
        QStringLiteral(R"(,"ДопПоля":[]},"id":1})");
    EXPECT_EQ(InnSearchBody("7721247656"), expected);
    EXPECT_TRUE(InnSearchBody(R"(77"1)").contains(R"(["77\"1",)"));  // escaped, never raw
}

TEST(RequestBodies, CardAndContacts) {
    EXPECT_EQ(
        CardRequestBody("123"),
        QStringLiteral(
            R"({"jsonrpc":"2.0","protocol":6,"method":"ContractorCard.Read","params":{"ИдО":-123,"ИмяМетода":null,"ДопПоля":{"browser":true,"firstLoad":true,"page":"public"}},"id":1})"));
    EXPECT_EQ(
        ContactsRequestBody("123"),
        QStringLiteral(
            R"({"jsonrpc":"2.0","protocol":6,"method":"Контрагент.GetGroupedPersonalisedContacts","params":{"Фильтр":{"d":[6,123,false],"s":[{"t":"Число целое","n":"amount"},{"t":"Число целое","n":"contractor"},{"t":"Логическое","n":"onlyOfficial"}],"_type":"record","f":0},"Сортировка":null,"Навигация":)") +
            Navigation(1000, 0) + QStringLiteral(R"(,"ДопПоля":[]},"id":1})"));
}

TEST(MethodHeaders, ValuesAndOrder) {
    struct Case {
        const ServiceMethod& method;
        const char* requestedWith;
        const char* original;
        const char* called;
    };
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
        const QList<QByteArray> expected = {c.requestedWith,
                                            QByteArray("x-originalmethodname: ") + c.original,
                                            QByteArray("x-calledmethod: ") + c.called,
                                            "Content-Type: application/json; charset=UTF-8"};
        EXPECT_EQ(MethodHeaders(c.method), expected) << c.called;
    }
}

}  // namespace
}  // namespace orgvizor
