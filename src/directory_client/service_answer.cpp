#include "directory_client/service_answer.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "common/text_codec.h"

namespace orgvizor {
namespace {

// Whether every bracket opened outside strings is closed again and the text does not end inside
// a string. Such a text did not stop early; whatever else may be wrong with it, no parse error
// comes from its end. True for every whole answer.
bool BracketsClosed(const BracketPass& pass) {
    return pass.depth <= 0 && !pass.inString;
}

}  // namespace

AnswerDefect DefectOf(const QString& text) {
    const BracketPass pass = PassBrackets(text.utf16(), text.utf16() + text.size());
    if (pass.deepest > kMaxJsonDepth) {
        return AnswerDefect::TooDeep;
    }
    if (BracketsClosed(pass)) {
        return AnswerDefect::None;
    }
    using Json = nlohmann::ordered_json;
    const std::string bytes = text.toStdString();
    const size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || (bytes[start] != '{' && bytes[start] != '[') ||
        Json::accept(bytes)) {
        return AnswerDefect::None;
    }
    try {
        const Json complete = Json::parse(bytes);
        (void)complete;
    } catch (const Json::parse_error& e) {
        // The parser stops where the text stops only when nothing was wrong before the end.
        return e.byte > bytes.size() ? AnswerDefect::CutOff : AnswerDefect::None;
    }
    return AnswerDefect::None;
}

ServiceAnswer::ServiceAnswer(QByteArray bytes, QByteArray charset)
    : bytes_(std::move(bytes)), charset_(std::move(charset)) {}

ServiceAnswer::ServiceAnswer(const QString& text) : bytes_(text.toUtf8()), text_(text) {}

const QString& ServiceAnswer::Text() const {
    if (!text_) {
        text_ = DecodeCharset(bytes_, charset_);
    }
    return *text_;
}

// Valid UTF-8 reads the same from the bytes as from the text made of them (which is what the
// JSON is defined by); bytes that are not read as UTF-8, or hold invalid UTF-8 (which the text
// has replaced), go the way through the text.
const std::optional<JsonDocument>& ServiceAnswer::Json() const {
    if (!json_) {
        std::optional<JsonDocument> read;
        if (DecodedAsUtf8(charset_)) {
            read = JsonDocument::Read(bytes_);
            jsonOfBytes_ = read.has_value();
        }
        if (!read) {
            read = JsonDocument::Read(Text().toUtf8());
        }
        json_.emplace(std::move(read));
    }
    return *json_;
}

AnswerDefect ServiceAnswer::Defect() const {
    // Whole JSON has its brackets closed within the depth allowed, unless it ended at a NUL
    // byte with more text after it, which the brackets' count still sees.
    const auto& json = Json();
    if (json && !json->EndedAtNul()) {
        return AnswerDefect::None;
    }
    return DefectOf(Text());
}

std::optional<QByteArrayView> ServiceAnswer::Utf8() const {
    // Whole JSON has only valid UTF-8 in its strings and nothing but ASCII outside them; past
    // a NUL byte that ended it the bytes were not looked at.
    const auto& json = Json();
    if (jsonOfBytes_ && !json->EndedAtNul()) {
        return QByteArrayView(bytes_);
    }
    return std::nullopt;
}

}  // namespace orgvizor
