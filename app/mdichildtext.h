// Text helpers shared by the source files of the map window's controller (`TMDIChild`).
#pragma once

#include "core/codepage.h"

#include <string>
#include <string_view>

namespace qm::mdichildtext {

inline std::string W(std::string_view utf8) {
    return Utf8ToWin1251(utf8);
}

// Blanks, tabs and a carriage return cut from both ends.
inline std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace qm::mdichildtext
