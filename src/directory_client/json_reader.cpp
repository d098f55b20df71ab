#include "directory_client/json_reader.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/c_locale.h"

namespace orgvizor {
namespace {

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Four hex digits at p (the text has at least four bytes there), or -1.
int CodeUnitAt(const unsigned char* p) {
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigit(p[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

// The characters of a string's text that the reader accepted (so every escape in it is whole
// and valid), its escapes decoded.
void AppendUnescaped(std::string& out, std::string_view raw) {
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    const unsigned char* const end = p + raw.size();
    while (p != end) {
        const unsigned char* run = p;
        while (p != end && *p != '\\') {
            ++p;
        }
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) {
            return;
        }
        const unsigned char c = p[1];
        p += 2;
        switch (c) {
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                const auto unit = static_cast<char32_t>(CodeUnitAt(p));
                p += 4;
                if (unit < 0xD800 || unit > 0xDBFF) {
                    AppendUtf8(out, unit);
                    break;
                }
                const auto second = static_cast<char32_t>(CodeUnitAt(p + 2));  // after "\u"
                p += 6;
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00));
                break;
            }
            default:  // '"', '\\' and '/'
                out.push_back(static_cast<char>(c));
                break;
        }
    }
}

// A string in nlohmann's compact form: quotes, backslashes and control characters escaped,
// everything else as it is.
void AppendQuoted(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(ch);
                }
                break;
        }
    }
    out.push_back('"');
}

// What a byte of a string's text is, for the reader's fast path.
enum class CharacterClass : unsigned char { Other, Plain, TwoByteLead };

constexpr std::array<CharacterClass, 256> MakeCharacterClasses() {
    std::array<CharacterClass, 256> classes{};
    for (int c = 0x20; c < 0x80; ++c) {
        classes[c] = c == '"' || c == '\\' ? CharacterClass::Other : CharacterClass::Plain;
    }
    for (int c = 0xC2; c <= 0xDF; ++c) {
        classes[c] = CharacterClass::TwoByteLead;
    }
    return classes;
}

constexpr std::array<CharacterClass, 256> kCharacterClasses = MakeCharacterClasses();

// The magnitude of a whole number's digits, or nothing when it passes 64 bits.
std::optional<uint64_t> Magnitude(const unsigned char* digits, const unsigned char* end) {
    std::uint64_t magnitude = 0;
    for (const unsigned char* d = digits; d != end; ++d) {
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<unsigned>(*d - '0'), &magnitude)) {
            return std::nullopt;
        }
    }
    return magnitude;
}

constexpr uint64_t kLowestMagnitude =
    static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;

// False when the number does not fit its integer type: it is then read as a double.
bool FitsWhole(const unsigned char* digits, const unsigned char* end, bool negative) {
    const auto magnitude = Magnitude(digits, end);
    return magnitude && (!negative || *magnitude <= kLowestMagnitude);
}

double ParseFloat(std::string_view text) {
    const std::string number(text);  // strtod wants the number's end marked
    return ParseCNumber(number.c_str());
}

}  // namespace

// Reads a text in one pass without recursion: the open containers wait on a stack, and the
// elements of the open arrays on another until their array closes. With kKeepValues it fills a
// document's values; without, it only finds where and why the text stops being JSON.
template <bool kKeepValues>
class JsonReading {
  public:
    JsonReading(const unsigned char* begin, const unsigned char* end, JsonDocument* document)
        : document_(document), p_(begin), begin_(begin), end_(end) {
        open_.reserve(16);
        if constexpr (kKeepValues) {
            // Room for about one value in six bytes, as in the service's answers, so that one
            // allocation a list is the rule; a longer text grows its lists.
            const auto bytes = static_cast<size_t>(end - begin);
            document->tokens_.reserve(std::min<size_t>(bytes / 6 + 4, 1 << 16));
            document->elements_.reserve(std::min<size_t>(bytes / 16 + 4, 1 << 14));
            pending_.reserve(64);
        }
    }

    const JsonStop& Stop() const { return stop_; }
    bool EndedAtNul() const { return endedAtNul_; }

