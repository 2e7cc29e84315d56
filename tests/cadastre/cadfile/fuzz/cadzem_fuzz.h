// The fuzz target of the cadastre of a ZEM file: any bytes are read by the reader of the
// cadastral blocks of a ZEM file into a cadastral map whose territory tables go to a folder
// of the run's own. A refusal must say why, and what was read must be written as a
// cadastral map file that reads again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzZemCadastre(const uint8_t* data, size_t size);

} // namespace qm::test
