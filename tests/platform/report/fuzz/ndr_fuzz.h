// The fuzz target of the snapshot reader: any bytes are read; what is accepted must be
// written back to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzNdrReader(const uint8_t* data, size_t size);

} // namespace qm::test
