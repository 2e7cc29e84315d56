// A small world for the tests of point elements: stroked fonts built in memory, the engine
// and the nomenclature at their start values, and a recording canvas on which one world
// unit is one device unit (device y = 1000 - world y).
//
// Text font 1 (10 font units per drawing unit): every character from 32 to 127 is one
// vertical stroke from its origin one unit up; 'I' is half a unit wide, 'W' two units,
// every other character one unit. Symbol font 1: '!' is a diagonal from (-0.5, -0.5) to
// (0.5, 0.5) units, '"' a circle of radius 0.5 about the origin.
#pragma once

#include "core/engine.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "core/strokefont.h"
#include "map/mapfonts.h"
#include "map/nomenclature.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm::pointtest {

inline uint16_t FontMove(int x, int y) {
    return uint16_t((x & 0x7F) | 0x80 | ((y & 0x7F) << 8));
}
inline uint16_t FontDraw(int x, int y) {
    return uint16_t(FontMove(x, y) | 0x8000);
}

// The bytes of a ".chr" file with the glyphs of characters first, first + 1, ...
inline std::vector<uint8_t> FontBytes(int first, const std::vector<std::vector<uint16_t>>& glyphs,
                                      const std::vector<uint8_t>& widths, int scale) {
    std::vector<uint16_t> words;
    std::vector<int> offsets;
    for (const auto& g : glyphs) {
        offsets.push_back(int(words.size() * 2));
        words.insert(words.end(), g.begin(), g.end());
        words.push_back(0);
    }
    const int n = int(glyphs.size());
    std::vector<uint8_t> b(144, 0);
    b[0] = 26;
    const int dataSize = 16 + 3 * n + int(words.size()) * 2;
    b[7] = uint8_t(dataSize & 0xFF);
    b[8] = uint8_t(dataSize >> 8);
    b[128] = '+';
    b[129] = uint8_t(n & 0xFF);
    b[130] = uint8_t(n >> 8);
    b[132] = uint8_t(first);
    b[136] = uint8_t(int8_t(scale));
    for (int o : offsets) {
        b.push_back(uint8_t(o & 0xFF));
        b.push_back(uint8_t(o >> 8));
    }
    for (uint8_t w : widths)
        b.push_back(w);
    for (uint16_t w : words) {
        b.push_back(uint8_t(w & 0xFF));
        b.push_back(uint8_t(w >> 8));
    }
    return b;
}

inline void LoadPointFonts() {
    for (tstrokefont& f : StrokeFonts())
        f = tstrokefont{};
    std::vector<std::vector<uint16_t>> text(96, {FontMove(0, 0), FontDraw(0, 10)});
    std::vector<uint8_t> widths(96, 10);
    widths['I' - 32] = 5;
    widths['W' - 32] = 20;
    ASSERT_TRUE(ReadStrokedFont(FontBytes(32, text, widths, 10), StrokeFonts()[1]).ok);
    const std::vector<std::vector<uint16_t>> symbols = {{FontMove(-5, -5), FontDraw(5, 5)}, {FontMove(0, 0), 0x0005}};
    ASSERT_TRUE(ReadStrokedFont(FontBytes(33, symbols, {10, 10}, 10), StrokeFonts()[5]).ok);
    StrokeFonts()[5].Scale = 10;
}

// Fixture base: fonts, engine, nomenclature and map fonts reset around every test.
class PointWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngine();
        ResetNomenclature();
        ResetMapFonts();
        LoadPointFonts();
    }
    void TearDown() override {
        for (tstrokefont& f : StrokeFonts())
            f = tstrokefont{};
        ResetMapFonts();
        ResetNomenclature();
        ResetEngine();
    }

    trecordingdevice device;
    std::unique_ptr<trealcanvas> canvas = std::make_unique<trealcanvas>(&device, tdevicerect{0, 0, 1000, 1000},
                                                                        tsinglerect{0, 0, 1000, 1000});
    bool stop = false;

    // The recorded calls that start with prefix, and the recording cleared.
    std::vector<std::string> Take(const std::string& prefix = "") {
        std::vector<std::string> out;
        for (const std::string& c : device.Calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        device.Calls.clear();
        return out;
    }
};

inline void ExpectRect(const tsinglerect& r, float l, float t, float rt, float b, float tolerance = 1e-3f) {
    EXPECT_NEAR(r.Left, l, tolerance);
    EXPECT_NEAR(r.Top, t, tolerance);
    EXPECT_NEAR(r.Right, rt, tolerance);
    EXPECT_NEAR(r.Bottom, b, tolerance);
}

} // namespace qm::pointtest
