// The fuzz target of the query files (".lt2") of the query builder: any bytes are read as a
// query file and put into the condition rows. A file taken has no more lines than the limit;
// the rows give lines that fill rows alike again and are saved as a file that reads back to
// them; a statement the rows cannot make says why.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzQueryFile(const uint8_t* data, size_t size);

} // namespace qm::test
