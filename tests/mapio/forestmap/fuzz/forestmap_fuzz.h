// The fuzz target of the forest map reader: any bytes are read into a new document; a
// file that is taken must be written and read back without fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzForestMapReader(const uint8_t* data, size_t size);

} // namespace qm::test
