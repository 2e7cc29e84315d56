// The exchange codes a reading takes as another code when the nomenclature gives them no
// type of their own: a few older codes (lines 181 and 175 as 173 and 146, text 20 as 18),
// and the variants of the underground networks' lines for which the shipped nomenclature
// has no room, read as their network's line (a pipe by its diameter as the pipe). A code
// with a type of its own is always read as that type.
#pragma once

#include <cstdint>

namespace qm {

// The code a line code is read as when it has no type, or 0.
int32_t NearestLineCode(int32_t code);
// The code a text code is read as when it has no type, or 0.
int32_t NearestTextCode(int32_t code);

} // namespace qm
