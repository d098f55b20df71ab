/*
 * Checks how a card answer, a JSON text with parallel lists of field names and values, becomes the
 * display strings of CardValues. CardFixture holds the pieces of an answer that decodes without
 * error; a test changes one piece, calls Answer() to build the text and hands it to DecodeCard.
 * The outcomes kept apart are a filled card, a false return when there is no result to read, and
 * an exception when the result lacks something required. One test passes ServiceAnswer objects
 * instead of text, to vary the charset of the bytes.
 */
#include "directory_client/company_card.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/text_codec.h"
#include "directory_client/record.h"

namespace orgvizor {
namespace {

// A card answer with the given spp_data values (JSON text each, in the order of kSppFields)
// and accordion sections.
const char* const kSppFields[] = {"ОсновнойОКВЭДНазвание",
                                  "ОсновнойОКВЭД",
                                  "СостояниеНазвание",
                                  "ПравоваяФормаТекст",
                                  "Выручка",
                                  "AmountOfEmployees",
                                  "EndOfSbisConnection",
                                  "SppUuid",
                                  "ДатаРегистрации",
                                  "ДиректорЕГРЮЛ.Должность",
                                  "ДиректорЕГРЮЛ.Фамилия",
                                  "ДиректорЕГРЮЛ.Имя",
                                  "ДиректорЕГРЮЛ.Отчество",
                                  "ДиректорЕГРЮЛ.ИНН",
                                  "Теги"};

// The values are pasted into the answer unescaped, so a string carries its own quotes and a test
// can put in null, a number or an object just as easily. Position ties each value to its name in
// kSppFields.
struct CardFixture {
    QStringList values = {R"("Торговля")",
                          R"("47.11")",
                          R"("Действующая")",
                          R"("ООО")",
                          "152.5",
                          R"({"count":12,"year":2023})",
                          "true",
                          R"("2f1c-uuid")",
                          R"("2015-03-12T00:00:00")",
                          R"("Генеральный директор")",
                          R"("Иванов")",
                          R"("Иван")",
                          R"("Иванович")",
                          R"("770000000001")",
                          R"("\"ФормаНалогообложения\"=>\"2\", \"x\"=>\"y\"")"};
    // Each section is a key, a title and a body. The null count of the "ответчик" entry must come
    // out as an empty column, not as "null" or "0".
    QString accordion =
        R"({"d":[["main","Главное",{}],["courts","Суды",{"values":[{"subtitle":"истец","value":3},{"subtitle":"ответчик","value":null}]}],["fleet","Автопарк",{"title":"Автопарк компании","value":5}]],"s":[]})";
    // When false, entry 2, "СостояниеНазвание", is left out altogether, which differs from a state
    // that is present but null.
    bool withState = true;

