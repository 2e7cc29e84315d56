#include "cadastre/cadfile/cadcodes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace qm {

namespace {

using tcodepair = std::pair<int32_t, int32_t>;

// Ordered by the first code.
constexpr std::array kNearestLines = std::to_array<tcodepair>({
    {175, 146},
    {181, 173},
    // Water: pipes by diameter, the second casing, the drains.
    {1003, 1002},
    {1004, 1002},
    {1006, 1005},
    {1007, 1005},
    {1009, 1008},
    {1011, 1010},
    {1012, 1010},
    // Sewers: each kind of sewer by the shape and size of its pipes.
    {1053, 1052},
    {1054, 1052},
    {1055, 1052},
    {1056, 1052},
    {1058, 1057},
    {1059, 1057},
    {1060, 1057},
    {1061, 1057},
    {1063, 1062},
    {1064, 1062},
    {1065, 1062},
    {1066, 1062},
    {1068, 1067},
    {1069, 1067},
    {1070, 1067},
    {1071, 1067},
    // Heat and steam: pipes far apart and channels; condensate by diameter; the stations.
    {1103, 1102},
    {1105, 1104},
    {1106, 1104},
    {1109, 1108},
    {1111, 1110},
    {1112, 1110},
    {1114, 1113},
    {1115, 1113},
    {1117, 1116},
    {1119, 1118},
    // Low and high current: cables in pipes and on buildings.
    {1154, 1153},
    {1156, 1152},
    {1206, 1205},
    {1208, 1207},
    {1210, 1202},
    // The collector's mounting opening.
    {1253, 1252},
});

constexpr std::array kNearestTexts = std::to_array<tcodepair>({{20, 18}});

template <size_t N> int32_t Find(const std::array<tcodepair, N>& table, int32_t code) {
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const tcodepair& pair, int32_t c) { return pair.first < c; });
    return it != table.end() && it->first == code ? it->second : 0;
}

static_assert(std::is_sorted(kNearestLines.begin(), kNearestLines.end()));

} // namespace

int32_t NearestLineCode(int32_t code) {
    return Find(kNearestLines, code);
}

int32_t NearestTextCode(int32_t code) {
    return Find(kNearestTexts, code);
}

} // namespace qm
