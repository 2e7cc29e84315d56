// Code lists the reports read by name: a table of the program folder or of the project
// ("NVS.DBF", "ABze.dbf") as code -> name, read through the local SQL. Texts are
// Windows-1251.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qm {

// Code -> name of the table in the folder, the name cut to the 30 characters of a lookup
// field; rows with a blank code are left out. Fails when the table or a column is missing.
Result<std::map<int64_t, std::string>> LoadCodeNames(const std::string& folder, const std::string& table,
                                                     const std::string& key, const std::string& name);

// The list of a criterion picker: kind 0 the ownership kinds ("NVS.DBF", VS), 1 the
// territory kinds ("NVT.DBF", VT), in code order; empty when the table cannot be read.
std::vector<std::pair<int64_t, std::string>> CriterionList(int kind, const std::string& programFolder);

} // namespace qm
