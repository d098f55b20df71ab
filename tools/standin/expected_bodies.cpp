/*
 * Builds JSON-RPC request texts by plain concatenation, so key order and spacing are fixed and
 * even a repeated key can be written. A typical builder lists values in "d" and their descriptions
 * in "s", closes the record with a shared tail, adds sorting and navigation where its method has
 * them, and passes the parameters to envelope. Values and descriptions pair by position, so the
 * two lists must change together. Nothing here parses or checks the result: a malformed or empty
 * fragment from a caller goes straight into the body.
 */
#include "expected_bodies.h"

#include <array>
#include <cstdio>

namespace standin {

namespace {

// Fixed pieces shared by several bodies. Record notation: "d", "s", "_type", "f"; every field
// description is {"t": type, "n": name}; an array of texts has the type object
// {"n":"Массив","t":"Строка"}.
constexpr std::string_view kRecordTail = R"(,"_type":"record","f":0})";
// In a recordset "d" holds rows, each an array of values; in a record it is one such row. Both
// tails start with a comma and close the object, so the text before them must end with the
// complete "s" array and leave the brace open.
constexpr std::string_view kRecordsetTail = R"(,"_type":"recordset","f":0})";
constexpr std::string_view kTextArrayType = R"({"n":"Массив","t":"Строка"})";

constexpr std::string_view kNavigationFields =
    R"("s":[{"t":"Логическое","n":"ЕстьЕще"},{"t":"Число целое","n":"РазмерСтраницы"},)"
    R"({"t":"Число целое","n":"Страница"}])";

constexpr std::string_view kSortingFields =
    R"("s":[{"t":"Логическое","n":"l"},{"t":"Строка","n":"n"},{"t":"Логическое","n":"o"}])";

constexpr std::string_view kSpecialObject =
    R"({"isDialog":true,"presto":false,"keyProperty":"ИдентификаторСПП","singleSelect":true,)"
    R"("allowTabs":[]})";

// "openOnClick" stands twice in this object; the service's web page sends it so.
constexpr std::string_view kTaxpayerSearchConfig =
    R"({"tabTemplateOptions":{"openOnClick":true},"countryCode":null,"isTablet":false,)"
    R"("keyProperty":"SppUuid","idProperty":"ИдентификаторСПП","multiSelect":false,)"
    R"("showFolders":true,"excludedKeys":[],"recursiveSelection":true,"selectionType":"leaf",)"
    R"("isDialog":true,"entity":"companies","openOnClick":true})";

// The method and params go in unescaped, so params must be a complete JSON object. The id is 1 in
// every body; the protocol is 7 for the company searches and 6 for the other calls.
std::string envelope(int protocol, std::string_view method, const std::string& params) {
    std::string body = R"({"jsonrpc":"2.0","protocol":)";
    body += std::to_string(protocol);
    body += R"(,"method":")";
    body += method;
    body += R"(","params":)";
    body += params;
    body += R"(,"id":1})";
    return body;
}

// typeJson is pasted as JSON, not as text: a simple type name must come through quotedType, while
// kTextArrayType is already an object and goes in as it stands.
std::string fieldDescription(std::string_view typeJson, std::string_view name) {
    std::string text = R"({"t":)";
    text += typeJson;
    text += R"(,"n":")";
    text += name;
    text += R"("})";
    return text;
}

std::string quotedType(std::string_view type) {
    return "\"" + std::string(type) + "\"";
}

// The values follow the order of kNavigationFields, not that of the arguments: page size "40" and
// page "2" give "d":[true,40,2], with hasMore first.
std::string navigationRecord(std::string_view pageSize, std::string_view page,
                             std::string_view hasMore = "true") {
    std::string text = R"({"d":[)";
    text += hasMore;
    text += ",";
    text += pageSize;
    text += ",";
    text += page;
    text += "],";
    text += kNavigationFields;
    text += kRecordTail;
    return text;
}

