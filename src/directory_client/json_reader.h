#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orgvizor {

// The kinds of values, with numbers told apart as nlohmann's parser tells them: whole numbers
// that fit 64 bits unsigned (Unsigned) or, when negative, signed (Integer); any other number
// Float.
enum class JsonKind : uint8_t {
    Null,
    False,
    True,
    String,
    Unsigned,
    Integer,
    Float,
    Array,
    Object
};

class JsonDocument;

// Why reading a text stopped short of whole JSON.
enum class JsonStopKind : uint8_t {
    None,        // the text is whole JSON
    TextEnded,   // the text ended inside a value (a token cut short, none at all): cut off
    Unexpected,  // a token that cannot stand there, or a byte that starts none
    BadString,   // a string's control character, escape, lone surrogate or invalid UTF-8
    OutOfRange,  // a number beyond the double range in a text otherwise well-formed
    TooDeep,     // containers nested deeper than kMaxJsonDepth
    TooLong      // a text of 4 GiB or more
};

// Where and why reading a text stopped. `at` is the byte offset where reading stopped: the end of
// the text when it ended, the first byte of a token that cannot stand there, the byte of a
// string that makes it invalid (the last digit of a surrogate's escape), the first byte of a
// number out of range, the bracket too deep; 0 for a text too long. As nlohmann's parser reads
// tokens whole before judging them, a token that cannot stand where it is but runs to the end
// of the text unfinished counts as TextEnded, as it does there.
struct JsonStop {
    JsonStopKind kind = JsonStopKind::None;
    size_t at = 0;
};

// A value of a document read by JsonDocument::Read. A small view: it refers to its document
// and is valid as long as the document lives where it is (not moved).
class JsonValue {
  public:
    // A null value that belongs to no document.
    JsonValue() = default;

    JsonKind Kind() const;
    bool IsNull() const { return Kind() == JsonKind::Null; }
    bool IsString() const { return Kind() == JsonKind::String; }
    bool IsArray() const { return Kind() == JsonKind::Array; }
    bool IsObject() const { return Kind() == JsonKind::Object; }

    // The elements of an array, the distinct member names of an object, 0 for anything else.
    size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // Element `index` of an array; the caller checks that there is one.
    JsonValue operator[](size_t index) const;
    // The value of the member named so (for a repeated name, its last value); nothing when
    // there is no such member or the value is not an object.
    std::optional<JsonValue> Member(std::string_view name) const;

    // A string's characters; empty for any other kind.
    std::string StringValue() const;
    // The value of a number of that kind (the caller checks the kind).
    uint64_t UnsignedValue() const;
    int64_t IntegerValue() const;
    double FloatValue() const;

    // The compact JSON text of the value as nlohmann's dump() writes it: members in their
    // first place with their last value, numbers in their shortest form, strings with
    // quotes, backslashes and control characters escaped, other characters as they are.
    std::string CompactText() const;
    // A string's characters; anything else its compact JSON text ("null" for null).
    QString TextForm() const;

    // Calls each(name, value) for every member of an object in the order of the text, a
    // repeated name as often as it appears.
    template <typename Each>
    void ForEachMember(Each each) const;

    // The elements of an array, in order; nothing for any other kind.
    class Elements;
    Elements Items() const;

  private:
    friend class JsonDocument;
    JsonValue(const JsonDocument* document, uint32_t token) : document_(document), token_(token) {}

    std::string_view Raw() const;    // a string's or number's text as it stands
    std::string MemberName() const;  // for a member name's token
    void AppendCompactText(std::string& out) const;
    void AppendCompactMembers(std::string& out) const;

    const JsonDocument* document_ = nullptr;
    uint32_t token_ = 0;
};

