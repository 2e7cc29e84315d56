// The fuzz target of the coordinate coefficient file reader: any bytes are read as the
// file. Every problem must name the file and its line; every record taken must be whole
// (a pair that takes a record, a known number of terms, finite values, a window whose
// lower bounds are below its upper ones, no pair twice), and the conversions built of the
// records must convert a point without fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzCoordTransData(const uint8_t* data, size_t size);

} // namespace qm::test
