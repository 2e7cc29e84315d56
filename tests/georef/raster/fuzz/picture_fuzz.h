// The fuzz target of the picture decoders: any bytes are decoded as a JPEG, a Windows
// bitmap and a TIFF, and read by the two resolution probes. A picture taken must have the
// size it claims within the side allowed and a pixel for every place; a resolution taken
// is at least one dot per inch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::test {

int FuzzPictures(const uint8_t* data, size_t size);

} // namespace qm::test