    bool Read() {
        if (end_ - begin_ >= std::ptrdiff_t(std::numeric_limits<uint32_t>::max())) {
            return Fail(JsonStopKind::TooLong, begin_);
        }
        if (!SkipByteOrderMark()) {
            return false;
        }
        for (;;) {
            switch (ReadValue()) {
                case Step::Failed:
                    return false;
                case Step::Opened:
                    continue;  // to the container's first value
                case Step::Whole:
                    break;
            }
            for (;;) {
                SkipBlanks();
                if (open_.empty()) {
                    // A NUL byte ends the text, as it does for nlohmann's reader.
                    if (p_ != end_ && *p_ != 0) {
                        return StopAtToken();
                    }
                    endedAtNul_ = p_ != end_ && p_ + 1 != end_;
                    return outOfRange_ == nullptr || Fail(JsonStopKind::OutOfRange, outOfRange_);
                }
                if (p_ == end_) {
                    return Ended();
                }
                const bool inObject = !open_.back().array;
                if (*p_ == ',') {
                    ++p_;
                    if (inObject && !ReadKey()) {
                        return false;
                    }
                    break;  // to the next value
                }
                if (*p_ != (inObject ? '}' : ']')) {
                    return StopAtToken();
                }
                ++p_;
                Close();
            }
        }
    }

  private:
    // What reading a value came to: a whole value, or a container opened whose first value
    // comes next (after its first member's name, for an object).
    enum class Step { Failed, Whole, Opened };

    struct Open {
        uint32_t token;
        bool array;
        size_t pending;  // where its elements begin on pending_ (arrays)
    };

    [[gnu::cold]] [[gnu::noinline]] bool Fail(JsonStopKind kind, const unsigned char* at) {
        stop_.kind = kind;
        stop_.at = static_cast<size_t>(at - begin_);
        return false;
    }
    bool Ended() { return Fail(JsonStopKind::TextEnded, end_); }

