// What the list helpers show: the text of a map scale in a scale chooser and the text
// colours of rows in lists of parcels and of projects. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

constexpr uint32_t ListGreen = 0x008000; // red 0, green 128, blue 0
constexpr uint32_t ListRed = 0x0000FF;   // red 255
constexpr uint32_t ListOlive = 0x008080; // red 128, green 128, blue 0
constexpr uint32_t ListWhite = 0xFFFFFF;

// "1:" followed by the denominator without decimals, right-aligned in 10 characters.
std::string ScaleComboText(float denominator);
// The items of a scale chooser: an empty item first when asked, then one per scale in order.
std::vector<std::string> ScaleComboItems(std::span<const float> scales, bool emptyFirst);

// A parcel row: green when DATATYPE reads "1", red when "5"; olive, which wins, when the
// table has DOPDOC and it reads "1". No value: the list's own colour.
std::optional<uint32_t> ImotRowTextColor(std::string_view dataType, const std::optional<std::string>& dopDoc);
// A project row: green for STATUS 2, red for 1.
std::optional<uint32_t> ProjectRowTextColor(int64_t status);

} // namespace qm
