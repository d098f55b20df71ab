#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "directory_client/json_reader.h"

namespace orgvizor {

// What makes an answer a failed transfer rather than an answer (with or without data):
// CutOff, the start of a JSON object or list that ends too early (cut off on its way); TooDeep,
// containers nested deeper than kMaxJsonDepth, which no answer of the service has.
enum class AnswerDefect { None, CutOff, TooDeep };
AnswerDefect DefectOf(const QString& text);

// A service answer as it came: its bytes and the charset it declared. Its text and its JSON
// are made when first asked for, and its JSON is read from the bytes themselves when they are
// UTF-8, without the way through the text.
class ServiceAnswer {
  public:
    ServiceAnswer(QByteArray bytes, QByteArray charset);
    // An answer of that text (as UTF-8).
    ServiceAnswer(const QString& text);  // NOLINT: a text is an answer

    // Moving the answer leaves the values of its JSON behind: move it before asking for them.
    ServiceAnswer(ServiceAnswer&&) = default;
    ServiceAnswer& operator=(ServiceAnswer&&) = default;

    // The text, decoded by the declared charset (UTF-8 when none).
    const QString& Text() const;
    // The answer's JSON (that of Text()), or nothing when the text is not JSON. Its values live
    // as long as the answer.
    const std::optional<JsonDocument>& Json() const;
    // DefectOf(Text()), without looking at the text again when it is whole JSON.
    AnswerDefect Defect() const;
    // The bytes when they are known to be exactly the UTF-8 of Text() (whole JSON read from
    // them), so that a piece of the text can be found in them without making the text.
    std::optional<QByteArrayView> Utf8() const;

  private:
    QByteArray bytes_;
    QByteArray charset_;
    mutable std::optional<QString> text_;
    mutable std::optional<std::optional<JsonDocument>> json_;
    mutable bool jsonOfBytes_ = false;  // json_ was read from bytes_ themselves
};

}  // namespace orgvizor