    // A token stands at p_ where none of its kind may: it is read to its end as nlohmann's
    // parser reads it before judging it, so that one the text cuts short counts as cut off.
    [[gnu::cold]] [[gnu::noinline]] bool StopAtToken() {
        const unsigned char* start = p_;
        bool escaped = false;
        switch (*p_) {
            case '"':
                ++p_;
                if (!SkipString(escaped)) {
                    return false;
                }
                break;
            case 't':
                if (!SkipWord("true")) {
                    return false;
                }
                break;
            case 'f':
                if (!SkipWord("false")) {
                    return false;
                }
                break;
            case 'n':
                if (!SkipWord("null")) {
                    return false;
                }
                break;
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
                    if (!SkipNumber()) {
                        return false;
                    }
                }
                break;  // anything else is a token of one byte, or starts none
        }
        return Fail(JsonStopKind::Unexpected, start);
    }

    bool SkipByteOrderMark() {
        if (p_ == end_ || *p_ != 0xEF) {
            return true;
        }
        for (const unsigned char c : {0xBB, 0xBF}) {
            ++p_;
            if (p_ == end_) {
                return Ended();
            }
            if (*p_ != c) {
                return Fail(JsonStopKind::Unexpected, p_);
            }
        }
        ++p_;
        return true;
    }

    void SkipBlanks() {
        // Answers are compact: most of the time the next byte is no blank at all.
        while (p_ != end_ && *p_ <= ' ' && IsBlank(*p_)) {
            ++p_;
        }
    }

    uint32_t Offset() const { return static_cast<uint32_t>(p_ - begin_); }

    // A new token for a value; an array's element is noted for its array.
    uint32_t AddToken(JsonKind kind, uint32_t at = 0, uint32_t count = 0) {
        if constexpr (!kKeepValues) {
            return 0;
        } else {
            auto& tokens = document_->tokens_;
            const auto index = static_cast<uint32_t>(tokens.size());
            if (!open_.empty() && open_.back().array) {
                pending_.push_back(index);
            }
            JsonDocument::Token token;
            token.at = at;
            token.count = count;
            token.end = index + 1;
            token.kind = kind;
            tokens.push_back(token);
            return index;
        }
    }

    bool ReadKey() {
        SkipBlanks();
        if (p_ == end_) {
            return Ended();
        }
        if (*p_ != '"') {
            return StopAtToken();
        }
        ++p_;
        uint32_t index = 0;
        if constexpr (kKeepValues) {
            auto& tokens = document_->tokens_;
            index = static_cast<uint32_t>(tokens.size());
            JsonDocument::Token token;
            token.end = index + 1;
            token.kind = JsonKind::String;
            tokens.push_back(token);  // never an array's element
        }
        if (!ReadString(index)) {
            return false;
        }
        if constexpr (kKeepValues) {
            ++document_->tokens_[open_.back().token].count;
        }
        SkipBlanks();
        if (p_ == end_) {
            return Ended();
        }
        if (*p_ != ':') {
            return StopAtToken();
        }
        ++p_;
        return true;
    }

    Step ReadValue() {
        SkipBlanks();
        if (p_ == end_) {
            Ended();
            return Step::Failed;
        }
        bool read = false;
        switch (*p_) {
            case '{':
            case '[':
                return OpenContainer();
            case '"':
                ++p_;
                read = ReadString(AddToken(JsonKind::String));
                break;
            case 't':
                read = ReadWord("true", JsonKind::True);
                break;
            case 'f':
                read = ReadWord("false", JsonKind::False);
                break;
            case 'n':
                read = ReadWord("null", JsonKind::Null);
                break;
            default:
                read = *p_ == '-' || (*p_ >= '0' && *p_ <= '9') ? ReadNumber() : StopAtToken();
                break;
        }
        return read ? Step::Whole : Step::Failed;
    }

    Step OpenContainer() {
        if (open_.size() >= size_t(kMaxJsonDepth)) {
            Fail(JsonStopKind::TooDeep, p_);
            return Step::Failed;
        }
        const bool object = *p_++ == '{';
        const uint32_t token = AddToken(object ? JsonKind::Object : JsonKind::Array);
        open_.push_back({token, !object, pending_.size()});
        SkipBlanks();
        if (p_ != end_ && *p_ == (object ? '}' : ']')) {
            ++p_;
            Close();
            return Step::Whole;
        }
        if (object && !ReadKey()) {
            return Step::Failed;
        }
        return Step::Opened;
    }

    void Close() {
        const Open open = open_.back();
        open_.pop_back();
        if constexpr (kKeepValues) {
            JsonDocument::Token& token = document_->tokens_[open.token];
            token.end = static_cast<uint32_t>(document_->tokens_.size());
            if (token.kind == JsonKind::Array) {
                auto& elements = document_->elements_;
                token.at = static_cast<uint32_t>(elements.size());
                token.count = static_cast<uint32_t>(pending_.size() - open.pending);
                elements.insert(elements.end(),
                                pending_.begin() + static_cast<std::ptrdiff_t>(open.pending),
                                pending_.end());
                pending_.resize(open.pending);
            }
        }
    }

    // The rest of a word whose first letter is at p_.
    bool SkipWord(std::string_view word) {
        for (const char c : word) {
            if (p_ == end_) {
                return Ended();
            }
            if (*p_ != static_cast<unsigned char>(c)) {
                return Fail(JsonStopKind::Unexpected, p_);
            }
            ++p_;
        }
        return true;
    }

    bool ReadWord(std::string_view word, JsonKind kind) {
        if (static_cast<size_t>(end_ - p_) >= word.size() &&
            std::memcmp(p_, word.data(), word.size()) == 0) {
            p_ += word.size();
        } else if (!SkipWord(word)) {
            return false;
        }
        AddToken(kind);
        return true;
    }

    // After the opening quote: checks the characters up to the closing quote (left at p_); the
    // escapes are only checked here and decoded when the string is asked for. This and the
    // number's scan are inlined where they are read, as the reader's inner loops.
    [[gnu::always_inline]] bool SkipString(bool& escaped) {
        for (;;) {
            // Plain characters and two-byte letters (Cyrillic) by a table; any other byte
            // (a longer sequence, the end, an escape, a control character) looked at below.
            while (end_ - p_ >= 2) {
                const CharacterClass kind = kCharacterClasses[*p_];
                if (kind == CharacterClass::Plain) {
                    ++p_;
                } else if (kind == CharacterClass::TwoByteLead && (p_[1] & 0xC0) == 0x80) {
                    p_ += 2;
                } else {
                    break;
                }
            }
            if (p_ == end_) {
                return Ended();
            }
            if (*p_ >= 0x80) {
                if (!SkipMultiByte()) {
                    return false;
                }
                continue;
            }
            if (*p_ >= 0x20 && *p_ != '"' && *p_ != '\\') {
                ++p_;  // the last byte of the text, plain: the text cannot end here anyway
                continue;
            }
            if (*p_ < 0x20) {
                return Fail(JsonStopKind::BadString, p_);
            }
            if (*p_ == '"') {
                return true;
            }
            if (!CheckEscape()) {
                return false;
            }
            escaped = true;
        }
    }

    // After the opening quote: a string, its place noted in its token.
    bool ReadString([[maybe_unused]] uint32_t index) {
        const uint32_t at = Offset();
        bool escaped = false;
        if (!SkipString(escaped)) {
            return false;
        }
        if constexpr (kKeepValues) {
            JsonDocument::Token& token = document_->tokens_[index];
            token.at = at;
            token.count = Offset() - at;
            token.escaped = escaped;
        }
        ++p_;  // the closing quote
        return true;
    }

    // The well-formed UTF-8 sequence of two to four bytes here (RFC 3629).
    bool SkipMultiByte() {
        const unsigned char lead = *p_;
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return Fail(JsonStopKind::BadString, p_);
        }
        for (int i = 1; i < length; ++i) {
            const unsigned char* byte = p_ + i;
            if (byte == end_) {
                return Ended();
            }
            if (*byte < (i == 1 ? low : 0x80) || *byte > (i == 1 ? high : 0xBF)) {
                return Fail(JsonStopKind::BadString, byte);
            }
        }
        p_ += length;
        return true;
    }

    // At a backslash.
    bool CheckEscape() {
        ++p_;
        if (p_ == end_) {
            return Ended();
        }
        switch (*p_) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                ++p_;
                return true;
            case 'u':
                ++p_;
                return CheckUnicodeEscape();
            default:
                return Fail(JsonStopKind::BadString, p_);
        }
    }

    // After "\u": four hex digits.
    bool ReadCodeUnit(int& unit) {
        unit = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            if (p_ == end_) {
                return Ended();
            }
            const int digit = HexDigit(*p_);
            if (digit < 0) {
                return Fail(JsonStopKind::BadString, p_);
            }
            unit = unit * 16 + digit;
        }
        return true;
    }

    // A surrogate is taken only as the first of a pair of escapes.
    bool CheckUnicodeEscape() {
        int unit = 0;
        if (!ReadCodeUnit(unit)) {
            return false;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return Fail(JsonStopKind::BadString, p_ - 1);
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            return true;
        }
        for (const unsigned char c : {'\\', 'u'}) {
            if (p_ == end_) {
                return Ended();
            }
            if (*p_ != c) {
                return Fail(JsonStopKind::BadString, p_);
            }
            ++p_;
        }
        int second = 0;
        if (!ReadCodeUnit(second)) {
            return false;
        }
        return (second >= 0xDC00 && second <= 0xDFFF) || Fail(JsonStopKind::BadString, p_ - 1);
    }

    [[gnu::always_inline]] bool SkipDigits() {
        const unsigned char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
            ++p_;
        }
        if (p_ != start) {
            return true;
        }
        return p_ == end_ ? Ended() : Fail(JsonStopKind::Unexpected, p_);
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? from p_; `integerEnd` is where its
    // integer part ends and `whole` whether it is all there is.
    [[gnu::always_inline]] bool SkipNumber(const unsigned char** integerEnd = nullptr,
                                           bool* whole = nullptr) {
        if (*p_ == '-') {
            ++p_;
        }
        if (p_ != end_ && *p_ == '0') {
            ++p_;
        } else if (!SkipDigits()) {
            return false;
        }
        if (integerEnd != nullptr) {
            *integerEnd = p_;
        }
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            integer = false;
            if (!SkipDigits()) {
                return false;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            integer = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (!SkipDigits()) {
                return false;
            }
        }
        if (whole != nullptr) {
            *whole = integer;
        }
        return true;
    }

    // A number out of the double range is noted and read on: a text that is wrong or cut off
    // after it is said to be so.
    bool ReadNumber() {
        const unsigned char* start = p_;
        const bool negative = *p_ == '-';
        const unsigned char* integerEnd = nullptr;
        bool whole = true;
        if (!SkipNumber(&integerEnd, &whole)) {
            return false;
        }
        const std::string_view text(reinterpret_cast<const char*>(start),
                                    static_cast<size_t>(p_ - start));
        JsonKind kind = JsonKind::Float;
        if (whole && FitsWhole(start + (negative ? 1 : 0), integerEnd, negative)) {
            kind = negative ? JsonKind::Integer : JsonKind::Unsigned;
        } else if (!std::isfinite(ParseFloat(text)) && outOfRange_ == nullptr) {
            outOfRange_ = start;
        }
        AddToken(kind, static_cast<uint32_t>(start - begin_), static_cast<uint32_t>(text.size()));
        return true;
    }

    JsonDocument* document_;
    const unsigned char* p_;
    const unsigned char* const begin_;
    const unsigned char* const end_;
    std::vector<Open> open_;
    std::vector<uint32_t> pending_;              // the elements of the open arrays, innermost last
    const unsigned char* outOfRange_ = nullptr;  // the first number beyond the double range
    JsonStop stop_;
    bool endedAtNul_ = false;
};

