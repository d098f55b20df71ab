/*
 * Turns one company's stored JSON, or a page of companies, into the answers a client of the
 * service receives. Each kind of result is put together as rows of positional values beside a list
 * of field descriptions, using Record, Recordset, RowByNames and FieldsFromSample. One list of
 * names drives both the rows and the fields, so a value and its description meet by position
 * alone; changing the order on one side means changing it on the other. RpcResult and RpcError
 * then put the outer envelope around a finished result or a refusal. Nothing here keeps state
 * between calls.
 */
#include "answers.h"

#include <algorithm>
#include <array>

#include "record_notation.h"

namespace standin {

namespace {

// Read by MainSection and erased by CardResult, so the two must go on using the same key.
constexpr const char* kStateField = "СостояниеНазвание";

// Anything but an object gives an empty list, which is how an empty page with a null sample row
// ends up with no fields.
std::vector<std::string> MemberNames(const Json& object, const std::string& omitted) {
    std::vector<std::string> names;
    if (!object.is_object()) {
        return names;
    }
    for (const auto& [name, value] : object.items()) {
        if (name != omitted) {
            names.push_back(name);
        }
    }
    return names;
}

// The three places are id, title and data, in the order in which AccordionData describes them.
Json AccordionSection(const char* id, const char* title, Json content) {
    return Json::array({id, title, std::move(content)});
}

// The courts may be given as {"истец": n, "ответчик": m} or as the list of {subtitle, value}
// entries itself (to give repeated or odd subtitles).
Json CourtValues(const Json& courts) {
    // A ready list passes through untouched, with any repeated subtitles; an object could not hold
    // the same key twice.
    if (courts.is_array()) {
        return courts;
    }
    Json values = Json::array();
    // {"истец": 2, "ответчик": 5} becomes
    // [{"subtitle":"истец","value":2},{"subtitle":"ответчик","value":5}].
    for (const auto& [subtitle, value] : courts.items()) {
        Json entry = Json::object();
        entry["subtitle"] = subtitle;
        entry["value"] = value;
        values.push_back(std::move(entry));
    }
    return values;
}

// The fleet section carries the count as the last member of its first value object, so that
// the text after "Автопарк компании" holds "value":<count>} before its first closing bracket.
Json FleetSection(const Json& fleet) {
    // No member may come after "value" in this object, nor any object after this one in the list,
    // or the text described above changes.
    Json total = Json::object();
    total["subtitle"] = "Всего";
    total["value"] = fleet;
    Json content = Json::object();
    content["values"] = Json::array({std::move(total)});
    return AccordionSection("transport", "Автопарк компании", std::move(content));
}

// A card without a state gets a null value here, and the section itself stays.
Json MainSection(const Json& spp) {
    Json state = Json::object();
    state["subtitle"] = "Статус";
    state["value"] = spp.value(kStateField, Json());
    Json content = Json::object();
    content["values"] = Json::array({std::move(state)});
    return AccordionSection("main", "Главное", std::move(content));
}

// The card must hold "spp_data", because operator[] on a const value does not check for a missing
// key. The courts and the fleet are optional: a missing member and a null one both leave the
// section out, while a fleet of 0 is not null and gives a section that shows 0.
Json AccordionData(const Json& card) {
    Json sections = Json::array();
    sections.push_back(MainSection(card["spp_data"]));
    const Json courts = card.value("courts", Json());
    if (!courts.is_null()) {
        Json content = Json::object();
        content["values"] = CourtValues(courts);
        sections.push_back(AccordionSection("courts", "Суды", std::move(content)));
    }
    const Json fleet = card.value("fleet", Json());
    if (!fleet.is_null()) {
        sections.push_back(FleetSection(fleet));
    }
    Json fields =
        Json::array({FieldDescription("Строка", "id"), FieldDescription("Строка", "title"),
                     FieldDescription("JSON-объект", "data")});
    return Recordset(std::move(sections), std::move(fields));
}

// The row must have this member, since a const lookup by operator[] does not create it.
Json CompanyIdValue(const Company& company) {
    return company.row["ИдентификаторСПП"];
}

// Contact fields: every name that any row of any group uses, in order of first use; the type
// comes from the first row that holds a value other than null.
std::vector<std::string> ContactFieldNames(const Json& groups) {
    // The names are searched one by one instead of being put in a set, because their order becomes
    // the order of the columns.
    std::vector<std::string> names;
    for (const Json& group : groups) {
        if (!group.is_array()) {
            continue;
        }
        for (const Json& row : group) {
            for (const auto& [name, value] : row.items()) {
                if (std::find(names.begin(), names.end(), name) == names.end()) {
                    names.push_back(name);
                }
            }
        }
    }
    return names;
}

// A value once found is not replaced: for rows holding null, "x" and 5 under one name the sample
// is "x". A name that is null in all rows stays null in the sample.
Json ContactSample(const Json& groups, const std::vector<std::string>& names) {
    Json sample = Json::object();
    for (const std::string& name : names) {
        sample[name] = Json();
        for (const Json& group : groups) {
            if (!group.is_array()) {
                continue;
            }
            for (const Json& row : group) {
                if (sample[name].is_null() && row.contains(name)) {
                    sample[name] = row[name];
                }
            }
        }
    }
    return sample;
}

// The index counts from 0 and the made-up names count from 1, so index 3 gives "Группа 4".
std::string ContactGroupName(std::size_t index) {
    static const std::array<std::string, 3> kNames{"Официальные", "Сотрудники", "Прочие"};
    return index < kNames.size() ? kNames[index] : "Группа " + std::to_string(index + 1);
}

}  // namespace

// The id is 1 whatever id the request carried.
Json RpcResult(Json result) {
    Json answer = Json::object();
    answer["jsonrpc"] = "2.0";
    answer["result"] = std::move(result);
    answer["id"] = 1;
    return answer;
}

Json RpcError(int code, const std::string& message) {
    Json error = Json::object();
    error["code"] = code;
    error["message"] = message;
    error["details"] = message;
    Json answer = Json::object();
    answer["jsonrpc"] = "2.0";
    answer["error"] = std::move(error);
    answer["id"] = 1;
    return answer;
}

Json SearchResult(const std::vector<const Company*>& page, const Json& sampleRow,
                  const std::string& omittedField) {
    // The first row decides the columns for the whole page. A member that only a later row has is
    // not sent, unlike in ContactsResult and CompanyRecordsResult, which gather names from all
    // rows.
    const Json& first = page.empty() ? sampleRow : page.front()->row;
    const std::vector<std::string> names = MemberNames(first, omittedField);
    Json rows = Json::array();
    for (const Company* company : page) {
        rows.push_back(RowByNames(company->row, names));
    }
    return Recordset(std::move(rows), FieldsFromSample(names, first));
}

Json CardResult(const Company& company, bool withoutState) {
    // A copy, so that erasing the state leaves the company's data as it was for later calls.
    // AccordionData below reads the original card, so its "Главное" section still shows the state.
    Json spp = company.card["spp_data"];
    if (withoutState) {
        spp.erase(kStateField);
    }
    const auto id = CompanyIdValue(company);
    // An id of 1234 goes out as -1234; an id that is not a whole number goes out unchanged.
    Json negatedId = id.is_number_integer() ? Json(-id.get<std::int64_t>()) : id;

    // Two unrelated fields around the two that the client reads, so that it has to find them
    // by name.
    Json values =
        Json::array({negatedId, RecordFromObject(spp), "public", AccordionData(company.card)});
    Json fields = Json::array(
        {FieldDescription("Число целое", "ИдО"), FieldDescription("Запись", "spp_data"),
         FieldDescription("Строка", "ВидКарточки"), FieldDescription("Выборка", "accordion_data")});
    return Record(std::move(values), std::move(fields));
}

Json ContactsResult(const Company& company) {
    const Json& groups = company.contacts;
    const std::vector<std::string> names = ContactFieldNames(groups);
    // Names and types are worked out once over all groups, so the recordsets of the groups share
    // the same columns even where a group uses just some of them.
    const Json fields = FieldsFromSample(names, ContactSample(groups, names));

    Json entries = Json::array();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        Json entry = Json::array({ContactGroupName(i)});
        // An empty list still gives a recordset, one without rows. A group that is not a list
        // gives an entry with its name alone and no second value.
        if (groups[i].is_array()) {
            Json rows = Json::array();
            for (const Json& row : groups[i]) {
                rows.push_back(RowByNames(row, names));
            }
            entry.push_back(Recordset(std::move(rows), fields));
        }
        entries.push_back(std::move(entry));
    }
    Json groupFields = Json::array(
        {FieldDescription("Строка", "Группа"), FieldDescription("Выборка", "Контакты")});
    return Recordset(std::move(entries), std::move(groupFields));
}

