#include "directory_client/json_reader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/c_locale.h"

namespace orgvizor {
namespace {

// Builds the tree the way Json::parse does, but each container only once its elements are all
// read. Json::parse adds every member to its object as it comes; the object keeps its members in
// a vector whose constant keys make the elements copyable only, so each time the vector grows it
// deep-copies every member read so far, whole nested records included. Here the elements of the
// open containers wait on two stacks shared by all of them (which keep their room from one
// container to the next) and are moved into a container made for exactly their number.
class TreeBuilder {
  public:
    // Objects up to this many members find a repeated name by searching their members.
    static constexpr size_t kMembersFoundBySearch = 16;

    void Add(Json&& value) { values_.push_back(std::move(value)); }
    void Open(bool object) { open_.push_back({values_.size(), names_.size(), object}); }
    void Key(const std::string& name) { names_.push_back(name); }
    // Makes the innermost open container of the elements read into it.
    void Close() {
        const Start start = open_.back();
        open_.pop_back();
        Json container = start.object ? TakeObject(start) : TakeArray(start);
        values_.resize(start.value);
        names_.resize(start.name);
        Add(std::move(container));
    }
    bool AnyOpen() const { return !open_.empty(); }
    // Forgets what an earlier text left (after a refused one), keeping the room.
    void Clear() {
        values_.clear();
        names_.clear();
        open_.clear();
    }
    // Gives back the room of an unusually large text, so that one such answer does not hold it.
    void Release(size_t keptElements) {
        if (values_.capacity() > keptElements || names_.capacity() > keptElements ||
            open_.capacity() > keptElements) {
            *this = TreeBuilder();
        }
    }
    size_t Depth() const { return open_.size(); }
    bool InObject() const { return open_.back().object; }
    Json TakeResult() { return std::move(values_.back()); }

  private:
    struct Start {
        size_t value;
        size_t name;
        bool object;
    };

    // A repeated name keeps its first place and takes the last value, as in Json::parse.
    Json TakeObject(const Start& start) {
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        const size_t count = values_.size() - start.value;
        members.reserve(count);
        if (count <= kMembersFoundBySearch) {
            // The object's own operator[] would copy each name and assign each value once more.
            for (size_t i = start.value, n = start.name; i < values_.size(); ++i, ++n) {
                const auto same = std::find_if(members.begin(), members.end(),
                                               [&](const auto& m) { return m.first == names_[n]; });
                if (same != members.end()) {
                    same->second = std::move(values_[i]);
                } else {
                    members.emplace_back(std::move(names_[n]), std::move(values_[i]));
                }
            }
            return object;
        }
        // The object's own lookup searches its members one by one; for many members an index
        // of the names keeps the whole object linear. The names it views stay in place, since
        // the members' room was reserved above.
        std::unordered_map<std::string_view, size_t> placeOf;
        placeOf.reserve(count);
        for (size_t i = start.value, n = start.name; i < values_.size(); ++i, ++n) {
            const auto found = placeOf.find(names_[n]);
            if (found != placeOf.end()) {
                (members.begin() + std::ptrdiff_t(found->second))->second = std::move(values_[i]);
                continue;
            }
            members.emplace_back(std::move(names_[n]), std::move(values_[i]));
            placeOf.emplace(members.back().first, members.size() - 1);
        }
        return object;
    }

    Json TakeArray(const Start& start) {
        Json array(Json::value_t::array);
        auto& elements = array.get_ref<Json::array_t&>();
        elements.reserve(values_.size() - start.value);
        const auto first = values_.begin() + static_cast<std::ptrdiff_t>(start.value);
        elements.insert(elements.end(), std::make_move_iterator(first),
                        std::make_move_iterator(values_.end()));
        return array;
    }

    std::vector<Json> values_;        // the elements of the open containers, innermost last
    std::vector<std::string> names_;  // the member names of the open objects
    std::vector<Start> open_;         // the open containers: where their elements begin
};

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

// The room a reader's stacks and buffers grew to, kept for the next text read.
struct ReaderRoom {
    // Far above what any container of a service answer holds, or any string of one is long.
    static constexpr size_t kKeptElements = 4096;
    static constexpr size_t kKeptTextBytes = size_t(64) << 10;

    void Release() {
        builder.Release(kKeptElements);
        if (text.capacity() > kKeptTextBytes) {
            std::string().swap(text);
        }
        if (number.capacity() > kKeptTextBytes) {
            std::string().swap(number);
        }
    }

