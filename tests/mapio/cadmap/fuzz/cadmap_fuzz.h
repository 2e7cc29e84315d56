// The fuzz target of the cadastral map reader: any bytes are read into a new document; a
// file that is taken must be written, read back without fault and written again to the
// same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzCadMapReader(const uint8_t* data, size_t size);

} // namespace qm::test