// A JSON text read once into a flat list of its values (no tree of allocated nodes), which
// JsonValue views read without copying; strings are decoded only when asked for.
class JsonDocument {
  public:
    // Reads JSON text (UTF-8, an optional byte-order mark first). Accepts exactly the texts
    // that nlohmann's parser accepts, with the same values (member order, numbers), except
    // that containers nested deeper than kMaxJsonDepth are refused: invalid UTF-8, control
    // characters in strings, lone surrogates, numbers out of the double range and anything
    // after the value are refused (a NUL byte ends the text, as it does for nlohmann), and so
    // is a text of 4 GiB or more (its values are placed by 32-bit offsets; answers are cut off
    // far below). Numbers read the same in every locale. Nothing when the text is not JSON;
    // then `stop`, when given, says where and why reading stopped (otherwise it is None).
    static std::optional<JsonDocument> Read(QByteArray text, JsonStop* stop = nullptr);
    // Where and why Read would stop, found in the same one pass without keeping any value: the
    // memory it takes is that of the containers open at a time, whatever the text's size.
    static JsonStop Check(QByteArrayView text);

    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    JsonValue Root() const { return JsonValue(this, 0); }
    // Whether the value ended at a NUL byte with more of the text after it (which was not read).
    bool EndedAtNul() const { return endedAtNul_; }

  private:
    friend class JsonValue;
    template <bool kKeepValues>
    friend class JsonReading;
    JsonDocument() = default;

    struct Token {
        uint32_t at = 0;     // strings and numbers: their text's offset; arrays: first element's
                             // entry in elements_
        uint32_t count = 0;  // strings and numbers: their text's length; containers: elements,
                             // or members with repeats
        uint32_t end = 0;    // the token after the value and everything in it
        JsonKind kind = JsonKind::Null;
        bool escaped = false;  // a string with escapes in its text
    };

    QByteArray text_;
    std::vector<Token> tokens_;
    // The tokens of every array's elements, each array's in one run.
    std::vector<uint32_t> elements_;
    bool endedAtNul_ = false;
};

// The deepest nesting of containers that an answer may have. Deeper texts are refused: what
// works on the value afterwards (its text form among others) goes down it recursively.
inline constexpr int kMaxJsonDepth = 512;

class JsonValue::Elements {
  public:
    class Iterator {
      public:
        Iterator(const JsonDocument* document, const uint32_t* at) : document_(document), at_(at) {}
        JsonValue operator*() const { return JsonValue(document_, *at_); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

      private:
        const JsonDocument* document_;
        const uint32_t* at_;
    };
    Elements(const JsonDocument* document, const uint32_t* first, const uint32_t* last)
        : document_(document), first_(first), last_(last) {}
    Iterator begin() const { return Iterator(document_, first_); }
    Iterator end() const { return Iterator(document_, last_); }

  private:
    const JsonDocument* document_;
    const uint32_t* first_;
    const uint32_t* last_;
};

inline JsonKind JsonValue::Kind() const {
    return document_ == nullptr ? JsonKind::Null : document_->tokens_[token_].kind;
}

template <typename Each>
void JsonValue::ForEachMember(Each each) const {
    if (!IsObject()) {
        return;
    }
    const auto& tokens = document_->tokens_;
    uint32_t at = token_ + 1;
    for (uint32_t i = 0; i < tokens[token_].count; ++i) {
        const JsonValue name(document_, at);
        const JsonValue value(document_, at + 1);
        each(name.MemberName(), value);
        at = tokens[at + 1].end;
    }
}

// One pass over a text's brackets outside strings: how deep they go, whether all are closed, and
// whether the text ends inside a string. Far cheaper than parsing.
struct BracketPass {
    int depth = 0;  // opened minus closed at the end
    int deepest = 0;
    bool inString = false;
};

template <typename Char>
BracketPass PassBrackets(const Char* p, const Char* end) {
    BracketPass pass;
    while (p != end) {
        const auto c = static_cast<char32_t>(*p++);
        if (c == U'"') {
            // Most of an answer is string contents: run to the next quote or backslash.
            for (;;) {
                while (p != end && *p != Char('"') && *p != Char('\\')) {
                    ++p;
                }
                if (p == end || (*p == Char('\\') && end - p < 2)) {
                    pass.inString = true;
                    return pass;
                }
                if (*p == Char('"')) {
                    ++p;
                    break;
                }
                p += 2;  // a backslash and the character it escapes
            }
        } else if (c == U'{' || c == U'[') {
            pass.deepest = std::max(pass.deepest, ++pass.depth);
        } else if (c == U'}' || c == U']') {
            --pass.depth;
        }
    }
    return pass;
}

}  // namespace orgvizor
