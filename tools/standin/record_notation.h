// The service's record notation in answers: {"d": values, "s": field descriptions,
// "_type": "record" or "recordset", "f": 0}, each description {"t": type, "n": name}.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

using Json = nlohmann::ordered_json;

// The field type that the service gives a value of this JSON kind.
Json FieldTypeOf(const Json& value);

Json FieldDescription(Json type, const std::string& name);

Json Record(Json values, Json fields);
Json Recordset(Json rows, Json fields);

// A record whose fields are the object's members, in their order.
Json RecordFromObject(const Json& object);

// Field descriptions for the given names, each typed by the value that the sample object holds
// under that name.
Json FieldsFromSample(const std::vector<std::string>& names, const Json& sample);

// One row: the object's values in the order of names, null where it lacks a name.
Json RowByNames(const Json& object, const std::vector<std::string>& names);

}  // namespace standin