    // The loop runs over the values, not the names, so removing the last value also drops its
    // name. There are 15 names: a sixteenth value would read past the end of kSppFields.
    QString Answer() const {
        QStringList s;
        QStringList d;
        for (int i = 0; i < values.size(); ++i) {
            if (!withState && i == 2) {
                // Skipping before both appends keeps names and values aligned; dropping only one
                // of them would shift every later field.
                continue;
            }
            s.append(
                QStringLiteral(R"({"t":"Строка","n":"%1"})").arg(QString::fromUtf8(kSppFields[i])));
            d.append(values.at(i));
        }
        // Passing both strings to one arg() call substitutes them in a single pass, so a "%1" or
        // "%2" inside a value is not replaced.
        const QString spp = QStringLiteral(R"({"d":[%1],"s":[%2],"_type":"record","f":0})")
                                .arg(d.join(','), s.join(','));
        // "result" lists an unrelated field first, so the lookup by name is what finds spp_data.
        return QStringLiteral(
                   R"({"jsonrpc":"2.0","result":{"d":[0,%1,%2],"s":[{"n":"other"},{"n":"spp_data"},{"n":"accordion_data"}]},"id":1})")
            .arg(spp, accordion);
    }
};

TEST(CompanyCard, FieldsAndTheirTransformations) {
    CardFixture fixture;
    CardValues card;
    // The last argument is the decimal separator: 152.5 in the answer becomes "152,5" in the
    // revenue column.
    ASSERT_TRUE(DecodeCard(fixture.Answer(), card, QLatin1Char(',')));
    EXPECT_EQ(card.activity, "Торговля (47.11)");
    EXPECT_EQ(card.state, "Действующая");
    EXPECT_EQ(card.legalForm, "ООО");
    EXPECT_EQ(card.revenue, "152,5");
    EXPECT_EQ(card.staff, "12");
    EXPECT_EQ(card.connected, "Да");
    EXPECT_EQ(card.sppKey, "2f1c-uuid");
    // Only the date part is kept: "2015-03-12T00:00:00" loses everything from the "T" on.
    EXPECT_EQ(card.registrationDate, "2015-03-12");
    EXPECT_EQ(card.headPosition, "Генеральный директор");
    EXPECT_EQ(card.headSurname, "Иванов");
    EXPECT_EQ(card.headInn, "770000000001");
    // The regime is found inside the tags string, where "ФормаНалогообложения" has the code "2",
    // and the code is then turned into its name.
    EXPECT_EQ(card.taxRegime, "УСНО");
    EXPECT_EQ(card.plaintiffCount, "3");
    EXPECT_EQ(card.defendantCount, "");
    EXPECT_EQ(card.fleetSize, "5");
}

// Each case replaces one value, chosen by its index in kSppFields, and checks one column through a
// pointer to member. Null is not handled alike everywhere: revenue and state become empty, while
// connected and activity show the word "null". A number 123.0 loses its fraction, but the string
// "123.50" keeps its final zero. An unknown regime code such as "7" passes through unchanged.
TEST(CompanyCard, ValueEdgeCases) {
    struct Case {
        int field;
        const char* value;
        QString CardValues::*column;
        const char* expected;
    };
    const Case cases[] = {
        {4, "123.0", &CardValues::revenue, "123"},
        {4, R"("123.50")", &CardValues::revenue, "123,50"},
        {4, "null", &CardValues::revenue, ""},
        {2, R"("Ликвидирована\r\nпо решению")", &CardValues::state, "Ликвидирована  по решению"},
        {2, "null", &CardValues::state, ""},
        {6, "false", &CardValues::connected, "Нет"},
        {6, "null", &CardValues::connected, "null"},
        {5, R"({"year":2023,"count":7})", &CardValues::staff, ""},  // no comma after the count
        {5, R"({"count":null,"year":1})", &CardValues::staff, ""},
        {8, R"("2015")", &CardValues::registrationDate, "2015"},
        {14, R"("\"ФормаНалогообложения\"=>\"7\"")", &CardValues::taxRegime, "7"},
        {14, R"("\"Другое\"=>\"1\"")", &CardValues::taxRegime, ""},
        {14, "null", &CardValues::taxRegime, ""},
        {0, "null", &CardValues::activity, "null (47.11)"},
    };
    for (const Case& c : cases) {
        CardFixture fixture;
        fixture.values[c.field] = QString::fromUtf8(c.value);
        CardValues card;
        ASSERT_TRUE(DecodeCard(fixture.Answer(), card, QLatin1Char(','))) << c.value;
        EXPECT_EQ(card.*c.column, QString::fromUtf8(c.expected)) << c.value;
    }
}

TEST(CompanyCard, CourtsSectionsAndFleet) {
    CardFixture fixture;
    // Counts may be strings or numbers, and this accordion has no "s" list, so sections are
    // recognised without one.
    fixture.accordion =
        R"({"d":[["courts","Суды",{"values":[{"subtitle":"истец","value":"0"},{"subtitle":"ответчик","value":2},{"subtitle":"истец","value":4}]}]]})";
    CardValues card;
    ASSERT_TRUE(DecodeCard(fixture.Answer(), card, QLatin1Char(',')));
    EXPECT_EQ(card.plaintiffCount, "4");  // a later entry overwrites an earlier one
    EXPECT_EQ(card.defendantCount, "2");
    EXPECT_EQ(card.fleetSize, "");

    // A null accordion is a card without sections: decoding succeeds and the counts stay empty.
    fixture.accordion = "null";
    CardValues empty;
    ASSERT_TRUE(DecodeCard(fixture.Answer(), empty, QLatin1Char(',')));
    EXPECT_EQ(empty.plaintiffCount, "");

    // A courts section without "values" is an error, unlike a missing section.
    fixture.accordion = R"({"d":[["courts","Суды",{"items":[]}]]})";
    CardValues broken;
    EXPECT_THROW(DecodeCard(fixture.Answer(), broken, QLatin1Char(',')), Error);
    EXPECT_EQ(broken.state, "Действующая");  // what was read before the error stays
}

// The fleet size is cut out of the answer's text as it stands: out of its bytes when they are
// UTF-8, out of the decoded text otherwise (another charset, a NUL byte before the end) alike.
TEST(CompanyCard, TheFleetSizeIsCutOutOfTheTextWhateverItsCharset) {
    // The second case shows that the text is copied raw, with its leading blank and quotes. The
    // fourth finds the words in the section's title instead of its body.
    const struct {
        const char* accordion;
        const char* fleetSize;
    } cases[] = {
        {R"({"d":[["fleet","Автопарк",{"title":"Автопарк компании","value":5}]]})", "5"},
        {R"({"d":[["fleet","Автопарк",{"title":"Автопарк компании","value": "пять машин"}]]})",
         R"( "пять машин")"},
        {R"({"d":[["fleet","Автопарк",{"title":"Автопарк компании","count":5}]]})", ""},
        {R"({"d":[["fleet","Автопарк компании",{"value":7}]]})", "7"},
        {R"({"d":[["fleet","Автопарк компании"],["x",{"value":7}]]})", ""},  // "]" first
        {R"({"d":[["fleet","Автопарк компании","value":7}]})", ""},          // no JSON: no card
    };
    for (const auto& c : cases) {
        CardFixture fixture;
        fixture.accordion = QString::fromUtf8(c.accordion);
        const QString text = fixture.Answer();
        // The explicit length 2 is needed because the literal starts with a NUL byte, at which
        // QByteArray would otherwise stop.
        const ServiceAnswer answers[] = {
            ServiceAnswer(text.toUtf8(), ""),
            ServiceAnswer(EncodeCharset(text, "windows-1251"), "windows-1251"),
            ServiceAnswer(text.toUtf8() + QByteArray("\0\xFF", 2), ""),
        };
        for (const ServiceAnswer& answer : answers) {
            CardValues card;
            // The return value is not asserted, since the last case is not JSON and yields no
            // card; its fleet size must simply stay empty.
            DecodeCard(answer, card, QLatin1Char(','));
            EXPECT_EQ(card.fleetSize, QString::fromUtf8(c.fleetSize)) << c.accordion;
        }
    }
}

TEST(CompanyCard, MissingStateMissingFieldsAndNoResult) {
    CardFixture fixture;
    fixture.withState = false;
    CardValues card;
    // A missing state is reported by its own exception type, while the missing tags below are
    // expected as Error.
    EXPECT_THROW(DecodeCard(fixture.Answer(), card, QLatin1Char(',')), CardAccessMissing);

    CardFixture partial;
    partial.values.removeLast();  // no "Теги"
    QString answer = partial.Answer();
    EXPECT_THROW(DecodeCard(answer, card, QLatin1Char(',')), Error);

    // Text that is not JSON, and JSON without "result", return false instead of throwing.
    EXPECT_FALSE(DecodeCard(QStringLiteral("<html>"), card, QLatin1Char(',')));
    EXPECT_FALSE(DecodeCard(QStringLiteral(R"({"jsonrpc":"2.0","id":1})"), card, QLatin1Char(',')));
    EXPECT_EQ(TaxRegimeName("6"), "СРП");
    // Codes are compared as text, so "06" does not match "6" and comes back as it is.
    EXPECT_EQ(TaxRegimeName("06"), "06");
}

}  // namespace
}  // namespace orgvizor