Json AuthenticateResult(const std::string& returnAddress) {
    Json values = Json::array({true, returnAddress});
    Json fields = Json::array(
        {FieldDescription("Логическое", "success"), FieldDescription("Строка", "redirect_url")});
    return Record(std::move(values), std::move(fields));
}

// A missing field gives an empty text, but a field that is present and null gives "null", and the
// number 12 gives "12".
std::string RowFieldText(const Company& company, const char* name) {
    const auto found = company.row.find(name);
    if (found == company.row.end()) {
        return {};
    }
    return found->is_string() ? found->get<std::string>() : found->dump();
}

Json CompanyRecordsResult(const Company& company, const std::string& name) {
    const Json list = company.records.value(name, Json::array());
    std::vector<std::string> names;
    Json sample = Json::object();
    for (const Json& row : list) {
        for (const auto& [field, value] : row.items()) {
            if (std::find(names.begin(), names.end(), field) == names.end()) {
                names.push_back(field);
            }
            // The first value other than null settles the field's type, so a null in an early row
            // does not hide the type that a later row shows.
            if (!sample.contains(field) || sample[field].is_null()) {
                sample[field] = value;
            }
        }
    }
    Json rows = Json::array();
    for (const Json& row : list) {
        rows.push_back(RowByNames(row, names));
    }
    return Recordset(std::move(rows), FieldsFromSample(names, sample));
}

}  // namespace standin
