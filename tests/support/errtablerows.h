// Every row of a map's error table, read back as error records.
#pragma once

#include "db/checks/errtable.h"

#include <vector>

namespace qm::test {

inline std::vector<terrrec> ErrorRows(Terrdbfile& table) {
    std::vector<terrrec> rows;
    if (!table.CheckOpen()) return rows;
    for (table.Table().First(); table.Table().HasRecord() && !table.Table().Eof(); table.Table().Next()) {
        rows.emplace_back();
        table.ReadRec(rows.back());
    }
    return rows;
}

} // namespace qm::test
