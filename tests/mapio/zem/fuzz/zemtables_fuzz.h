// The fuzz target of the ZEM reader with its tables written: any bytes are read into a new
// document whose enterprise has its tables in a folder of the run's own (the parcel-share
// rows ask for the code, which is given). The error rows must be of known codes, the tables
// must read back, and the document with its tables must be written as a ZEM file that reads
// again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzZemTables(const uint8_t* data, size_t size);

} // namespace qm::test