std::optional<JsonDocument> JsonDocument::Read(QByteArray text, JsonStop* stop) {
    JsonDocument document;
    document.text_ = std::move(text);
    const auto* begin = reinterpret_cast<const unsigned char*>(document.text_.constData());
    JsonReading<true> reading(begin, begin + document.text_.size(), &document);
    const bool read = reading.Read();
    if (stop != nullptr) {
        *stop = reading.Stop();
    }
    if (!read) {
        return std::nullopt;
    }
    document.endedAtNul_ = reading.EndedAtNul();
    return document;
}

JsonStop JsonDocument::Check(QByteArrayView text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    JsonReading<false> reading(begin, begin + text.size(), nullptr);
    reading.Read();
    return reading.Stop();
}

std::string_view JsonValue::Raw() const {
    const JsonDocument::Token& token = document_->tokens_[token_];
    return std::string_view(document_->text_.constData() + token.at, token.count);
}

std::string JsonValue::MemberName() const {
    if (!document_->tokens_[token_].escaped) {
        return std::string(Raw());
    }
    std::string name;
    AppendUnescaped(name, Raw());
    return name;
}

size_t JsonValue::Size() const {
    switch (Kind()) {
        case JsonKind::Array:
            return document_->tokens_[token_].count;
        case JsonKind::Object: {
            std::unordered_set<std::string> names;
            ForEachMember(
                [&](std::string name, const JsonValue&) { names.insert(std::move(name)); });
            return names.size();
        }
        default:
            return 0;
    }
}