    TreeBuilder builder;
    std::string text;
    std::string number;
};

class Reader {
  public:
    Reader(std::string_view text, ReaderRoom& room)
        : p_(reinterpret_cast<const unsigned char*>(text.data())),
          end_(p_ + text.size()),
          builder_(room.builder),
          text_(room.text),
          number_(room.number) {
        builder_.Clear();
    }

    std::optional<Json> Read() {
        if (!SkipByteOrderMark() || !ReadDocument()) {
            return std::nullopt;
        }
        return builder_.TakeResult();
    }

  private:
    enum class Next { Value, Key, AfterValue };

    bool SkipByteOrderMark() {
        if (p_ == end_ || *p_ != 0xEF) {
            return true;
        }
        if (end_ - p_ < 3 || p_[1] != 0xBB || p_[2] != 0xBF) {
            return false;
        }
        p_ += 3;
        return true;
    }

    void SkipBlanks() {
        while (p_ != end_ && IsBlank(*p_)) {
            ++p_;
        }
    }

    // Takes the next character when it is the one expected.
    bool Take(unsigned char expected) {
        SkipBlanks();
        if (p_ != end_ && *p_ == expected) {
            ++p_;
            return true;
        }
        return false;
    }

    // The open containers are kept on the builder's stack, so any depth reads without recursion.
    bool ReadDocument() {
        Next next = Next::Value;
        for (;;) {
            switch (next) {
                case Next::Value:
                    if (!ReadValue(next)) {
                        return false;
                    }
                    break;
                case Next::Key:
                    if (!Take('"') || !ReadString(text_)) {
                        return false;
                    }
                    builder_.Key(text_);
                    if (!Take(':')) {
                        return false;
                    }
                    next = Next::Value;
                    break;
                case Next::AfterValue:
                    SkipBlanks();
                    if (!builder_.AnyOpen()) {
                        // A NUL byte ends the text, as it does for nlohmann's reader.
                        return p_ == end_ || *p_ == 0;
                    }
                    if (!CloseOrContinue(next)) {
                        return false;
                    }
                    break;
            }
        }
    }

    bool CloseOrContinue(Next& next) {
        if (p_ == end_) {
            return false;
        }
        const bool inObject = builder_.InObject();
        if (*p_ == ',') {
            ++p_;
            next = inObject ? Next::Key : Next::Value;
            return true;
        }
        if (*p_ != (inObject ? '}' : ']')) {
            return false;
        }
        ++p_;
        builder_.Close();
        next = Next::AfterValue;
        return true;
    }

    bool ReadValue(Next& next) {
        SkipBlanks();
        if (p_ == end_) {
            return false;
        }
        next = Next::AfterValue;
        switch (*p_) {
            case '{':
            case '[':
                return OpenContainer(next);
            case '"':
                ++p_;
                if (!ReadString(text_)) {
                    return false;
                }
                builder_.Add(Json(text_));  // a copy of the exact size; text_ keeps its room
                return true;
            case 't':
                return ReadWord("true", Json(true));
            case 'f':
                return ReadWord("false", Json(false));
            case 'n':
                return ReadWord("null", Json());
            default:
                return ReadNumber();
        }
    }

    bool OpenContainer(Next& next) {
        if (builder_.Depth() >= size_t(kMaxJsonDepth)) {
            return false;
        }
        const bool object = *p_++ == '{';
        builder_.Open(object);
        if (Take(object ? '}' : ']')) {
            builder_.Close();
            return true;
        }
        next = object ? Next::Key : Next::Value;
        return true;
    }

    bool ReadWord(std::string_view word, Json value) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word) {
            return false;
        }
        p_ += word.size();
        builder_.Add(std::move(value));
        return true;
    }

