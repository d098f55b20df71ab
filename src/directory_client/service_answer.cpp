#include "directory_client/service_answer.h"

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

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Above this size an answer is checked before its values are read: one that is cut off or
// broken then never takes the memory of its values (the service's answers are some kilobytes).
constexpr qsizetype kCheckedFirstBytes = qsizetype(1) << 20;

// Whether the text made of bytes that were read as UTF-8 can be JSON where the bytes are not:
// only when the bytes held something that their decoding replaces (invalid UTF-8, a second
// byte-order mark); bytes that the reader took to their end, to a container too deep, or whole
// but for a number out of range, are valid UTF-8 as far as the reader went.
bool TextMayReadOtherwise(const JsonStop& stop) {
    return stop.kind != JsonStopKind::TextEnded && stop.kind != JsonStopKind::TooDeep &&
           stop.kind != JsonStopKind::OutOfRange;
}

// The text read into a document, when it is whole JSON; a large one checked first.
std::optional<JsonDocument> ReadWhole(QByteArray text, JsonStop& stop) {
    if (text.size() > kCheckedFirstBytes) {
        stop = JsonDocument::Check(text);
        if (stop.kind != JsonStopKind::None) {
            return std::nullopt;
        }
    }
    return JsonDocument::Read(std::move(text), &stop);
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
    const QByteArray bytes = text.toUtf8();
    qsizetype start = 0;
    while (start < bytes.size() && IsBlank(bytes[start])) {
        ++start;
    }
    if (start == bytes.size() || (bytes[start] != '{' && bytes[start] != '[')) {
        return AnswerDefect::None;
    }
    // The reader stops where the text stops only when nothing was wrong before the end.
    return JsonDocument::Check(bytes).kind == JsonStopKind::TextEnded ? AnswerDefect::CutOff
                                                                      : AnswerDefect::None;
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
// has replaced), go the way through the text, unless where the reader stopped shows that the
// text cannot read otherwise.
const std::optional<JsonDocument>& ServiceAnswer::Json() const {
    if (!json_) {
        std::optional<JsonDocument> read;
        JsonStop stop;
        bool again = true;
        if (DecodedAsUtf8(charset_)) {
            read = ReadWhole(bytes_, stop);
            jsonOfBytes_ = read.has_value();
            again = !read && TextMayReadOtherwise(stop);
        }
        if (again) {
            read = ReadWhole(Text().toUtf8(), stop);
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