// Writes exactly one row, for example [[false,"Выручка",true]], matching the l, n, o order of
// kSortingFields. sroBody sorts by two fields and so writes its own rows.
std::string sortingRecordset(std::string_view sortField) {
    std::string text = R"({"d":[[false,")";
    text += sortField;
    text += R"(",true]],)";
    text += kSortingFields;
    text += kRecordsetTail;
    return text;
}

// Both ends are pasted unquoted, so a date must arrive with its quotes and an open end as the text
// null; an empty string would leave nothing after the colon.
std::string boundsObject(const BoundsText& bounds) {
    return R"({"startValue":)" + bounds.start + R"(,"endValue":)" + bounds.end + "}";
}

std::string searchParams(const std::string& filterRecord, std::string_view sortField,
                         std::string_view pageSize, std::string_view page) {
    return R"({"Фильтр":)" + filterRecord + R"(,"Сортировка":)" + sortingRecordset(sortField) +
           R"(,"Навигация":)" + navigationRecord(pageSize, page) + R"(,"ДопПоля":[]})";
}

// Takes the raw code and quotes it here. The array is needed even for one code, because the fields
// it fills are described with kTextArrayType.
std::string oneTextArray(std::string_view code) {
    return "[" + jsonStringLiteral(code) + "]";
}

void appendControlEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default: {
            std::array<char, 7> buffer{};
            std::snprintf(buffer.data(), buffer.size(), "\\u%04x", c);
            out += buffer.data();
        }
    }
}

}  // namespace

std::string jsonStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Where char is signed, the bytes of non-ASCII text are negative and would pass the test
        // for control characters; the cast keeps them at 0x80 and above, so they are copied
        // unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            appendControlEscape(out, c);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

// The three arguments are raw text and are escaped here; passing ready-made literals would quote
// them twice. Only they vary: the flags and the null between them are fixed, and the eight values
// match the eight descriptions in order.
std::string authenticateBody(std::string_view login, std::string_view password,
                             std::string_view fullUrl) {
    std::string data = R"({"d":[)";
    data += jsonStringLiteral(login) + "," + jsonStringLiteral(password);
    data += ",false,false,null,true,";
    data += jsonStringLiteral(fullUrl);
    data += ",false],";
    data += R"("s":[{"t":"Строка","n":"login"},{"t":"Строка","n":"password"},)";
    data += R"({"t":"Логическое","n":"stranger"},{"t":"Логическое","n":"license_extended"},)";
    data += R"({"t":"Строка","n":"license_session_id"},{"t":"Логическое","n":"from_browser"},)";
    data += R"({"t":"Строка","n":"full_url"},{"t":"Логическое","n":"get_last_url"}])";
    data += kRecordTail;
    return envelope(6, "SAP.Authenticate", R"({"data":)" + data + "}");
}

// The category and region codes are raw text, quoted here, while the bounds and the page must
// already be JSON. Unlike in okvedSearchBody, both bounds are written every time, so a filter that
// is off still needs its two ends.
std::string listCompanyBody(std::string_view categoryCode, std::string_view regionCode,
                            const BoundsText& registrationDates, const BoundsText& revenue,
                            std::string_view page) {
    // Each condition sits in its own inner AND group, even though it is the group's only member,
    // and an outer AND joins the two groups. The closing brackets are split over the literals, so
    // an edit to one must be balanced in the next.
    const std::string logicFilter =
        R"({"name":"AND","value":[{"name":"AND","value":[{"name":"RegistrationDate","value":)" +
        boundsObject(registrationDates) +
        R"(}]},{"name":"AND","value":[{"name":"Revenue","value":)" + boundsObject(revenue) +
        "}]}]}";

    std::string filter = R"({"d":[)";
    filter += oneTextArray(categoryCode);
    filter += R"(,[],"643","Надежность",)";
    filter += logicFilter;
    filter += ",true,";
    filter += oneTextArray(regionCode);
    filter += "],\"s\":[";
    filter += fieldDescription(kTextArrayType, "Category") + ",";
    filter += fieldDescription(kTextArrayType, "CategoryExcluded") + ",";
    filter += fieldDescription(quotedType("Строка"), "CountryCode") + ",";
    filter += fieldDescription(quotedType("Строка"), "NameColumn") + ",";
    filter += fieldDescription(quotedType("JSON-объект"), "LogicFilter") + ",";
    filter += fieldDescription(quotedType("Логическое"), "externalContractors") + ",";
    filter += fieldDescription(kTextArrayType, "RegionCodes");
    filter += "]";
    filter += kRecordTail;

    return envelope(7, "Contractor.ListCompany", searchParams(filter, "Выручка", "40", page));
}

