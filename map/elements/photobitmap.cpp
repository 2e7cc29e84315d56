#include "map/elements/photo.h"

#include <array>
#include <string_view>

namespace qm {

namespace {

// A camera seen from the front: black outline, grey body, a blue lens with a white glint
// and a red lamp. '.' is the transparent background.
constexpr std::array<std::string_view, 16> kCamera = {
    "................", //
    "................", //
    ".....KKKK.......", //
    "....KGGGGK......", //
    ".KKKKKKKKKKKKKK.", //
    ".KGGGGKKKKGGRGK.", //
    ".KGGGKLLLLKGGGK.", //
    ".KGGKLLWWLLKGGK.", //
    ".KGGKLWLLLLKGGK.", //
    ".KGGKLLLLLLKGGK.", //
    ".KGGKLLLLLLKGGK.", //
    ".KGGGKLLLLKGGGK.", //
    ".KGGGGKKKKGGGGK.", //
    ".KKKKKKKKKKKKKK.", //
    "................", //
    "................", //
};

constexpr uint32_t kTransparent = 0xFF00FF; // a colour the picture does not use

uint32_t ColourOf(char c) {
    switch (c) {
    case 'K':
        return 0x000000;
    case 'G':
        return 0x808080;
    case 'L':
        return 0xA04020;
    case 'W':
        return 0xFFFFFF;
    case 'R':
        return 0x0000FF;
    default:
        return kTransparent;
    }
}

tdevicebitmap MakeCamera() {
    tdevicebitmap b;
    b.width = 16;
    b.height = int32_t(kCamera.size());
    b.hasTransparent = true;
    b.transparent = kTransparent;
    for (std::string_view row : kCamera)
        for (char c : row)
            b.pixels.push_back(ColourOf(c));
    return b;
}

} // namespace

const tdevicebitmap& PhotoPointBitmap() {
    static const tdevicebitmap bitmap = MakeCamera();
    return bitmap;
}

} // namespace qm