JsonValue JsonValue::operator[](size_t index) const {
    const JsonDocument::Token& token = document_->tokens_[token_];
    return JsonValue(document_, document_->elements_[token.at + index]);
}

JsonValue::Elements JsonValue::Items() const {
    if (!IsArray()) {
        return Elements(document_, nullptr, nullptr);
    }
    const JsonDocument::Token& token = document_->tokens_[token_];
    const uint32_t* first = document_->elements_.data() + token.at;
    return Elements(document_, first, first + token.count);
}

std::optional<JsonValue> JsonValue::Member(std::string_view name) const {
    if (!IsObject()) {
        return std::nullopt;
    }
    const auto& tokens = document_->tokens_;
    std::optional<JsonValue> found;
    uint32_t at = token_ + 1;
    for (uint32_t i = 0; i < tokens[token_].count; ++i) {
        const JsonValue key(document_, at);
        if (tokens[at].escaped ? key.MemberName() == name : key.Raw() == name) {
            found = JsonValue(document_, at + 1);  // a repeated name takes its last value
        }
        at = tokens[at + 1].end;
    }
    return found;
}

std::string JsonValue::StringValue() const {
    if (!IsString()) {
        return {};
    }
    return MemberName();
}

uint64_t JsonValue::UnsignedValue() const {
    const std::string_view raw = Raw();
    const auto* digits = reinterpret_cast<const unsigned char*>(raw.data());
    return *Magnitude(digits, digits + raw.size());
}

