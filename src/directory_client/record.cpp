/*
 * Reads values out of JSON answers in which field descriptions and row values are separate lists
 * tied together by position. FieldIndex turns the descriptions into positions once, and its
 * readers apply them to each row. Absent members travel as empty optionals, while an unknown field
 * or a wrong shape is raised as Error. The JsonValue results of a list answer need that answer to
 * stay alive.
 */
#include "directory_client/record.h"

#include <algorithm>

#include "common/error.h"
#include "common/text_helpers.h"

namespace orgvizor {

std::optional<JsonDocument> ParseAnswer(const QString& text) {
    return JsonDocument::Read(text.toUtf8());
}

bool IsCutOffJson(const QString& text) {
    return DefectOf(text) == AnswerDefect::CutOff;
}

std::optional<JsonValue> ResultOf(const std::optional<JsonDocument>& answer) {
    return answer ? MemberOf(answer->Root(), "result") : std::nullopt;
}

std::optional<JsonValue> MemberOf(JsonValue value, const char* name) {
    return value.Member(name);
}

JsonValue ValueOrNull(const std::optional<JsonValue>& value) {
    return value ? *value : JsonValue();
}

QString TextForm(JsonValue value) {
    return value.TextForm();
}

FieldIndex::FieldIndex(JsonValue descriptions) {
    if (!descriptions.IsArray()) {
        return;  // no fields: every lookup fails
    }
    positions_.reserve(static_cast<qsizetype>(descriptions.Size()));
    size_t position = 0;
    for (const JsonValue entry : descriptions.Items()) {
        const auto name = MemberOf(entry, "n");
        const QString folded = name ? TextForm(*name).toCaseFolded() : QString();
        if (!positions_.contains(folded)) {
            positions_.insert(folded, position);
        }
        // Counts repeated and nameless entries too, which keeps positions in step with the values:
        // the names A, B, a, C give a=0, b=1, c=3.
        ++position;
    }
}

// toCaseFolded folds each character one for one, as QString::compare with Qt::CaseInsensitive
// does: two names are equal but for case exactly when their folded texts are equal.
std::optional<size_t> FieldIndex::Find(const QString& name) const {
    const auto found = positions_.constFind(name.toCaseFolded());
    if (found == positions_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

bool FieldIndex::Has(const QString& name) const {
    return Find(name).has_value();
}

size_t FieldIndex::Position(const QString& name) const {
    const auto found = Find(name);
    if (!found) {
        throw Error(QStringLiteral("В ответе сервиса нет поля \"%1\"").arg(name));
    }
    return *found;
}

QString FieldIndex::Text(JsonValue values, const QString& name) const {
    // The name is looked up first, so an unknown field throws whatever the row holds. Only a known
    // field past the row's end gives empty text, such as position 3 in a row of 3 values.
    const size_t position = Position(name);
    if (!values.IsArray()) {
        throw Error(
            QStringLiteral("Неверный формат ответа: значения поля \"%1\" не список").arg(name));
    }
    if (position >= values.Size()) {
        return {};
    }
    return TrimBlanks(TextForm(values[position]));
}

QString FieldIndex::RequiredText(JsonValue values, const QString& name) const {
    // Checked before calling Text, which would return a missing value as empty text, just like a
    // blank one.
    if (Position(name) >= AsArray(values).Size()) {
        throw Error(QStringLiteral("Неверный формат ответа: в строке нет поля \"%1\"").arg(name));
    }
    return Text(values, name);
}

JsonValue FieldIndex::Value(JsonValue values, const QString& name) const {
    return ElementOf(values, Position(name));
}

JsonValue ElementOf(JsonValue array, size_t index) {
    if (!array.IsArray() || index >= array.Size()) {
        throw Error(QStringLiteral("Неверный формат ответа: нет элемента %1 списка").arg(index));
    }
    return array[index];
}

JsonValue AsArray(JsonValue value) {
    if (!value.IsArray()) {
        throw Error(QStringLiteral("Неверный формат ответа: ожидался список"));
    }
    return value;
}

}  // namespace orgvizor

namespace orgvizor {

ListAnswer::ListAnswer(const ServiceAnswer& answer) : result(ResultOf(answer.Json())) {
    // Without a result, rows stays empty as well and ForEachRow visits nothing.
    if (result) {
        rows = MemberOf(*result, "d");
    }
}

QString CleanText(const QString& text) {
    return TrimBlanks(NullToEmpty(TrimBlanks(text)));
}

QString FirstOfJsonArrayText(const QString& text, const QString& field) {
    const auto parsed = ParseAnswer(text);
    // The order matters: there is a root only after a successful parse, and an element 0 only in a
    // non-empty array.
    if (!parsed || !parsed->Root().IsArray() || parsed->Root().Empty()) {
        throw Error(
            QStringLiteral("Неверный формат ответа: поле \"%1\" не содержит список").arg(field));
    }
    return TextForm(parsed->Root()[0]);
}

}  // namespace orgvizor
