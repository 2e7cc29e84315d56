// The fuzz target of the ZEM reader: any bytes are pre-scanned and read into a new
// document without tables; the document must hold together afterwards, and what was read
// must be written and read again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzZemReader(const uint8_t* data, size_t size);

} // namespace qm::test
