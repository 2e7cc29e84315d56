// The fuzz targets of the cadastral exchange readers: any bytes are read into a new
// cadastral map document whose territory tables go to a folder of the run's own, by the
// reader of ".CAD" files (FuzzCadFileReader) and by the reader of the cadastre of a ZEM
// file (FuzzZemCadastre). A refusal always says why, and a document that was read is written
// as a cadastral map file and read back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzCadFileReader(const uint8_t* data, size_t size);
int FuzzZemCadastre(const uint8_t* data, size_t size);

} // namespace qm::test