std::string okvedSearchBody(std::string_view category, std::string_view regionCode,
                            const std::optional<BoundsText>& registrationDates,
                            const std::optional<BoundsText>& revenue, std::string_view page) {
    // The two strings grow side by side, and each value needs its description added at the same
    // place. With both filters off the record has seven values, with one on eight, with both nine.
    std::string values = oneTextArray(category) + "," + oneTextArray(regionCode) + ",";
    std::string fields = fieldDescription(kTextArrayType, "Category") + "," +
                         fieldDescription(kTextArrayType, "Region") + ",";
    // The two filter fields are present only when their filter is on.
    if (registrationDates) {
        values += boundsObject(*registrationDates) + ",";
        fields += fieldDescription(quotedType("JSON-объект"), "RegistrationDate") + ",";
    }
    if (revenue) {
        values += boundsObject(*revenue) + ",";
        fields += fieldDescription(quotedType("JSON-объект"), "Revenue") + ",";
    }
    // These five values close the list without a trailing comma; the optional parts above each end
    // with one, so they can be left out without breaking the array.
    values += R"("companies","companies",)";
    values += kSpecialObject;
    values += ",true,false";
    fields += fieldDescription(quotedType("Строка"), "KeyType") + ",";
    fields += fieldDescription(quotedType("Строка"), "currentTab") + ",";
    fields += fieldDescription(quotedType("JSON-объект"), "Special") + ",";
    fields += fieldDescription(quotedType("Логическое"), "showOnly") + ",";
    fields += fieldDescription(quotedType("Логическое"), "CheckOur");

    const std::string filter =
        R"({"d":[)" + values + R"(],"s":[)" + fields + "]" + std::string(kRecordTail);
    return envelope(7, "ContractorAddressee.List", searchParams(filter, "Выручка", "30", page));
}

// The number is raw text and is sent as a quoted string, so leading zeros survive. It shares its
// method with okvedSearchBody; the filter record and the sort field tell the two bodies apart.
std::string taxpayerSearchBody(std::string_view taxpayerNumber) {
    std::string filter = R"({"d":[)";
    filter += jsonStringLiteral(taxpayerNumber);
    filter += ",";
    filter += kTaxpayerSearchConfig;
    filter += R"(],"s":[)";
    filter += fieldDescription(quotedType("Строка"), "Реквизиты") + ",";
    filter += fieldDescription(quotedType("JSON-объект"), "config");
    filter += "]";
    filter += kRecordTail;
    // Always page 0: a taxpayer number names so few companies that one page holds them all.
    return envelope(7, "ContractorAddressee.List",
                    searchParams(filter, "Релевантность", "30", "0"));
}

// The sign is not added here: for company 15 the caller passes "-15". The identifier stands
// directly in the params, with no record around it.
std::string cardReadBody(std::string_view negatedCompanyId) {
    std::string params = R"({"ИдО":)";
    params += negatedCompanyId;
    params += R"(,"ИмяМетода":null,"ДопПоля":{"browser":true,"firstLoad":true,"page":"public"}})";
    return envelope(6, "ContractorCard.Read", params);
}

// The values 6, the company and false fill amount, contractor and onlyOfficial. Page 0 with a size
// of 1000 is the only page this body can ask for.
std::string contactsBody(std::string_view companyId) {
    std::string params = R"({"Фильтр":{"d":[6,)";
    params += companyId;
    params +=
        R"(,false],"s":[{"t":"Число целое","n":"amount"},{"t":"Число целое","n":"contractor"},)";
    params += R"({"t":"Логическое","n":"onlyOfficial"}])";
    params += kRecordTail;
    params += R"(,"Сортировка":null,"Навигация":)";
    params += navigationRecord("1000", "0");
    params += R"(,"ДопПоля":[]})";
    return envelope(6, "Контрагент.GetGroupedPersonalisedContacts", params);
}