    // After the opening quote; leaves the characters in out. Runs of plain characters, multi-byte
    // ones included, are checked first and copied in one go.
    bool ReadString(std::string& out) {
        out.clear();
        for (;;) {
            const unsigned char* run = p_;
            while (p_ != end_) {
                const unsigned char c = *p_;
                if (c >= 0xC2 && c <= 0xDF && end_ - p_ >= 2 && (p_[1] & 0xC0) == 0x80) {
                    p_ += 2;  // two bytes, as Cyrillic letters are: the common case first
                } else if (c >= 0x80) {
                    const int length = MultiByteLength();
                    if (length == 0) {
                        return false;
                    }
                    p_ += length;
                } else if (c >= 0x20 && c != '"' && c != '\\') {
                    ++p_;
                } else {
                    break;
                }
            }
            out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p_ - run));
            if (p_ == end_ || *p_ < 0x20) {
                return false;
            }
            if (*p_ == '"') {
                ++p_;
                return true;
            }
            if (!ReadEscape(out)) {
                return false;
            }
        }
    }

    // The length of the well-formed UTF-8 sequence of two to four bytes here (RFC 3629), or 0.
    int MultiByteLength() const {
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
            return 0;
        }
        if (end_ - p_ < length || p_[1] < low || p_[1] > high) {
            return 0;
        }
        for (int i = 2; i < length; ++i) {
            if (p_[i] < 0x80 || p_[i] > 0xBF) {
                return 0;
            }
        }
        return length;
    }

    bool ReadEscape(std::string& out) {
        ++p_;  // the backslash
        if (p_ == end_) {
            return false;
        }
        const unsigned char c = *p_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out.push_back(static_cast<char>(c));
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                return ReadUnicodeEscape(out);
            default:
                return false;
        }
    }

    // After "\u": four hex digits, or -1.
    int ReadCodeUnit() {
        if (end_ - p_ < 4) {
            return -1;
        }
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(p_[i]);
            if (digit < 0) {
                return -1;
            }
            unit = unit * 16 + digit;
        }
        p_ += 4;
        return unit;
    }

    // A surrogate is taken only as the first of a pair of escapes.
    bool ReadUnicodeEscape(std::string& out) {
        const int unit = ReadCodeUnit();
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
            return false;
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            AppendUtf8(out, static_cast<char32_t>(unit));
            return true;
        }
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
            return false;
        }
        p_ += 2;
        const int second = ReadCodeUnit();
        if (second < 0xDC00 || second > 0xDFFF) {
            return false;
        }
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(second) - 0xDC00));
        return true;
    }

    bool SkipDigits() {
        const unsigned char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
            ++p_;
        }
        return p_ != start;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool ReadNumber() {
        const unsigned char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) {
            ++p_;
        }
        if (p_ == end_ || *p_ < '0' || *p_ > '9') {
            return false;
        }
        if (*p_ == '0') {
            ++p_;
        } else {
            SkipDigits();
        }
        const unsigned char* integerEnd = p_;
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            whole = false;
            if (!SkipDigits()) {
                return false;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            whole = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (!SkipDigits()) {
                return false;
            }
        }
        if (whole && AddWholeNumber(start + (negative ? 1 : 0), integerEnd, negative)) {
            return true;
        }
        return AddFloat(start, p_);
    }

    // False when the number does not fit its integer type: it is then read as a double.
    bool AddWholeNumber(const unsigned char* digits, const unsigned char* end, bool negative) {
        std::uint64_t magnitude = 0;
        for (const unsigned char* d = digits; d != end; ++d) {
            if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                __builtin_add_overflow(magnitude, static_cast<unsigned>(*d - '0'), &magnitude)) {
                return false;
            }
        }
        if (!negative) {
            builder_.Add(Json(static_cast<Json::number_unsigned_t>(magnitude)));
            return true;
        }
        constexpr std::uint64_t kLowest =
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        if (magnitude > kLowest) {
            return false;
        }
        const auto value = magnitude == kLowest ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(magnitude);
        builder_.Add(Json(static_cast<Json::number_integer_t>(value)));
        return true;
    }

    bool AddFloat(const unsigned char* start, const unsigned char* end) {
        number_.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
        const double value = ParseCNumber(number_.c_str());
        if (!std::isfinite(value)) {
            return false;  // beyond the double range
        }
        builder_.Add(Json(static_cast<Json::number_float_t>(value)));
        return true;
    }

    const unsigned char* p_;
    const unsigned char* const end_;
    TreeBuilder& builder_;
    std::string& text_;    // the string being read
    std::string& number_;  // a floating number's text, for strtod
};

// The rooms of the readers between two texts, one for each reader at work at once. Not
// thread_local rooms: with the emulated thread-local storage of the MinGW compilers, a
// thread_local's destructor may run after the thread's storage was freed, and crashed each
// Windows thread that had read an answer as it ended.
class ReaderRooms {
  public:
    std::unique_ptr<ReaderRoom> Take() {
        const std::lock_guard lock(mutex_);
        if (free_.empty()) {
            return std::make_unique<ReaderRoom>();
        }
        std::unique_ptr<ReaderRoom> room = std::move(free_.back());
        free_.pop_back();
        return room;
    }
    void Give(std::unique_ptr<ReaderRoom> room) {
        room->Release();
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(room));
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ReaderRoom>> free_;
};

}  // namespace

std::optional<Json> ReadJson(std::string_view text) {
    static ReaderRooms rooms;
    std::unique_ptr<ReaderRoom> room = rooms.Take();
    std::optional<Json> value = Reader(text, *room).Read();
    rooms.Give(std::move(room));
    return value;
}

}  // namespace orgvizor
