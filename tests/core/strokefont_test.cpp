#include "core/strokefont.h"

#include "callcanvas.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "tests/support/fontimage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::tcallcanvas;

namespace {

using test::tfontimage;

uint16_t Move(int x, int y) {
    return test::StrokeMove(x, y);
}
uint16_t Draw(int x, int y) {
    return test::StrokeDraw(x, y);
}

std::vector<tstrokecmd> Decode(const tstrokefont& f, uint8_t ch) {
    std::vector<tstrokecmd> out;
    tstrokereader reader(f, ch);
    for (tstrokecmd c; reader.Next(c);)
        out.push_back(c);
    return out;
}

class StrokeFont : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngine();
        for (tstrokefont& f : StrokeFonts())
            f = tstrokefont{};
    }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(StrokeFont, DecodesPointWordsAndSymbolCommands) {
    tfontimage image;
    image.first = 65;
    image.glyphs = {{0x8A85, 0x0AC5}, {Move(2, 3), 0x0005, Move(-1, -2), 0x0107, 0xFF00, 0x0200, 0x0300, 0x0507}};
    tstrokefont f;
    ASSERT_TRUE(ReadStrokedFont(image.Bytes(), f).ok());

    const auto a = Decode(f, 'A');
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].kind, tstrokecmd::Draw); // 0x8A85: a line to (5, 10)
    EXPECT_EQ(a[0].x, 5);
    EXPECT_EQ(a[0].y, 10);
    EXPECT_EQ(a[1].kind, tstrokecmd::Move); // 0x0AC5: a move to (-59, 10)
    EXPECT_EQ(a[1].x, -59);
    EXPECT_EQ(a[1].y, 10);

    const auto b = Decode(f, 'B');
    ASSERT_EQ(b.size(), 6u);                  // the unknown command 5 is skipped
    EXPECT_EQ(b[1].kind, tstrokecmd::Circle); // 0x0005 after (2, 3): radius 5 about (2, 3)
    EXPECT_EQ(b[1].x, 2);
    EXPECT_EQ(b[1].y, 3);
    EXPECT_EQ(b[1].radius, 5);
    EXPECT_EQ(b[3].kind, tstrokecmd::Arc);
    EXPECT_EQ(b[3].x, -1);
    EXPECT_EQ(b[3].y, -2);
    EXPECT_EQ(b[3].radius, 7);
    EXPECT_EQ(b[3].a1, 0);
    EXPECT_EQ(b[3].a2, 255);
    EXPECT_EQ(b[4].kind, tstrokecmd::FillStart);
    EXPECT_EQ(b[5].kind, tstrokecmd::FillEnd);

    EXPECT_TRUE(Decode(f, 'C').empty()); // not in the font
}

