/*
 * Checks how requests for optional company records are written and how their answers become text
 * columns. Request bodies are held against templates filled by ExpectedBody. For the decoders,
 * Answer wraps a field list and rows into a response; the decoder fills the variable passed to it,
 * and the whole result is compared. Null cells, short rows and absent fields are tested apart,
 * because some give empty text, some drop the row and others raise Error.
 */
#include "directory_client/company_records.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "directory_client/court_cases_fleet.h"
#include "expected_body.h"

namespace orgvizor {
namespace {

// Both arguments are JSON text and go in unquoted, the rows first although they are the second
// parameter. The two-argument arg replaces both markers in one pass, so a %2 inside the rows would
// stay as it is.
QString Answer(const char* s, const char* d) {
    return QStringLiteral(R"({"jsonrpc":"2.0","result":{"d":%1,"s":%2},"id":1})")
        .arg(QString::fromUtf8(d), QString::fromUtf8(s));
}

TEST(OptionalRecordBodies, WrittenOutByHand) {
    const standin::BodyValues company{{"companyId", "42"}};
    EXPECT_EQ(ExtraActivitiesRequestBody("42"), ExpectedBody("extraActivities", company));
    EXPECT_EQ(LicencesRequestBody("42"), ExpectedBody("licences", company));
    EXPECT_EQ(SroRequestBody("42"), ExpectedBody("sro", company));
    EXPECT_EQ(
        CourtCasesRequestBody("42", CourtSide::Defendant),
        ExpectedBody("courtCases",
                     {{"companyId", "42"}, {"isDefendant", "true"}, {"isPlaintiff", "false"}}));
    // Spells out the positional list itself, apart from the template: the id is an unquoted number
    // in third place, after two nulls.
    EXPECT_TRUE(CourtCasesRequestBody("42", CourtSide::Plaintiff)
                    .contains(R"("d":[null,null,42,true,false,true])"));
    EXPECT_EQ(
        CourtCasesRequestBody("42", CourtSide::Plaintiff),
        ExpectedBody("courtCases",
                     {{"companyId", "42"}, {"isDefendant", "false"}, {"isPlaintiff", "true"}}));
    // Template values are JSON text, so the key brings its own quotes while 42 stays a number.
    EXPECT_EQ(FleetRequestBody("42", "5f0e-uuid"),
              ExpectedBody("fleet", {{"companyId", "42"}, {"sppKey", R"("5f0e-uuid")"}}));
}

TEST(ExtraActivities, CodesInBracketsWithoutRepeatTest) {
    QString column = "stale";
    ASSERT_TRUE(DecodeExtraActivities(
        Answer("[]", R"([["62.01","x"],[" 62.02 "],[null],[],["62.01"]])"), column));
    // Five rows give four items: 62.02 loses its blanks, the null cell and the empty row leave one
    // [] between them, and the second 62.01 is kept.
    EXPECT_EQ(column, "[62.01],[62.02],[],[62.01]");
    QString untouched = "x";
    EXPECT_FALSE(DecodeExtraActivities(QStringLiteral("not json"), untouched));
    EXPECT_EQ(untouched, "");  // the attempt starts from empty
}

TEST(Licences, ItemsAndLeftOutRows) {
    const char* s = R"([{"n":"Номер"},{"n":"ДатаВыдачи"},{"n":"Описания"}])";
    QString column;
    ASSERT_TRUE(DecodeLicences(
        Answer(
            s,
            R"([["Л-1","2019-01-01","[\"Перевозки\",\"Другое\"]"],["",  "2020-01-01","[\"x\"]"],[null,"d","[\"y\"]"],["Л-2",null,null]])"),
        column));
    // Rows with an empty or null number are dropped, though their other cells are filled. A null
    // date or description keeps the row and leaves its place empty. Descriptions are a JSON list
    // inside a string, of which the first entry is shown.
    EXPECT_EQ(column, "Л-1 от 2019-01-01: Перевозки|Л-2 от : ");

