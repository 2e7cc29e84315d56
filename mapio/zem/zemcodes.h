// The maps from the exchange codes of a ZEM file to the element types of the nomenclature,
// built once per reading from the types' ZEM codes.
//
// Lines: codes 1..550, the first line type 0..255 with that code; 146 always type 70.
// Texts: codes 1..550, the first text type 1..250. Signs: codes 1..600, the first sign type
// 13..1510: types 0..12 are written as point records and their codes are point codes
// (zemformat.h PointSignTypes), so an oriented sign never lands on one of them.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

struct tnomtables;

namespace zem {

class tzemcodemaps {
public:
    // The maps of the nomenclature's types.
    explicit tzemcodemaps(const tnomtables& nom);

    bool IsLineCode(int code) const;
    bool IsTextCode(int code) const;
    bool IsSignCode(int code) const;
    // The type of a code; for a code without a type: line 70, text 2, sign 2.
    int LineTypeOfCode(int code) const;
    int TextTypeOfCode(int code) const;
    int SignTypeOfCode(int code) const;

private:
    std::array<int16_t, 551> lines_{};
    std::array<int16_t, 551> texts_{};
    std::array<int16_t, 601> signs_{};
};

} // namespace zem
} // namespace qm
