// Number fields of the settings dialogs: a text converts only when it is wholly a number
// (blanks around it allowed, "." or the user's decimal separator), so a typing error is
// caught instead of being read as far as it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

std::optional<double> ParseDecimalField(std::string_view text);
std::optional<int32_t> ParseIntField(std::string_view text);

// The value with that many decimals (rounded as every figure is) and the user's decimal
// separator.
std::string FormatDecimalField(double value, int decimals);

} // namespace qm
