/*
 * Turns plain values into what a list displays: scale denominators into chooser texts, and field
 * values into optional row colours. An empty optional means that no rule applied.
 */
#include "core/listrules.h"

#include <cmath>
#include <cstdio>

namespace qm {

std::string ScaleComboText(float denominator) {
    // Room for any finite float: the largest has 39 digits, and 1000 gives "1:" and six blanks
    // before "1000".
    char buffer[64];
    // No decimals, so no decimal separator: the text does not depend on the locale.
    std::snprintf(buffer, sizeof buffer, "1:%10.0f", static_cast<double>(denominator));
    return buffer;
}

std::vector<std::string> ScaleComboItems(std::span<const float> scales, bool emptyFirst) {
    std::vector<std::string> items;
    if (emptyFirst) items.emplace_back();
    for (float scale : scales)
        items.push_back(ScaleComboText(scale));
    return items;
}

std::optional<uint32_t> ImotRowTextColor(std::string_view dataType, const std::optional<std::string>& dopDoc) {
    std::optional<uint32_t> color;
    if (dataType == "1")
        color = ListGreen;
    else if (dataType == "5")
        color = ListRed;
    // Tested last so that it overrides green or red; an absent dopDoc leaves the colour as chosen.
    if (dopDoc && *dopDoc == "1") color = ListOlive;
    return color;
}

std::optional<uint32_t> ProjectRowTextColor(int64_t status) {
    if (status == 2) return ListGreen;
    if (status == 1) return ListRed;
    return std::nullopt;
}

} // namespace qm
