// A whole raster image in memory: the source image while a raster is loaded, a resampled
// image, a tile. Pixels are 0xFFRRGGBB (the layout of a 32-bit screen image), row by row from
// the top. Images are made only through Make, which refuses sizes the memory cannot hold
// before anything is allocated. Main thread only.
#pragma once

#include "core/canvasdevice.h"
#include "core/result.h"

#include <cstdint>
#include <vector>

namespace qm {

struct trasterimage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // width x height, row by row from the top

    bool Empty() const { return width <= 0 || height <= 0; }
    uint32_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The image as the canvas draws it.
    tdeviceimage View() const { return {width, height, width, pixels.data()}; }

    // A white image of that size; refused (NoMemoryForImage) when either side is not positive
    // or the pixels would take more than MaxImageBytes.
    static Result<trasterimage> Make(int64_t width, int64_t height);
    // Pixels x, y .. x + w, y + h of this image (clipped to it) as a new image.
    Result<trasterimage> Copy(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // The image halved: (width div 2) x (height div 2), each pixel the mean of its 2 x 2 block;
    // empty when either half is 0.
    Result<trasterimage> Halved() const;
};

// "Няма достатъчно памет за изображение <w> x <h> точки (Unable to create TBitmap buffer)".
Status NoMemoryForImage(int64_t width, int64_t height);
// The largest image the program makes: half the installed memory, at most 16 GB.
int64_t MaxImageBytes();
// Replaces the limit (tests; 0 puts the installed-memory limit back).
void SetMaxImageBytes(int64_t bytes);

// The installed physical memory in MB, rounded, plus 1 (as the tile cache sizes itself).
int64_t InstalledMemoryMb();

inline constexpr uint32_t RgbPixel(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
inline constexpr uint32_t WhitePixel = 0xFFFFFFFFu;

} // namespace qm
