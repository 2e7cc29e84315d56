// The fuzz target of the RTF template reader: any bytes are read without a hang or a
// crash; a refused file carries a message, an accepted one keeps one format per character.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzRtfReader(const uint8_t* data, size_t size);

} // namespace qm::test
