// The writes of the group edits of compartments and sub-compartments: the one UPDATE of the
// SQL way, and the edit of the rows one by one that the current map file chooses. Either
// may change many rows of the table; the table is kept as it was until the last row is
// written (db/projects/tablesbefore.h), so that an edit that fails, or that the program does
// not live to finish, leaves no part of the rows changed.
//
// Texts are Windows-1251; the folder a file-system path with a trailing '/'. Main thread
// only.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

// The command as the message of the next open names it.
std::string GroupEditCommand(bool pods);

// What a record-by-record edit writes into each row that passes.
struct tgroupwrite {
    // Field and trimmed text: ZEML as the text, the others as whole numbers (ValIntTrim4).
    std::vector<std::pair<std::string, std::string>> Values;
    // Sub-compartments: NATURAB and NATURAH as 1 or 0 when given (a table without the
    // column is left so).
    std::optional<bool> NaturaB;
    std::optional<bool> NaturaH;
};

// Which rows take the values: the row's compartment key and, for sub-compartments, its
// sub-compartment key, as stored.
using tgrouppasses = std::function<bool(const std::string& otdel, const std::string& pod)>;

// `doedall`: runs the UPDATE (searchstatements.h: GroupEditSql) on the table of the folder;
// the number of rows it changed.
Result<int64_t> GroupEditAll(const std::string& folder, const std::string& table, bool pods, const std::string& sql);

// `doedcurfile`: writes the values into every row of the table (in its order) that passes;
// the number of rows written.
Result<int64_t> GroupEditRows(const std::string& folder, const std::string& table, bool pods, const tgroupwrite& values,
                              const tgrouppasses& passes);

} // namespace qm
