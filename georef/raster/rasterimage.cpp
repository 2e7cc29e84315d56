/*
 * Makes, crops and halves 32-bit images under a memory limit. Copy and Halved get their target
 * from Make, so its size checks cover them too and its refusal is passed on unchanged. The limit
 * is worked out again on each Make call, so replacing it affects later images only.
 */
#include "georef/raster/rasterimage.h"

#include "core/codepage.h"

#include <algorithm>
#include <new>
#include <unistd.h>

namespace qm {

namespace {

int64_t maxImageBytesOverride = 0;

int64_t PhysicalBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    // When the system does not tell, 1 GiB is assumed, which makes the image limit 512 MiB.
    if (pages <= 0 || size <= 0) return int64_t(1) << 30;
    return int64_t(pages) * int64_t(size);
}

} // namespace

Status NoMemoryForImage(int64_t width, int64_t height) {
    return Status(1, W1251("Няма достатъчно памет за изображение ") + std::to_string(width) + " x " +
                         std::to_string(height) + W1251(" точки") + " (Unable to create TBitmap buffer)");
}

int64_t MaxImageBytes() {
    if (maxImageBytesOverride > 0) return maxImageBytesOverride;
    return std::min<int64_t>(PhysicalBytes() / 2, int64_t(16) << 30);
}

void SetMaxImageBytes(int64_t bytes) {
    maxImageBytesOverride = bytes;
}

int64_t InstalledMemoryMb() {
    // Adding half a MiB before the division rounds to the nearest: 8 GiB gives 8192 + 1 = 8193.
    return (PhysicalBytes() + (int64_t(1) << 19)) / (int64_t(1) << 20) + 1;
}

Result<trasterimage> trasterimage::Make(int64_t width, int64_t height) {
    const Status refused = NoMemoryForImage(width, height);
    // Must precede the byte count: sides up to 1,000,000 keep that product within 64 bits and fit
    // int32_t below.
    if (width <= 0 || height <= 0 || width > 1'000'000 || height > 1'000'000) return refused;
    if (width * height * 4 > MaxImageBytes()) return refused;
    trasterimage image;
    try {
        image.pixels.assign(size_t(width) * size_t(height), WhitePixel);
    } catch (const std::bad_alloc&) {
        return refused;
    }
    image.width = int32_t(width);
    image.height = int32_t(height);
    return image;
}

Result<trasterimage> trasterimage::Copy(int32_t x, int32_t y, int32_t w, int32_t h) const {
    // The far edges are taken before x and y are clamped: x = -10, w = 30 ends at 20, not 30.
    // Without overlap a side is not positive and Make refuses.
    const int32_t x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    x = std::max(0, x);
    y = std::max(0, y);
    auto made = Make(x1 - x, y1 - y);
    if (!made.ok()) return made;
    trasterimage& part = made.value();
    for (int32_t row = 0; row < part.height; ++row)
        std::copy_n(&pixels[size_t(y + row) * size_t(width) + size_t(x)], part.width,
                    &part.pixels[size_t(row) * size_t(part.width)]);
    return made;
}

Result<trasterimage> trasterimage::Halved() const {
    // Too small to halve is a successful empty image, not an error.
    if (width / 2 == 0 || height / 2 == 0) return trasterimage{};
    auto made = Make(width / 2, height / 2);
    if (!made.ok()) return made;
    trasterimage& half = made.value();
    for (int32_t y = 0; y < half.height; ++y) {
        // An odd last row or column is dropped: width 5 gives 2 pixels, from columns 0 to 3.
        const uint32_t* a = &pixels[size_t(2 * y) * size_t(width)];
        const uint32_t* b = a + width;
        uint32_t* out = &half.pixels[size_t(y) * size_t(half.width)];
        for (int32_t x = 0; x < half.width; ++x) {
            const uint32_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            uint32_t r = 0, g = 0, bl = 0;
            for (uint32_t c : p) {
                r += (c >> 16) & 0xFF;
                g += (c >> 8) & 0xFF;
                bl += c & 0xFF;
            }
            // Adding 2 rounds to nearest: a sum of 10 gives 3, and the largest, 1020, stays 255.
            out[x] = RgbPixel((r + 2) / 4, (g + 2) / 4, (bl + 2) / 4);
        }
    }
    return made;
}

} // namespace qm
