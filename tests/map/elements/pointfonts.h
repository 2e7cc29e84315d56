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
#include "map/elements/mapfonts.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/support/expectrect.h"
#include "tests/support/fontimage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm::pointtest {

inline void LoadPointFonts() {
    for (tstrokefont& f : StrokeFonts())
        f = tstrokefont{};
    test::tfontimage text;
    text.glyphs.assign(96, {test::StrokeMove(0, 0), test::StrokeDraw(0, 10)});
    text.widths.assign(96, 10);
    text.widths['I' - 32] = 5;
    text.widths['W' - 32] = 20;
    text.scale = 10;
    ASSERT_TRUE(ReadStrokedFont(text.Bytes(), StrokeFonts()[1]).ok());
    test::tfontimage symbols;
    symbols.first = 33;
    symbols.glyphs = {{test::StrokeMove(-5, -5), test::StrokeDraw(5, 5)}, {test::StrokeMove(0, 0), 0x0005}};
    symbols.scale = 10;
    ASSERT_TRUE(ReadStrokedFont(symbols.Bytes(), StrokeFonts()[5]).ok());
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
    std::unique_ptr<trealcanvas> canvas =
        std::make_unique<trealcanvas>(&device, tdevicerect{0, 0, 1000, 1000}, tsinglerect{0, 0, 1000, 1000});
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

using test::ExpectRect;

} // namespace qm::pointtest
