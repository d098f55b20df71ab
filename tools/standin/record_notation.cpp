/*
 * Builds the record notation from plain JSON. Values and field descriptions travel as two parallel
 * arrays, matched by position alone, so both must be made in the same order. RecordFromObject
 * fills the two together for a single record; for a recordset, FieldsFromSample and RowByNames
 * must be given the same name list.
 */
#include "record_notation.h"

namespace standin {

Json FieldTypeOf(const Json& value) {
    if (value.is_boolean()) {
        return "Логическое";
    }
    if (value.is_number_integer() || value.is_number_unsigned()) {
        return "Число целое";
    }
    if (value.is_number_float()) {
        return "Число вещественное";
    }
    if (value.is_object()) {
        return "JSON-объект";
    }
    if (value.is_array()) {
        // Two pairs that begin with strings make this a JSON object, not an array. The elements
        // are not examined: [1, 2] is described as an array of texts too.
        return Json{{"n", "Массив"}, {"t", "Строка"}};
    }
    // Texts, and null: the service types an empty field by its declared kind, mostly text.
    return "Строка";
}

// The type is Json rather than a string because an array's type is itself an object.
Json FieldDescription(Json type, const std::string& name) {
    Json description = Json::object();
    description["t"] = std::move(type);
    description["n"] = name;
    return description;
}

namespace {

Json Notation(Json values, Json fields, const char* type) {
    Json result = Json::object();
    result["d"] = std::move(values);
    result["s"] = std::move(fields);
    result["_type"] = type;
    result["f"] = 0;
    return result;
}

}  // namespace

Json Record(Json values, Json fields) {
    return Notation(std::move(values), std::move(fields), "record");
}

Json Recordset(Json rows, Json fields) {
    return Notation(std::move(rows), std::move(fields), "recordset");
}

Json RecordFromObject(const Json& object) {
    Json values = Json::array();
    Json fields = Json::array();
    for (const auto& [name, value] : object.items()) {
        values.push_back(value);
        fields.push_back(FieldDescription(FieldTypeOf(value), name));
    }
    return Record(std::move(values), std::move(fields));
}

Json FieldsFromSample(const std::vector<std::string>& names, const Json& sample) {
    Json fields = Json::array();
    for (const std::string& name : names) {
        // value() throws on anything but an object, hence the test. Without a usable sample, or
        // when it lacks the name, the null leads to the text type.
        const Json value = sample.is_object() ? sample.value(name, Json()) : Json();
        fields.push_back(FieldDescription(FieldTypeOf(value), name));
    }
    return fields;
}

Json RowByNames(const Json& object, const std::vector<std::string>& names) {
    Json row = Json::array();
    for (const std::string& name : names) {
        // Pushing null for an absent name keeps later values in their columns: names a, b, c with
        // {"a":1,"c":3} give [1,null,3]. The row itself must be an object, or value() throws.
        row.push_back(object.value(name, Json()));
    }
    return row;
}

}  // namespace standin
