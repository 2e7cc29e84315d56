// The fuzz target of the nomenclature file reader: any bytes are read over the default
// tables. A refusal must say why; a file that is taken must be written, and the written
// file must read back into the same tables (written again byte for byte).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzNomFileReader(const uint8_t* data, size_t size);

} // namespace qm::test
