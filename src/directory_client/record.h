#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "directory_client/json_reader.h"

namespace orgvizor {

// The answer's JSON, or nothing when the text is not JSON.
std::optional<Json> ParseAnswer(const QString& text);

// What makes an answer a failed transfer rather than an answer (with or without data):
// CutOff, the start of a JSON object or list that ends too early (cut off on its way); TooDeep,
// containers nested deeper than kMaxJsonDepth, which no answer of the service has.
enum class AnswerDefect { None, CutOff, TooDeep };
AnswerDefect DefectOf(const QString& text);

bool IsCutOffJson(const QString& text);

// The answer's "result" member, or nothing when the answer has none (or is not an object).
const Json* ResultOf(const std::optional<Json>& answer);

// A member of an object, or nothing when the value is not an object or lacks the member.
const Json* MemberOf(const Json& value, const char* name);

// The value, or a null value when there is none. Never copies: the result refers to the value.
const Json& ValueOrNull(const Json* value);

// The text form of a value: a string's characters; anything else its compact JSON text
// (null gives "null").
QString TextForm(const Json& value);

// The field positions of a record, built from its "s" list of {"t":...,"n":...} entries.
// Names compare without regard to letter case; the first entry of a name counts.
class FieldIndex {
  public:
    explicit FieldIndex(const Json& descriptions);

    bool Has(const QString& name) const;
    // Throws Error when the name is not there.
    size_t Position(const QString& name) const;

    // The value at the field's position as text, trimmed of blanks and control characters;
    // empty beyond the end of the values.
    QString Text(const Json& values, const QString& name) const;
    // As Text, but a row too short to hold the field is an error.
    QString RequiredText(const Json& values, const QString& name) const;
    // The value at the field's position. Throws when it is beyond the end of the values.
    const Json& Value(const Json& values, const QString& name) const;

  private:
    std::optional<size_t> Find(const QString& name) const;

    std::vector<QString> names_;
};

// Element `index` of an array. Throws Error when the value is not an array or is too short.
const Json& ElementOf(const Json& array, size_t index);

// The value as an array. Throws Error when it is not one.
const Json& AsArray(const Json& value);

// A list answer: its "result" and the rows of its "d" (either may be missing).
struct ListAnswer {
    explicit ListAnswer(const QString& text);
    ListAnswer(const ListAnswer&) = delete;
    ListAnswer& operator=(const ListAnswer&) = delete;

    std::optional<Json> answer;
    const Json* result = nullptr;
    const Json* rows = nullptr;
};

// Calls `each` for each row of a list answer that has at least one element.
template <typename EachRow>
void ForEachRow(const ListAnswer& list, EachRow each) {
    if (list.rows == nullptr) {
        return;
    }
    for (const Json& row : AsArray(*list.rows)) {
        if (!AsArray(row).empty()) {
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
