// The fuzz target of the stroked font reader: any bytes are read as a ".chr" file. A
// refusal must say why and leave the font as it was; a font
// that is taken must walk every glyph to its end within the stroke data, every point
// inside the 7-bit range of the font's units.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzStrokeFontReader(const uint8_t* data, size_t size);

} // namespace qm::test
