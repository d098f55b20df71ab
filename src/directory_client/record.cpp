#include "directory_client/record.h"

#include <algorithm>

#include "common/error.h"
#include "common/text_helpers.h"

namespace orgvizor {
namespace {

// Builds the same value as Json::parse, but each object only once its members are all read.
// Json::parse adds every member to its object as it comes; the object keeps its members in a
// vector whose constant keys make the elements copyable only, so each time the vector grows it
// deep-copies every member read so far, whole nested records included. Here an object's members
// wait in a list of their own and are moved into an object reserved for all of them.
class OrderedJsonBuilder {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return Add(Json()); }
    bool boolean(bool value) { return Add(Json(value)); }
    bool number_integer(number_integer_t value) { return Add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return Add(Json(value)); }
    bool number_float(number_float_t value, const string_t& /*text*/) { return Add(Json(value)); }
    bool string(string_t& value) { return Add(Json(std::move(value))); }
    bool binary(binary_t& value) { return Add(Json::binary(std::move(value))); }
    bool start_object(std::size_t /*elements*/) {
        open_.emplace_back();
        return true;
    }
    bool key(string_t& name) {
        open_.back().names.push_back(std::move(name));
        return true;
    }
    bool end_object() {
        Level level = Close();
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        members.reserve(level.values.size());
        for (size_t i = 0; i < level.values.size(); ++i) {
            // A repeated name keeps its first place and takes the last value, as in Json::parse.
            members[std::move(level.names[i])] = std::move(level.values[i]);
        }
        return Add(std::move(object));
    }
    bool start_array(std::size_t /*elements*/) {
        open_.emplace_back();
        return true;
    }
    bool end_array() {
        Level level = Close();
        Json array(Json::value_t::array);
        array.get_ref<Json::array_t&>() = std::move(level.values);
        return Add(std::move(array));
    }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& /*error*/) {
        return false;
    }

    Json TakeResult() { return std::move(result_); }

  private:
    struct Level {
        std::vector<string_t> names;  // objects only
        std::vector<Json> values;
    };

    Level Close() {
        Level level = std::move(open_.back());
        open_.pop_back();
        return level;
    }

    bool Add(Json&& value) {
        if (open_.empty()) {
            result_ = std::move(value);
        } else {
            open_.back().values.push_back(std::move(value));
        }
        return true;
    }

    std::vector<Level> open_;  // the arrays and objects being read, innermost last
    Json result_;
};

}  // namespace

std::optional<Json> ParseAnswer(const QString& text) {
    OrderedJsonBuilder builder;
    if (!Json::sax_parse(text.toStdString(), &builder)) {
        return std::nullopt;
    }
    return builder.TakeResult();
}

namespace {

// Whether every bracket opened outside strings is closed again and the text does not end inside
// a string. Such a text did not stop early; whatever else may be wrong with it, no parse error
// comes from its end. One pass over the characters: far cheaper than parsing, and true for
// every whole answer.
bool BracketsClosed(const QString& text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (u == u'\\') {
                escaped = true;
            } else if (u == u'"') {
                inString = false;
            }
            continue;
        }
        if (u == u'"') {
            inString = true;
        } else if (u == u'{' || u == u'[') {
            ++depth;
        } else if (u == u'}' || u == u']') {
            --depth;
        }
    }
    return depth <= 0 && !inString;
}

}  // namespace

bool IsCutOffJson(const QString& text) {
    if (BracketsClosed(text)) {
        return false;
    }
    const std::string bytes = text.toStdString();
    const size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || (bytes[start] != '{' && bytes[start] != '[') ||
        Json::accept(bytes)) {
        return false;
    }
    try {
        const Json complete = Json::parse(bytes);
        (void)complete;
    } catch (const Json::parse_error& e) {
        // The parser stops where the text stops only when nothing was wrong before the end.
        return e.byte > bytes.size();
    }
    return false;
}

const Json* ResultOf(const std::optional<Json>& answer) {
    return answer ? MemberOf(*answer, "result") : nullptr;
}

const Json* MemberOf(const Json& value, const char* name) {
    if (!value.is_object()) {
        return nullptr;
    }
    const auto found = value.find(name);
    return found == value.end() ? nullptr : &*found;
}

const Json& ValueOrNull(const Json* value) {
    static const Json kNull;
    return value != nullptr ? *value : kNull;
}

QString TextForm(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

FieldIndex::FieldIndex(const Json& descriptions) {
    if (!descriptions.is_array()) {
        return;  // no fields: every lookup fails
    }
    foldedNames_.reserve(descriptions.size());
    for (const Json& entry : descriptions) {
        const Json* name = MemberOf(entry, "n");
        foldedNames_.push_back(name != nullptr ? TextForm(*name).toCaseFolded() : QString());
    }
}

bool FieldIndex::Has(const QString& name) const {
    const QString folded = name.toCaseFolded();
    return std::find(foldedNames_.begin(), foldedNames_.end(), folded) != foldedNames_.end();
}

size_t FieldIndex::Position(const QString& name) const {
    const QString folded = name.toCaseFolded();
    const auto found = std::find(foldedNames_.begin(), foldedNames_.end(), folded);
    if (found == foldedNames_.end()) {
        throw Error(QStringLiteral("В ответе сервиса нет поля \"%1\"").arg(name));
    }
    return static_cast<size_t>(found - foldedNames_.begin());
}

QString FieldIndex::Text(const Json& values, const QString& name) const {
    const size_t position = Position(name);
    if (!values.is_array()) {
        throw Error(
            QStringLiteral("Неверный формат ответа: значения поля \"%1\" не список").arg(name));
    }
    if (position >= values.size()) {
        return {};
    }
    return TrimBlanks(TextForm(values[position]));
}

QString FieldIndex::RequiredText(const Json& values, const QString& name) const {
    if (Position(name) >= AsArray(values).size()) {
        throw Error(QStringLiteral("Неверный формат ответа: в строке нет поля \"%1\"").arg(name));
    }
    return Text(values, name);
}

const Json& FieldIndex::Value(const Json& values, const QString& name) const {
    return ElementOf(values, Position(name));
}

const Json& ElementOf(const Json& array, size_t index) {
    if (!array.is_array() || index >= array.size()) {
        throw Error(QStringLiteral("Неверный формат ответа: нет элемента %1 списка").arg(index));
    }
    return array[index];
}

const Json& AsArray(const Json& value) {
    if (!value.is_array()) {
        throw Error(QStringLiteral("Неверный формат ответа: ожидался список"));
    }
    return value;
}

}  // namespace orgvizor

namespace orgvizor {

ListAnswer::ListAnswer(const QString& text) : answer(ParseAnswer(text)), result(ResultOf(answer)) {
    if (result != nullptr) {
        rows = MemberOf(*result, "d");
    }
}

QString CleanText(const QString& text) {
    return TrimBlanks(NullToEmpty(TrimBlanks(text)));
}

QString FirstOfJsonArrayText(const QString& text, const QString& field) {
    const auto parsed = ParseAnswer(text);
    if (!parsed || !parsed->is_array() || parsed->empty()) {
        throw Error(
            QStringLiteral("Неверный формат ответа: поле \"%1\" не содержит список").arg(field));
    }
    return TextForm((*parsed)[0]);
}

}  // namespace orgvizor
