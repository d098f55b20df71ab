// The "result" members of the directory service's answers, built from the data file.
#pragma once

#include <string>
#include <vector>

#include "standin_data.h"

namespace standin {

// {"jsonrpc":"2.0","result":...,"id":1}
Json RpcResult(Json result);

// {"jsonrpc":"2.0","error":{...},"id":1}: how the service refuses a call without an HTTP error.
Json RpcError(int code, const std::string& message);

// A search page. The field list comes from the first row of the page (or from sampleRow when
// the page is empty, or none without one); omittedField, when not empty, is left out of the
// field list and so of every row.
Json SearchResult(const std::vector<const Company*>& page, const Json& sampleRow,
                  const std::string& omittedField);

// The company card. withoutState leaves "СостояниеНазвание" out of spp_data, as the service
// does for an account that lacks access to the organisations database.
Json CardResult(const Company& company, bool withoutState);

Json ContactsResult(const Company& company);

// A recordset from the company's optional record list `name`: the fields are the names of
// the rows' members in order of first use. No list gives an empty recordset.
Json CompanyRecordsResult(const Company& company, const std::string& name);

Json AuthenticateResult(const std::string& returnAddress);

// A field of a search row as text: a string as it is, any other value as its JSON text.
std::string RowFieldText(const Company& company, const char* name);

}  // namespace standin
