#include "directory_client/record.h"

#include <algorithm>

#include "common/error.h"
#include "common/text_helpers.h"

namespace orgvizor {

std::optional<Json> ParseAnswer(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return ReadJson(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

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

bool IsCutOffJson(const QString& text) {
    return DefectOf(text) == AnswerDefect::CutOff;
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
    names_.reserve(descriptions.size());
    for (const Json& entry : descriptions) {
        const Json* name = MemberOf(entry, "n");
        names_.push_back(name != nullptr ? TextForm(*name) : QString());
    }
}

// Qt folds each character as toCaseFolded does (one for one), without making folded copies.
// Texts of different lengths never compare equal that way, and equal texts always do, so the
// two cheap checks first only spare folding.
std::optional<size_t> FieldIndex::Find(const QString& name) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].size() == name.size() &&
            (names_[i] == name || QString::compare(names_[i], name, Qt::CaseInsensitive) == 0)) {
            return i;
        }
    }
    return std::nullopt;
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
