#include "directory_client/company_search.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace orgvizor {
namespace {

JsonDocument Parse(const QString& text) {
    return std::move(*ParseAnswer(text));
}

// A page's field descriptions, in the order given.
FieldIndex Fields(const QStringList& names) {
    QStringList described;
    for (const QString& name : names) {
        described.append(QStringLiteral("{\"t\":\"Строка\",\"n\":\"%1\"}").arg(name));
    }
    return FieldIndex(Parse(QLatin1Char('[') + described.join(u',') + QLatin1Char(']')).Root());
}

const QStringList kAllFields = {"Адрес", "ИдентификаторСПП", "ИНН",   "Категория",
                                "КПП",   "Название",         "Регион"};

// Each field is read by its name wherever the page puts it; the fields a page may leave out are
// empty then, and a null region is none.
TEST(SearchRows, FieldsAreReadByNameAndTheOptionalOnesMayBeMissing) {
    const struct {
        QStringList fields;
        const char* row;
        SearchRow decoded;
    } cases[] = {
        {kAllFields,
         R"([" ул. Ленина, 1 ", 101, "7701000001", "Строительство", "770001001", "ООО Ромашка", "Москва"])",
         {"101", "ООО Ромашка", "Москва", "7701000001", "770001001", "Строительство",
          "ул. Ленина, 1"}},
        {kAllFields,
         R"([null, "102", "7701000002", null, null, "ИП Иванов", null])",
         {"102", "ИП Иванов", "", "7701000002", "null", "null", "null"}},
        {{"Название", "КПП", "ИНН", "ИдентификаторСПП"},
         R"(["АО Лютик", "null", "7801000003", 103])",
         {"103", "АО Лютик", "", "7801000003", "null", "", ""}},
        // A row shorter than the descriptions: the fields beyond its end are empty.
        {kAllFields, R"(["ул. Мира, 2", 104])", {"104", "", "", "", "", "", "ул. Мира, 2"}},
    };
    for (const auto& c : cases) {
        const SearchRow row =
            DecodeSearchRow(Fields(c.fields), Parse(QString::fromUtf8(c.row)).Root());
        const auto fields = [](const SearchRow& r) {
            return QStringList{r.id, r.name, r.region, r.inn, r.kpp, r.category, r.address};
        };
        EXPECT_EQ(fields(row), fields(c.decoded)) << c.row;
    }
}

// A page without one of the fields every search gives, or a row that is no list, is an error.
TEST(SearchRows, APageWithoutARequiredFieldOrARowThatIsNoListIsAnError) {
    for (const char* missing : {"ИдентификаторСПП", "Название", "ИНН", "КПП"}) {
        QStringList fields = kAllFields;
        fields.removeOne(QString::fromUtf8(missing));
        EXPECT_THROW(DecodeSearchRow(Fields(fields), Parse(R"(["a","b","c","d","e","f"])").Root()),
                     Error)
            << missing;
    }
    EXPECT_THROW(DecodeSearchRow(Fields(kAllFields), Parse(R"({"ИНН":"7701000001"})").Root()),
                 Error);
}

}  // namespace
}  // namespace orgvizor
