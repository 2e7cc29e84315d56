/*
 * Prints dates as text for reports and handles the three-byte date value, which InitStr fills by
 * position and Before compares with empty dates placed last.
 */
#include "core/shortdate.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"

#include <tuple>

namespace qm {

std::string FormatDateG(std::chrono::year_month_day date) {
    return IntToStrZ(static_cast<int>(static_cast<unsigned>(date.day())), 2) + "." +
           IntToStrZ(static_cast<int>(static_cast<unsigned>(date.month())), 2) + "." +
           std::to_string(static_cast<int>(date.year())) + W1251(" г.");
}

std::string TodayText() {
    return FormatDateG(Engine().Today());
}

void tshortdate::InitStr(std::string_view text) {
    const auto part = [text](size_t from, size_t count) {
        // substr throws when it starts past the end, so a part missing from a short text reads as
        // 0 instead.
        return from < text.size() ? ValIntTrim4(text.substr(from, count)) : 0;
    };
    day = static_cast<uint8_t>(part(0, 2));
    month = static_cast<uint8_t>(part(3, 2));
    // 2024 is stored as 124.
    year = static_cast<uint8_t>(part(6, 4) - 1900);
    if (Empty()) year = 0;
}

bool tshortdate::Less(uint8_t y, uint8_t m, uint8_t d) const {
    return std::tie(year, month, day) < std::tie(y, m, d);
}

bool tshortdate::Before(const tshortdate& other) const {
    // An empty other counts as later than any date, even another empty one.
    if (other.Empty()) return true;
    return !Empty() && Less(other.year, other.month, other.day);
}

} // namespace qm
