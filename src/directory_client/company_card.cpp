/*
 * Asks the service for a company's card and turns the JSON answer into CardValues. ReadCompanyCard
 * sends the body from CardRequestBody through the caller and hands the answer to DecodeCard, which
 * reads the company's data, then the fleet size, then the court counts. The data comes as tables,
 * field descriptions in "s" and values in "d", so a FieldIndex made from "s" finds a value in "d"
 * by its field name. All readers fill the one CardValues passed by reference, so an error halfway
 * leaves the fields set before it.
 */
#include "directory_client/company_card.h"

#include "common/text_helpers.h"
#include "directory_client/json_text.h"
#include "directory_client/record.h"

namespace orgvizor {
namespace {

const QString kStateField = QStringLiteral("СостояниеНазвание");

// The ".0" has to go before the point is replaced, or it would no longer be found. With a comma as
// separator, "1500.0" gives "1500", "12.5" gives "12,5" and "null" gives an empty text.
QString RevenueText(const QString& raw, QChar decimalSeparator) {
    QString revenue = NullToEmpty(raw);
    if (revenue.endsWith(QLatin1String(".0"))) {
        revenue.chop(2);
    }
    revenue.replace(QLatin1Char('.'), decimalSeparator);
    return revenue;
}

QString StateText(const QString& raw) {
    QString state = raw;
    state.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return NullToEmpty(state);
}

// Any other text, "null" included, passes through unchanged.
QString ConnectedText(const QString& raw) {
    if (raw == QLatin1String("true")) {
        return QStringLiteral("Да");
    }
    if (raw == QLatin1String("false")) {
        return QStringLiteral("Нет");
    }
    return raw;
}

void ReadSppData(JsonValue spp, CardValues& card, QChar decimalSeparator) {
    const FieldIndex index(ValueOrNull(MemberOf(spp, "s")));
    // The state field serves as the sign that the card's data is open to this user. It is tested
    // before the first write, so the card is unchanged when this throws.
    if (!index.Has(kStateField)) {
        throw CardAccessMissing{};
    }
    const JsonValue d = ValueOrNull(MemberOf(spp, "d"));
    auto text = [&](const QString& name) { return index.Text(d, name); };

    const QString activityName = text(QStringLiteral("ОсновнойОКВЭДНазвание"));
    const QString activityCode = text(QStringLiteral("ОсновнойОКВЭД"));
    card.activity = activityName + QStringLiteral(" (") + activityCode + QLatin1Char(')');
    card.state = StateText(text(QStringLiteral("СостояниеНазвание")));
    card.legalForm = NullToEmpty(text(QStringLiteral("ПравоваяФормаТекст")));
    card.revenue = RevenueText(text(QStringLiteral("Выручка")), decimalSeparator);
    // This field's value is itself JSON text, so the number is cut out by its markers:
    // {"count":25,"x":1} gives "25".
    card.staff = NullToEmpty(TextBetween(text(QStringLiteral("AmountOfEmployees")),
                                         QStringLiteral("\"count\":"), {}, QStringLiteral(",")));
    card.connected = ConnectedText(text(QStringLiteral("EndOfSbisConnection")));
    card.sppKey = text(QStringLiteral("SppUuid"));
    // Ten characters hold a year-month-day date (4+1+2+1+2) and leave out a time that follows it.
    card.registrationDate = NullToEmpty(text(QStringLiteral("ДатаРегистрации"))).left(10);
    card.headPosition = NullToEmpty(text(QStringLiteral("ДиректорЕГРЮЛ.Должность")));
    card.headSurname = NullToEmpty(text(QStringLiteral("ДиректорЕГРЮЛ.Фамилия")));
    card.headName = NullToEmpty(text(QStringLiteral("ДиректорЕГРЮЛ.Имя")));
    card.headPatronymic = NullToEmpty(text(QStringLiteral("ДиректорЕГРЮЛ.Отчество")));
    card.headInn = NullToEmpty(text(QStringLiteral("ДиректорЕГРЮЛ.ИНН")));
    // The tags are read untrimmed: the regime code is cut out of their text.
    const size_t tagsAt = index.Position(QStringLiteral("Теги"));
    // A position at or past the end of the row gives empty tags, for which TaxRegimeName returns
    // an empty text. Tags that hold "ФормаНалогообложения"=>"2" give the code "2" and so "УСНО".
    const QString tags = d.IsArray() && tagsAt < d.Size() ? TextForm(d[tagsAt]) : QString();
    card.taxRegime = TaxRegimeName(TextBetween(tags, QStringLiteral("\"ФормаНалогообложения\"=>\""),
                                               {}, QStringLiteral("\"")));
}

// The number after "value": in the fleet's part of the answer's text, cut out of the text as it
// stands: the bytes themselves when they are its UTF-8, which spares making the text.
QString FleetSizeText(const ServiceAnswer& answer) {
    // Cuts twice: first the section up to its first "]", then the number within it, so that a
    // "value" of a later section is not taken for the fleet's. The section text ,"x":[{"value":12}
    // gives "12". Without the section the first cut is empty, and so is the result.
    const auto fleetSize = [](auto text, auto section, auto sectionEnd, auto value, auto valueEnd) {
        using View = decltype(text);
        return PieceBetween<View>(PieceBetween<View>(text, section, {}, sectionEnd), value, {},
                                  valueEnd);
    };
    if (const auto bytes = answer.Utf8()) {
        return QString::fromUtf8(fleetSize(*bytes, QByteArrayView("\"Автопарк компании\""),
                                           QByteArrayView("]"), QByteArrayView("\"value\":"),
                                           QByteArrayView("}")));
    }
    // The cut becomes a QString within the same statement, so no view is used after the text it
    // points into.
    return fleetSize(QStringView(answer.Text()), QStringView(u"\"Автопарк компании\""),
                     QStringView(u"]"), QStringView(u"\"value\":"), QStringView(u"}"))
        .toString();
}

void ReadCourtCounts(JsonValue result, const FieldIndex& resultIndex, CardValues& card) {
    const auto d = MemberOf(result, "d");
    const size_t position = resultIndex.Position(QStringLiteral("accordion_data"));
    // Court data is optional: without it the counts in the card stay as they were.
    if (!d || !d->IsArray() || position >= d->Size()) {
        return;
    }
    const auto sections = MemberOf((*d)[position], "d");
    if (!sections) {
        return;
    }
    for (const JsonValue section : AsArray(*sections).Items()) {
        const JsonValue parts = AsArray(section);
        // A section is an array with its name at index 0 and its content at index 2. The size
        // tests keep both reads within the array, and sections other than "courts" are skipped.
        if (parts.Empty() || TextForm(parts[0]) != QLatin1String("courts") || parts.Size() < 3) {
            continue;
        }
        const auto entries = MemberOf(parts[2], "values");
        if (!entries) {
            // Unlike a missing courts section, one without "values" is an error that ends the
            // reading of the card.
            throw Error(QStringLiteral("Неверный формат ответа: в разделе судов нет \"values\""));
        }
        for (const JsonValue entry : AsArray(*entries).Items()) {
            const auto subtitle = MemberOf(entry, "subtitle");
            const auto value = MemberOf(entry, "value");
            const QString kind = subtitle ? TextForm(*subtitle) : QString();
            // A missing or null value gives an empty count, which is still stored below. If a kind
            // comes twice, the later entry replaces the earlier.
            const QString count = value ? NullToEmpty(TextForm(*value)) : QString();
            if (kind == QStringLiteral("истец")) {
                card.plaintiffCount = count;
            } else if (kind == QStringLiteral("ответчик")) {
                card.defendantCount = count;
            }
        }
    }
}

}  // namespace

// The body is prepared once, on the first call, and each call puts its own id in. The id stands
// unquoted right after a minus sign, "123" becoming -123, so it must be plain digits without a
// sign for the JSON to hold.
QString CardRequestBody(const QString& companyId) {
    static const BodyAroundId kBody([](const QString& id) {
        return EnvelopeText(methods::kCardRead.protocol, methods::kCardRead.name,
                            QStringLiteral("{\"ИдО\":-") + id +
                                QStringLiteral(",\"ИмяМетода\":null,\"ДопПоля\":{\"browser\":true,"
                                               "\"firstLoad\":true,\"page\":\"public\"}}"));
    });
    return kBody.With(companyId);
}

QString TaxRegimeName(const QString& code) {
    static const char* const kNames[] = {"ОСНО", "УСНО", "ЕНВД", "Бюджет", "ЕСХН", "СРП"};
    bool ok = false;
    const int number = code.toInt(&ok);
    // The length test is needed because toInt also accepts forms such as "02". So "2" gives
    // kNames[1], "УСНО", while "02", "7" and an empty code come back unchanged.
    if (ok && code.size() == 1 && number >= 1 && number <= 6) {
        return QString::fromUtf8(kNames[number - 1]);
    }
    return code;
}

// Returns false, with the card untouched, when the answer has no result. ReadSppData goes first
// because it finds out whether access is missing, before the other readers write anything.
bool DecodeCard(const ServiceAnswer& answer, CardValues& card, QChar decimalSeparator) {
    const auto result = ResultOf(answer.Json());
    if (!result) {
        return false;
    }
    const FieldIndex resultIndex(ValueOrNull(MemberOf(*result, "s")));
    const JsonValue spp =
        resultIndex.Value(ValueOrNull(MemberOf(*result, "d")), QStringLiteral("spp_data"));
    ReadSppData(spp, card, decimalSeparator);
    card.fleetSize = FleetSizeText(answer);
    ReadCourtCounts(*result, resultIndex, card);
    return true;
}

void ReadCompanyCard(ServiceCaller& caller, const QString& companyId, const QString& companyName,
                     CardValues& card, QChar decimalSeparator) {
    const QString message = QStringLiteral(": Загружаем карточку компании [") + companyName + "]";
    caller.Call(
        message, CardRequestBody(companyId), methods::kCardRead, [&](const ServiceAnswer& answer) {
            try {
                DecodeCard(answer, card, decimalSeparator);
            } catch (const CardAccessMissing&) {
                // The user is told the reason here, where the log is at hand, and the exception
                // goes on so that the caller's error handling still sees it.
                RunEnvironment& env = caller.env();
                env.log(QString());
                env.log(QStringLiteral(": в карточке компании нет нужных данных!"));
                env.log(QStringLiteral(": Вам необходимо приобрести доступ к базе организаций!"));
                env.log(QString());
                throw;
            }
        });
}

}  // namespace orgvizor