int64_t JsonValue::IntegerValue() const {
    const std::string_view raw = Raw();  // "-" and digits
    const auto* digits = reinterpret_cast<const unsigned char*>(raw.data()) + 1;
    const uint64_t magnitude = *Magnitude(digits, digits + raw.size() - 1);
    return magnitude == kLowestMagnitude ? std::numeric_limits<int64_t>::min()
                                         : -static_cast<int64_t>(magnitude);
}

double JsonValue::FloatValue() const {
    return ParseFloat(Raw());
}

void JsonValue::AppendCompactText(std::string& out) const {
    switch (Kind()) {
        case JsonKind::Null:
            out += "null";
            return;
        case JsonKind::False:
            out += "false";
            return;
        case JsonKind::True:
            out += "true";
            return;
        case JsonKind::String:
            if (document_->tokens_[token_].escaped) {
                AppendQuoted(out, StringValue());
            } else {
                // Accepted text without escapes has no quote, backslash or control character.
                out.push_back('"');
                out += Raw();
                out.push_back('"');
            }
            return;
        case JsonKind::Unsigned:
            out += std::to_string(UnsignedValue());
            return;
        case JsonKind::Integer:
            out += std::to_string(IntegerValue());
            return;
        case JsonKind::Float:
            // nlohmann's shortest round-trip form ("0.5", "1e+20", "100.0", "-0.0").
            out += nlohmann::json(FloatValue()).dump();
            return;
        case JsonKind::Array: {
            out.push_back('[');
            bool first = true;
            for (const JsonValue element : Items()) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                element.AppendCompactText(out);
            }
            out.push_back(']');
            return;
        }
        case JsonKind::Object:
            AppendCompactMembers(out);
            return;
    }
}

// Each name once, in its first place, with its last value.
void JsonValue::AppendCompactMembers(std::string& out) const {
    std::vector<std::pair<std::string, JsonValue>> members;
    ForEachMember([&](std::string name, const JsonValue& value) {
        members.emplace_back(std::move(name), value);
    });
    // Where each name is first and last; few members are compared one by one.
    std::vector<size_t> lastOf(members.size());
    std::vector<bool> repeat(members.size(), false);
    if (members.size() <= 16) {
        for (size_t i = 0; i < members.size(); ++i) {
            lastOf[i] = i;
            for (size_t j = 0; j < i; ++j) {
                if (!repeat[j] && members[j].first == members[i].first) {
                    lastOf[j] = i;
                    repeat[i] = true;
                    break;
                }
            }
        }
    } else {
        std::unordered_map<std::string_view, size_t> firstOf;
        firstOf.reserve(members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            lastOf[i] = i;
            const auto [place, added] = firstOf.emplace(members[i].first, i);
            if (!added) {
                lastOf[place->second] = i;
                repeat[i] = true;
            }
        }
    }
    out.push_back('{');
    bool first = true;
    for (size_t i = 0; i < members.size(); ++i) {
        if (repeat[i]) {
            continue;
        }
        if (!first) {
            out.push_back(',');
        }
        first = false;
        AppendQuoted(out, members[i].first);
        out.push_back(':');
        members[lastOf[i]].second.AppendCompactText(out);
    }
    out.push_back('}');
}

std::string JsonValue::CompactText() const {
    std::string text;
    AppendCompactText(text);
    return text;
}

QString JsonValue::TextForm() const {
    if (IsString()) {
        if (!document_->tokens_[token_].escaped) {
            const std::string_view raw = Raw();
            return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
        }
        return QString::fromStdString(StringValue());
    }
    return QString::fromStdString(CompactText());
}

}  // namespace orgvizor