TEST_F(StrokeFont, DrawsGlyphsTextsAndSymbols) {
    tfontimage text;
    text.first = 32;
    text.glyphs.resize(96);
    text.glyphs['A' - 32] = {Move(0, 0), Draw(5, 10), Draw(10, 0)};
    text.glyphs['B' - 32] = {Move(1, 1), 0x0005, Move(0, 0), 0x0104, 0xFF00};
    text.widths.assign(96, 12);
    text.scale = 10;
    ASSERT_TRUE(ReadStrokedFont(text.Bytes(), StrokeFonts()[1]).ok());
    ASSERT_TRUE(ReadStrokedFont(text.Bytes(), StrokeFonts()[5]).ok()); // symbol font 1
    StrokeFonts()[5].Scale = 10;

    tcallcanvas c;
    DrawGlyphUpright(c, 'A', 7, 100, 200, 2, 3, 1);
    EXPECT_EQ(c.Calls, (std::vector<std::string>{"PenColor 7", "MoveTo 100 200", "Line 100 200 101 203",
                                                 "Line 101 203 102 200"}));
    // Arc angles: 360/256 degree in text glyphs, 361/256 rounded to degrees in symbols.
    c.Calls.clear();
    DrawGlyphUpright(c, 'B', 0, 0, 0, 10, 10, 1);
    EXPECT_EQ(c.Calls, (std::vector<std::string>{"PenColor 0", "MoveTo 1 1", "Circle 1 1 5", "Arc 0 0 4 358.594 0"}));
    c.Calls.clear();
    DrawSymbolUpright(c, 'B', 1, 0, 0, 0, 10, 10);
    EXPECT_EQ(c.Calls.back(), "Arc 0 0 4 360 0"); // 255 stands for 359.6 degrees

    // Fixed pitch: w = 0.6 at x scale 10 advances 16 world units a character.
    c.Lines.clear();
    DrawStrokeText(c, "AA", 0, 0, 0, 10, 10, 0.6, 1);
    ASSERT_EQ(c.Lines.size(), 4u);
    EXPECT_DOUBLE_EQ(c.Lines[2].x1 - c.Lines[0].x1, 16);

    // Through a matrix: a quarter turn that makes one unit of size 10 world units.
    c.Lines.clear();
    taffine m;
    m.Rotation(float(std::numbers::pi / 2));
    m.a *= 10, m.b *= 10, m.d *= 10, m.e *= 10;
    m.c = 50;
    m.f = 60;
    DrawStrokeCharXform(c, m, 'A', 9, 0); // font 9 is no text font: font 1
    ASSERT_EQ(c.Lines.size(), 2u);
    EXPECT_NEAR(c.Lines[0].x2, 50 - 10, 1e-4);
    EXPECT_NEAR(c.Lines[0].y2, 60 + 5, 1e-4);

    // A turned symbol keeps the size of its circles and draws its arcs as chords.
    c.Calls.clear();
    DrawSymbolRotated(c, m, 'B', 1, 0, 3);
    EXPECT_EQ(c.Calls[2], "Circle 49 61 1.5");
    EXPECT_EQ(c.Lines.size(), 2u + 36u);
    c.Calls.clear();
    DrawSymbolRotated(c, m, 0, 1, 0, 3); // character 0: nothing
    EXPECT_EQ(c.Calls, std::vector<std::string>{"PenColor 0"});
}

// A text glyph's strokes are kept per font entry, size and angle; a font loaded anew into
// the entry, or given another scale, is drawn as it now is.
TEST_F(StrokeFont, KeptGlyphsFollowTheFontOfTheirEntry) {
    const auto font = [](std::vector<uint16_t> a) {
        tfontimage image;
        image.glyphs.resize(96);
        image.glyphs['A' - 32] = std::move(a);
        image.widths.assign(96, 10);
        image.scale = 10;
        return image;
    };
    struct tstep {
        const char* what;
        std::function<void()> load;
        std::vector<std::string> lines; // of 'A' at (5, 0), ten world units a font unit of scale
        tsinglerect box;                // of 'A' as a sign of the same font, there (with the point)
    };
    const tstep steps[] = {
        {"the first font",
         [&] {
             ASSERT_TRUE(ReadStrokedFont(font({Move(0, 0), Draw(5, 10), Draw(10, 0)}).Bytes(), StrokeFonts()[1]).ok());
         },
         {"Line 5 0 10 10", "Line 10 10 15 0"},
         {5, 0, 15, 10}},
        {"the same font again", [] {}, {"Line 5 0 10 10", "Line 10 10 15 0"}, {5, 0, 15, 10}},
        {"another font loaded into the entry, its glyph of the same length",
         [&] {
             ASSERT_TRUE(ReadStrokedFont(font({Move(0, 10), Draw(12, 10), Draw(5, 3)}).Bytes(), StrokeFonts()[1]).ok());
         },
         {"Line 5 10 17 10", "Line 17 10 10 3"},
         {5, 0, 17, 10}},
        {"the entry given another scale",
         [] { StrokeFonts()[1].Scale = 20; },
         {"Line 5 5 11 5", "Line 11 5 7.5 1.5"},
         {5, 0, 11, 5}},
        {"the font emptied", [] { StrokeFonts()[1] = tstrokefont{}; }, {}, {5, 0, 5, 0}},
    };
    taffine m;
    m.a = m.e = 10;
    m.c = 5;
    for (const tstep& step : steps) {
        SCOPED_TRACE(step.what);
        step.load();
        // The same font as symbol font 1, and the glyph drawn upright and measured as a sign.
        StrokeFonts()[5] = StrokeFonts()[1];
        for (int i = 0; i < 2; ++i) {
            for (const bool upright : {false, true}) {
                tcallcanvas c;
                if (upright)
                    DrawGlyphUpright(c, 'A', 0, 5, 0, 10, 10, 1);
                else
                    DrawStrokeCharXform(c, m, 'A', 1, 0);
                std::vector<std::string> lines;
                for (const std::string& call : c.Calls)
                    if (call.rfind("Line ", 0) == 0) lines.push_back(call);
                EXPECT_EQ(lines, step.lines) << (upright ? "upright" : "through the matrix");
            }
            const tsinglerect box = SymbolBounds('A', 1, 5, 0, 10, 10);
            EXPECT_EQ(box.Left, step.box.Left);
            EXPECT_EQ(box.Top, step.box.Top);
            EXPECT_EQ(box.Right, step.box.Right);
            EXPECT_EQ(box.Bottom, step.box.Bottom);
        }
    }
}

