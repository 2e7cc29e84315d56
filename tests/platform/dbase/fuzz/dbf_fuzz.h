// The fuzz target of the dBASE table reader: any bytes are opened as a table image. A
// refusal must say why; a table that opens must read every value of every record, write
// each value it can back into a record so that it reads back and writes the same, and
// walk its live records in the order of a tag on its first column.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzDbfReader(const uint8_t* data, size_t size);

} // namespace qm::test
