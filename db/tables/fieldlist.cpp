/*
 * Turns constant column descriptions into the engine's field definitions, one for one and in the
 * same order. For N columns the numbers swap places: N(6,2) becomes size 2, precision 6. An
 * unrecognised type letter still yields an entry, as ftUnknown.
 */
#include "db/tables/fieldlist.h"

namespace qm {

std::vector<tdefrec> FieldListOf(std::span<const tcolumn> columns) {
    std::vector<tdefrec> list;
    list.reserve(columns.size());
    for (const tcolumn& c : columns) {
        switch (c.type) {
        case 'C':
            list.push_back({c.name, ftString, c.width, 0});
            break;
        case 'N':
            list.push_back({c.name, ftBCD, c.decimals, c.width});
            break;
        case 'D':
            list.push_back({c.name, ftDate, 0, 0});
            break;
        case 'L':
            list.push_back({c.name, ftBoolean, 0, 0});
            break;
        default:
            list.push_back({c.name, ftUnknown, c.width, 0});
            break;
        }
    }
    return list;
}

} // namespace qm