TEST_F(StrokeFont, MeasuresWidthsAndBounds) {
    tfontimage image;
    image.first = 32;
    image.glyphs.resize(96);
    image.glyphs['A' - 32] = {Move(0, 0), Draw(5, 10), Draw(10, -3)};
    image.glyphs['O' - 32] = {Move(4, 4), 0x0003};
    image.widths.assign(96, 10);
    image.widths['A' - 32] = 12;
    image.scale = 10;
    ASSERT_TRUE(ReadStrokedFont(image.Bytes(), StrokeFonts()[1]).ok());

    EXPECT_DOUBLE_EQ(StrokeCharWidth(1, 'A'), 1.2);
    EXPECT_DOUBLE_EQ(StrokeCharWidth(1, 200), 25.5); // outside the font: 255 / scale
    EXPECT_DOUBLE_EQ(StrokeTextWidth(1, "AA "), 3.4);
    EXPECT_DOUBLE_EQ(StrokeCharWidth(3, 'A'), 0); // font not loaded

    tsinglerect r = GlyphBounds('A', 1, 100, 100, 10, 10);
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Right, 110);
    EXPECT_EQ(r.Top, 97);
    EXPECT_EQ(r.Bottom, 110);
    r = GlyphBounds('O', 1, 0, 0, 10, 10); // the circle's square
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Right, 7);
    EXPECT_EQ(r.Bottom, 7);
    r = GlyphBounds(200, 1, 5, 6, 10, 10); // undefined: the point
    EXPECT_TRUE(r.IsPoint());
    r = StrokeTextBounds("AA", 1, 0, 0, 10, 10, 0.5);
    EXPECT_EQ(r.Right, 25);

    tcallcanvas c;
    DrawGlyphUpright(c, 200, 0, 0, 0, 10, 10, 1);
    EXPECT_EQ(c.Calls, std::vector<std::string>{"PenColor 0"});
}