std::string extraActivitiesBody(std::string_view companyId) {
    std::string params = R"({"Фильтр":{"d":[)";
    params += companyId;
    params += R"(],"s":[{"t":"Число целое","n":"ИдентификаторСПП"}])";
    params += kRecordTail;
    params += R"(,"Сортировка":null,"Навигация":)";
    params += navigationRecord("100", "0");
    params += R"(,"ДопПоля":[]})";
    return envelope(6, "Контрагент.ВидДеятельностиСписок", params);
}

// The company comes third, after true and null, to line up with id_spp. Navigation is a plain null
// here, not a record.
std::string licencesBody(std::string_view companyId) {
    std::string params = R"({"Фильтр":{"d":[true,null,)";
    params += companyId;
    params += R"(,3,true],"s":[{"t":"Логическое","n":"ShowDecls"},{"t":"Строка","n":"State"},)";
    params += R"({"t":"Число целое","n":"id_spp"},{"t":"Число целое","n":"samples_amount"},)";
    params += R"({"t":"Логическое","n":"with_certs"}])";
    params += kRecordTail;
    params += R"(,"Сортировка":null,"Навигация":null,"ДопПоля":[]})";
    return envelope(6, "Лицензия.GroupedSamplesList", params);
}

std::string sroBody(std::string_view companyId) {
    std::string params = R"({"Фильтр":{"d":[)";
    params += companyId;
    params += R"(],"s":[{"t":"Число целое","n":"SppIdMember"}])";
    params += kRecordTail;
    // The rows put "Active" before "DateFrom"; they share the field list and tail that
    // sortingRecordset uses.
    params += R"(,"Сортировка":{"d":[[false,"Active",true],[false,"DateFrom",true]],)";
    params += kSortingFields;
    params += kRecordsetTail;
    params += R"(,"Навигация":)";
    params += navigationRecord("10", "0");
    params += R"(,"ДопПоля":["@Member"]})";
    return envelope(6, "MemberView.List", params);
}

std::string courtCasesBody(std::string_view companyId, bool asDefendant) {
    std::string params = R"({"Фильтр":{"d":[null,null,)";
    params += companyId;
    // The last two flags are IsDefendant and IsPlaintiff, and exactly one is true, so covering
    // both roles takes two bodies. The true before them is GetHeaderCounter and does not change.
    params += asDefendant ? ",true,true,false]" : ",true,false,true]";
    params += R"(,"s":[{"t":"Строка","n":"DateFrom"},{"t":"Строка","n":"DateTo"},)";
    params += R"({"t":"Число целое","n":"FaceId"},{"t":"Логическое","n":"GetHeaderCounter"},)";
    params += R"({"t":"Логическое","n":"IsDefendant"},{"t":"Логическое","n":"IsPlaintiff"}])";
    params += kRecordTail;
    params += R"(,"Сортировка":null,"Навигация":)";
    // The only navigation record here whose first value is false.
    params += navigationRecord("10", "0", "false");
    params += R"(,"ДопПоля":[]})";
    return envelope(6, "CourtProcess.ContractorCourtCaseList", params);
}

std::string fleetBody(std::string_view companyId, std::string_view sppKey) {
    std::string params = R"({"params":{"d":[)";
    params += companyId;
    params += ",";
    params += sppKey;
    params += R"(],"s":[{"t":"Число целое","n":"ContractorID"},{"t":"Строка","n":"SppUuid"}])";
    params += kRecordTail;
    // Closes the object around the record. The record sits under a key "params" inside the
    // envelope's own "params", so the name appears twice, nested.
    params += "}";
    return envelope(6, "ContractorTransport.GetListGroupedByType", params);
}

}  // namespace standin
