// Angles as text of degrees, minutes and seconds, written and read by the point lists, the
// transformation dialog and the exports. Texts are Windows-1251 bytes: the degree sign is 0xB0,
// the minute sign "'" and the second sign '"'.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Degrees right-aligned in 2 characters, the degree sign, minutes in 2 digits, the minute sign,
// seconds with the given number of decimals zero-filled to 2 integer digits, the second sign:
// 42.118087 degrees (as radians) with 4 decimals is 42°07'05.1132". Seconds that round to 60 at
// the requested decimals carry into the minutes, 60 minutes into the degrees. A negative angle
// gets a leading '-'.
std::string FormatDms(int decimals, double radians);

// Reads degrees, minutes and seconds: the degrees end at the first degree sign, else at the first
// blank, else the whole text is degrees; minutes end at "'", the seconds at '"'. Numbers use '.'
// and are read as far as they go (a text without a number reads as 0). "42 30" is 42.5. A leading
// '-' on the degrees makes the whole angle negative.
double DmsToDeg(std::string_view text);
// The same in radians.
double DmsToRad(std::string_view text);

} // namespace qm
