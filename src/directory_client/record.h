#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "directory_client/json_reader.h"
#include "directory_client/service_answer.h"

namespace orgvizor {

// The JSON of a text, or nothing when the text is not JSON.
std::optional<JsonDocument> ParseAnswer(const QString& text);

bool IsCutOffJson(const QString& text);

// The answer's "result" member, or nothing when the answer has none (or is not an object).
std::optional<JsonValue> ResultOf(const std::optional<JsonDocument>& answer);

// A member of an object, or nothing when the value is not an object or lacks the member.
std::optional<JsonValue> MemberOf(JsonValue value, const char* name);

// The value, or a null value when there is none.
JsonValue ValueOrNull(const std::optional<JsonValue>& value);

// The text form of a value: a string's characters; anything else its compact JSON text
// (null gives "null").
QString TextForm(JsonValue value);

// The field positions of a record, built from its "s" list of {"t":...,"n":...} entries.
// Names compare without regard to letter case (each character folded as QChar::toCaseFolded
// does, as QString::compare with Qt::CaseInsensitive); the first entry of a name counts. The
// names are indexed once, so that a look-up costs the same whatever their number.
class FieldIndex {
  public:
    explicit FieldIndex(JsonValue descriptions);

    bool Has(const QString& name) const;
    // Throws Error when the name is not there.
    size_t Position(const QString& name) const;

    // The value at the field's position as text, trimmed of blanks and control characters;
    // empty beyond the end of the values.
    QString Text(JsonValue values, const QString& name) const;
    // As Text, but a row too short to hold the field is an error.
    QString RequiredText(JsonValue values, const QString& name) const;
    // The value at the field's position. Throws when it is beyond the end of the values.
    JsonValue Value(JsonValue values, const QString& name) const;

  private:
    std::optional<size_t> Find(const QString& name) const;

    QHash<QString, size_t> positions_;  // by case-folded name: its first entry
};

// Element `index` of an array. Throws Error when the value is not an array or is too short.
JsonValue ElementOf(JsonValue array, size_t index);

// The value as an array. Throws Error when it is not one.
JsonValue AsArray(JsonValue value);

// A list answer: its "result" and the rows of its "d" (either may be missing). Its values live
// as long as the answer.
struct ListAnswer {
    explicit ListAnswer(const ServiceAnswer& answer);

    std::optional<JsonValue> result;
    std::optional<JsonValue> rows;
};

// Calls `each` for each row of a list answer that has at least one element.
template <typename EachRow>
void ForEachRow(const ListAnswer& list, EachRow each) {
    if (!list.rows) {
        return;
    }
    for (const JsonValue row : AsArray(*list.rows).Items()) {
        if (!AsArray(row).Empty()) {
            each(row);
        }
    }
}

// A value cleaned for a list item: its text form trimmed, "null" made empty, trimmed again.
QString CleanText(const QString& text);

// Element 0 of the JSON array that a text holds. Throws Error when the text is not such an
// array with at least one element.
QString FirstOfJsonArrayText(const QString& text, const QString& field);

}  // namespace orgvizor
