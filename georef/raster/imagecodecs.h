// The image decoders and encoders of the rasters: JPEG through libjpeg, TIFF through
// libtiff, BMP by our own code, and every other format through a reader the window side
// installs (SetOtherImageReader; Qt's image reader in the program). Before they allocate,
// decoders check the size an image claims against the longest side its use allows (a tile
// of the tile file, or a picture cut into at most 256 x 256 tiles), against the most its
// bytes can decode to, and against the memory limit (trasterimage::Make); any sign of
// damaged data refuses the image rather than fill the rest with grey. A library error
// becomes a Status, never an exit or an exception. Messages are Windows-1251 and name the
// file where one is given. Main thread only.
#pragma once

#include "georef/raster/rasterimage.h"

#include "core/result.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// The side of a tile of the tile file, in pixels.
inline constexpr int32_t RasterTileSide = 256;
// The longest side of a raster's picture: 256 tiles.
inline constexpr int32_t MaxRasterSide = 256 * RasterTileSide;

// Every byte of a file; a failure names the file.
Result<std::string> ReadWholeFile(const std::string& path);

// A complete JFIF stream (any colour model libjpeg turns into RGB, greyscale included), at
// most maxSide pixels a side. A stream that ends early or has damaged data is refused, and
// so is a Huffman-coded one too short for the blocks it claims.
Result<trasterimage> DecodeJpeg(std::span<const uint8_t> bytes, int32_t maxSide = MaxRasterSide);
// The image as a 24-bit baseline JPEG stream.
Result<std::string> EncodeJpeg(const trasterimage& image, int quality = 90);
Result<trasterimage> LoadJpegImage(const std::string& path);

// The first image of a TIFF file of any compression libtiff decodes, through its RGBA reader;
// libtiff's own errors are captured into the message. "Unable to open file '<path>'" when
// libtiff cannot open it. Refused before anything is made when its strips or tiles could
// not decode to the size it claims.
Result<trasterimage> LoadTiffImage(const std::string& path);
// The same from the bytes of a TIFF file, at most maxSide pixels a side.
Result<trasterimage> DecodeTiff(std::span<const uint8_t> bytes, int32_t maxSide = MaxRasterSide);

// A Windows bitmap: 1, 4, 8 bits with a palette, 16 (5-5-5), 24 and 32 bits, bottom-up or
// top-down, uncompressed (or bit fields for 16 and 32 bits with the usual masks).
Result<trasterimage> DecodeBmp(std::span<const uint8_t> bytes, int32_t maxSide = MaxRasterSide);
Result<trasterimage> LoadBmpImage(const std::string& path);
// The image as a 24-bit bottom-up bitmap file at the resolution given (dots per inch).
std::string EncodeBmp(const trasterimage& image, int32_t dpix = 300, int32_t dpiy = 300);

// The reader of every other format: path -> image; a failure's message is shown.
using totherimagereader = std::function<Result<trasterimage>(const std::string& path)>;
void SetOtherImageReader(totherimagereader reader);
// The installed reader; without one "Файлът не може да бъде отворен".
Result<trasterimage> LoadOtherImage(const std::string& path);

// Resolution of a JPEG from its JFIF header, looked for in the first 50 bytes: dots per inch
// for unit 1, dots per centimetre x 2.54 (rounded) for unit 2; unit 0 (an aspect ratio, no
// size) and a result below 1 give 300. False, with dpix and dpiy unchanged, when no complete
// JFIF header lies in those bytes.
bool ReadJfifDensity(std::span<const uint8_t> head, int32_t& dpix, int32_t& dpiy);
// Resolution of a bitmap from its 54-byte headers (pixels per metre); below 1 gives 300.
// False, unchanged, when the bytes are no bitmap header.
bool ReadBmpResolution(std::span<const uint8_t> head, int32_t& dpix, int32_t& dpiy);

inline std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace qm
