// Dates: today's date as the text the reports print, and the three-byte date value of
// the cadastre tables.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// "dd.mm.yyyy г." (Windows-1251): day and month with two digits, the year with as many
// digits as it has. The fifth of March 2024 gives "05.03.2024 г.".
std::string FormatDateG(std::chrono::year_month_day date);
// FormatDateG of Engine().Today().
std::string TodayText();
inline constexpr auto& TodayText2 = TodayText;
inline constexpr auto& FormatTodayG = TodayText;

// A date in three bytes: the year minus 1900, the month, the day, in this order. It is
// empty when the day or the month is 0.
struct tshortdate {
    uint8_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;

    // Reads "dd.mm.yyyy" by position (each part with ValIntTrim4); stores the year - 1900
    // modulo 256, the month and the day; a day or month of 0 clears the year as well.
    void InitStr(std::string_view text);
    bool Empty() const { return day == 0 || month == 0; }
    // True when this date is earlier than (year, month, day), compared as unsigned bytes.
    bool Less(uint8_t y, uint8_t m, uint8_t d) const;
    // True when other is empty, or when this date is not empty and earlier than other.
    bool Before(const tshortdate& other) const;
    bool Equal(const tshortdate& other) const { return year == other.year && month == other.month && day == other.day; }
};
static_assert(sizeof(tshortdate) == 3);

} // namespace qm
