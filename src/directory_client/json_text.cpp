/*
 * Builds request bodies for a JSON-RPC service by joining text, so that members keep the order in
 * which they are written. Names and plain texts pass through JsonString for quoting, while field
 * types, field values and params are inserted as they are and must already be JSON. EnvelopeText
 * wraps finished params, and BodyAroundId splits a finished body so that an identifier can be put
 * in later.
 */
#include "directory_client/json_text.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace orgvizor {

QString JsonString(const QString& text) {
    // Non-ASCII characters stay as they are (UTF-8 in the body), as the service's own pages send.
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

QString RecordText(const QList<RecordField>& fields) {
    QStringList values;
    QStringList descriptions;
    for (const RecordField& field : fields) {
        values.append(field.value);
        descriptions.append(
            QStringLiteral("{\"t\":%1,\"n\":%2}").arg(field.type, JsonString(field.name)));
    }
    // The two-argument arg fills both places in one pass, so a value that itself contains %2 stays
    // untouched; chained calls would replace it. EnvelopeText relies on the same for its params.
    return QStringLiteral("{\"d\":[%1],\"s\":[%2],\"_type\":\"record\",\"f\":0}")
        .arg(values.join(QLatin1Char(',')), descriptions.join(QLatin1Char(',')));
}

QString RecordText(std::initializer_list<RecordField> fields) {
    // The explicit QList selects the other overload; passing the list on as it is would make this
    // function call itself without end.
    return RecordText(QList<RecordField>(fields));
}

QString NavigationText(bool hasMore, int pageSize, int page) {
    return RecordText({{QStringLiteral("ЕстьЕще"), kTypeBool, hasMore ? "true" : "false"},
                       {QStringLiteral("РазмерСтраницы"), kTypeInteger, QString::number(pageSize)},
                       {QStringLiteral("Страница"), kTypeInteger, QString::number(page)}});
}

QString SortingText(const QStringList& fields) {
    QStringList rows;
    for (const QString& field : fields) {
        rows.append(QStringLiteral("[false,") + JsonString(field) + QStringLiteral(",true]"));
    }
    return QStringLiteral("{\"d\":[") + rows.join(QLatin1Char(',')) +
           QStringLiteral(
               "],\"s\":[{\"t\":\"Логическое\",\"n\":\"l\"},{\"t\":\"Строка\",\"n\":\"n\"},"
               "{\"t\":\"Логическое\",\"n\":\"o\"}],\"_type\":\"recordset\",\"f\":0}");
}

QString EnvelopeText(int protocol, const QString& method, const QString& params) {
    return QStringLiteral(
               "{\"jsonrpc\":\"2.0\",\"protocol\":%1,\"method\":%2,\"params\":%3,\"id\":1}")
        .arg(QString::number(protocol), JsonString(method), params);
}

BodyAroundId::BodyAroundId(const std::function<QString(const QString& id)>& make) {
    const QString marker = QStringLiteral("\x1F");  // no body text holds a control character
    const QString body = make(marker);
    const qsizetype at = body.indexOf(marker);
    if (at < 0 || body.indexOf(marker, at + 1) >= 0) {
        throw std::logic_error("a request body must hold the company identifier once");
    }
    before_ = body.left(at);
    after_ = body.mid(at + marker.size());
}

QString JsonStringArray(const QStringList& texts) {
    QStringList quoted;
    for (const QString& text : texts) {
        quoted.append(JsonString(text));
    }
    return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace orgvizor
