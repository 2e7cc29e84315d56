// The fuzz target of the cadastral exchange reader: any bytes are read into a new
// cadastral map document without a file (no tables, no protocol file); a refusal always
// says why, and a document that was read is written as a cadastral map file and read back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzCadFileReader(const uint8_t* data, size_t size);

} // namespace qm::test