// Every count and offset of the header is checked before it is used.
TEST_F(StrokeFont, DamagedFilesAreRefused) {
    const tfontimage good{32, {{Move(0, 0), Draw(1, 1)}, {Move(2, 2)}}, {10, 10}, 20};
    struct tcase {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const tcase cases[] = {
        {"shorter than the header", [](auto& b) { b.resize(100); }},
        {"no end of the header text", [](auto& b) { std::fill(b.begin(), b.begin() + 128, uint8_t('x')); }},
        {"no signature", [](auto& b) { b[128] = '-'; }},
        {"negative count", [](auto& b) { b[129] = 0xFF, b[130] = 0xFF; }},
        {"first + count past 255", [](auto& b) { b[132] = 255; }},
        {"stroke size below zero", [](auto& b) { b[11 + 7] = 4, b[11 + 8] = 0; }},
        {"truncated strokes", [](auto& b) { b.resize(b.size() - 2); }},
        {"offset outside the strokes", [](auto& b) { b[144 + 2] = 0x40; }},
        {"zero scale", [](auto& b) { b[136] = 0; }},
        {"negative scale", [](auto& b) { b[136] = 0xF0; }},
    };
    tstrokefont untouched;
    ASSERT_TRUE(ReadStrokedFont(good.Bytes(), untouched).ok());
    for (const tcase& t : cases) {
        std::vector<uint8_t> bytes = good.Bytes();
        t.damage(bytes);
        tstrokefont f = untouched;
        const Status r = ReadStrokedFont(bytes, f);
        EXPECT_FALSE(r.ok()) << t.what;
        EXPECT_FALSE(r.message().empty()) << t.what;
        EXPECT_EQ(f.Strokes, untouched.Strokes) << t.what;
        EXPECT_EQ(f.Scale, untouched.Scale) << t.what;
    }
}

TEST_F(StrokeFont, MissingOrDamagedFilesGiveTheMessage) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "strokefont-files";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "fon1").string();

    std::string detail;
    Status r = LoadStrokedFont(1, name, &detail);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.code(), FontFileMissing);
    EXPECT_EQ(r.message(), W1251("Файла ") + name + W1251(".chr не е намерен."));

    std::ofstream(dir / "fon1.chr", std::ios::binary) << "not a font";
    r = LoadStrokedFont(1, name, &detail);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.code(), FontFileDamaged);
    EXPECT_EQ(r.message(), W1251("Файла ") + name + W1251(".chr е повреден."));
    // The English detail names the file and what the reader found wrong.
    EXPECT_EQ(detail, (dir / "fon1.chr").string() + ": 10 bytes, shorter than the 144-byte header");
    EXPECT_FALSE(StrokeFonts()[1].Loaded());

    // Found whatever the case of its name.
    std::filesystem::remove(dir / "fon1.chr");
    std::filesystem::copy_file(QM_SHARE_DIR "/fon1.chr", dir / "FON1.CHR");
    r = LoadStrokedFont(1, name, &detail);
    EXPECT_TRUE(r.ok()) << detail;
    std::filesystem::remove_all(dir);
}

// The twelve fonts the build makes: every text font holds ASCII, the Cyrillic of MIK and
// "№"; every symbol font its symbols from '!' on; no glyph runs past its data.
TEST_F(StrokeFont, TheGeneratedFontsLoadWhole) {
    Engine().ProgramFolder = QM_SHARE_DIR "/";
    std::string detail;
    const Status r = LoadStrokeFonts(&detail);
    ASSERT_TRUE(r.ok()) << detail;
    for (int font = 1; font <= 4; ++font) {
        const tstrokefont& f = *TextFont(font);
        EXPECT_EQ(f.Scale, 21) << font;
        std::vector<int> codes;
        for (int c = 33; c <= 126; ++c)
            codes.push_back(c);
        for (int c = 0x80; c <= 0xBF; ++c)
            codes.push_back(c);
        codes.push_back(0xD5);
        for (int c : codes) {
            EXPECT_TRUE(f.Defined.test(size_t(c))) << font << ": " << c;
            EXPECT_GT(f.Widths[size_t(c)], 0) << font << ": " << c;
            EXPECT_FALSE(Decode(f, uint8_t(c)).empty()) << font << ": " << c;
        }
        // Capitals stand on the baseline and reach the top of capitals.
        const tsinglerect box = GlyphBounds(0x8D, font, 0, 0, 21, 21); // Н
        EXPECT_NEAR(box.Top, 0, 1);
        EXPECT_NEAR(box.Bottom, 21, 1);
    }
    for (int symbol = 1; symbol <= 8; ++symbol) {
        const tstrokefont& f = *SymbolFont(symbol);
        EXPECT_EQ(f.Scale, 10);
        for (int c = '!'; c <= '/'; ++c)
            EXPECT_FALSE(Decode(f, uint8_t(c)).empty()) << "sym" << symbol << ": " << c;
    }
    EXPECT_EQ(Utf8ToMik("№"), "\xD5");
}
