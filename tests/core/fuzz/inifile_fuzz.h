// The fuzz target of the settings file reader: any bytes are taken as the text of a
// settings file (the reader refuses nothing). Every key listed must read through every
// typed reader, and the text written must read back into the same text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzIniFile(const uint8_t* data, size_t size);

} // namespace qm::test
