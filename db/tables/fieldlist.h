// The field list of a table, written the one way every table object writes it: each column
// by its name, its dBASE type, and its width and decimals as dBASE writes them. C(w) is
// {name, 'C', w}, N(w,d) is {name, 'N', w, d}, D is {name, 'D'}, L is {name, 'L'}. Numeric
// columns become the engine's BCD type (size = decimals, precision = digits).
//
// The lists are constant arrays, so a table's column map can be checked against its list
// when the program is compiled (db/tables/columnmap.h).
#pragma once

#include "db/tables/dbfile.h"

#include <span>
#include <vector>

namespace qm {

struct tcolumn {
    const char* name;
    char type;
    int width = 0;
    int decimals = 0;
};

std::vector<tdefrec> FieldListOf(std::span<const tcolumn> columns);

// The field list of a constant array of columns, made on first use and kept for the run
// (one list per array).
template <const auto& Columns> std::span<const tdefrec> FieldListOnce() {
    static const std::vector<tdefrec> list = FieldListOf(Columns);
    return list;
}

} // namespace qm