    // An error part way keeps what came before it; the next attempt starts again from empty.
    QString retried;
    EXPECT_THROW(
        DecodeLicences(Answer(s, R"([["Л-1","d","[\"a\"]"],["Л-2","d","not a list"]])"), retried),
        Error);
    EXPECT_EQ(retried, "Л-1 от d: a");
    ASSERT_TRUE(
        DecodeLicences(Answer(s, R"([["Л-1","d","[\"a\"]"],["Л-2","d","[\"b\"]"]])"), retried));
    EXPECT_EQ(retried, "Л-1 от d: a|Л-2 от d: b");

    // Unlike a null cell, a cell beyond the row's end or a field missing from the descriptions is
    // an error.
    QString shortRow;
    EXPECT_THROW(DecodeLicences(Answer(s, R"([["Л-1","d"]])"), shortRow), Error);
    QString missingField;
    EXPECT_THROW(DecodeLicences(Answer(R"([{"n":"Номер"}])", R"([["Л-1"]])"), missingField), Error);
}

TEST(SroMemberships, StatusTexts) {
    QString column;
    ASSERT_TRUE(DecodeSroMemberships(
        Answer(
            R"([{"n":"Name"},{"n":"DateFrom"},{"n":"Active"}])",
            R"([["СРО А","2018-05-01",true],["СРО Б","2010-01-01",false],["СРО В","2011-01-01",null],[null,"x",true]])"),
        column));
    // The status has three outcomes, null giving no text rather than "Не действует". A null name
    // drops the row.
    EXPECT_EQ(
        column,
        "СРО А с 2018-05-01: Действует|СРО Б с 2010-01-01: Не действует|СРО В с 2011-01-01: ");
}

TEST(CourtCases, ItemsWithAndWithoutStages) {
    const char* s =
        R"([{"n":"Дата"},{"n":"Тип"},{"n":"НомерДела"},{"n":"Категория"},{"n":"Сумма"},{"n":"СтатусДела"},{"n":"Этапы"}])";
    QString column;
    ASSERT_TRUE(DecodeCourtCases(
        Answer(
            s,
            R"([["2021-02-03","Арбитраж","А40-1/2021","Долг",15000.5,"Завершено","{\"s\":[{\"n\":\"Инстанция\"},{\"n\":\"Дата\"}],\"d\":[[\"Первая\",\"2021-03-04\"],[\"Апелляция\",\"2021-06-01\"]]}"],)"
            R"(["2022-01-01","Арбитраж","А40-2/2022",null,null,"Идёт",null]])"),
        column));
    // Stages are a JSON record inside a string, with its own fields and rows. The date comes from
    // its first row, 2021-03-04, not from the later 2021-06-01.
    EXPECT_EQ(
        column,
        "Тип: Арбитраж, Дата: 2021-02-03, Номер: А40-1/2021, Категория: Долг, Сумма: 15000.5, "
        "Статус: Завершено, Дата инстанции: 2021-03-04|"
        "Тип: Арбитраж, Дата: 2022-01-01, Номер: А40-2/2022, Категория: , Сумма: , "
        "Статус: Идёт, Дата инстанции: ");
    // Stages that are not a usable record give no date; a record without "Дата" is an error.
    for (const char* stages : {R"("not json")", R"("{\"s\":[],\"d\":[]}")", R"("[1]")"}) {
        QString one;
        const QString d =
            QStringLiteral(R"([["d","t","n","c","s","st",%1]])").arg(QString::fromUtf8(stages));
        ASSERT_TRUE(DecodeCourtCases(Answer(s, d.toUtf8().constData()), one)) << stages;
        EXPECT_TRUE(one.endsWith(", Дата инстанции: ")) << stages;
    }
    QString broken;
    EXPECT_THROW(
        DecodeCourtCases(
            Answer(s, R"([["d","t","n","c","s","st","{\"s\":[{\"n\":\"X\"}],\"d\":[[1]]}"]])"),
            broken),
        Error);
}

TEST(Fleet, CategoriesAndSizes) {
    FleetCounts counts;
    ASSERT_TRUE(DecodeFleet(
        Answer(R"([{"n":"Counter"},{"n":"CategoryName"}])",
               R"([[4,"Легковые"],[2,"Мотоциклы"],[1,"Спецтехника"],[null,"Грузовые"]])"),
        counts));
    // Counts stay text: 4 takes the first place and 1 the last. The 2 for motorcycles appears
    // nowhere, and a null counter leaves an empty string.
    EXPECT_EQ(counts, (FleetCounts{"4", "", "", "", "1"}));
    EXPECT_EQ(FleetSizeNumber("5"), 5);
    // Zero also stands for text that is not a whole number; "1.5" is not cut to 1.
    for (const char* none : {"0", "", "пять", "1.5"}) {
        EXPECT_EQ(FleetSizeNumber(QString::fromUtf8(none)), 0) << none;
    }
}

}  // namespace
}  // namespace orgvizor
