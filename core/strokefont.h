// Stroked vector fonts in the BGI ".chr" layout: four text fonts ("fon1".."fon4") and
// eight map-symbol fonts ("sym1".."sym8") loaded from the program folder at start-up into
// one table, StrokeFonts(). Text glyphs use the plain stroke code; symbol glyphs add
// circles, arcs and fill marks. This file holds the table, the reader, the stroke decoder
// and the measuring routines; core/strokedraw.h draws.
//
// Stroke words are 16-bit little-endian. A word with bit 7 set is a point: x in bits 0..6
// and y in bits 8..14, each a 7-bit two's-complement number in font units with y up; bit 15
// set draws a line to the point, clear moves to it. 0 ends the glyph. In symbol fonts a
// word with bit 7 clear and not 0 is a command on the point of the word before it (the
// centre): bits 0..6 give a radius R and the high byte the command (0 circle; 1 or 4 arc,
// whose angles follow in the next word, low byte a1 and high byte a2, drawn from a2 to
// a1; 2 and 3 start and end a filled area, which draw nothing themselves).
//
// Threads: the table is filled once at start-up and only read afterwards.
#pragma once

#include "core/geometry.h"
#include "core/result.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct tstrokefont {
    std::array<uint8_t, 144> Header{};   // the text header (128 bytes) and the font header
    std::array<uint16_t, 256> Offsets{}; // start of each glyph as a word index into Strokes
    std::array<uint8_t, 256> Widths;     // advance widths in font units; 255 when undefined
    std::bitset<256> Defined;            // the codes the file holds
    std::vector<uint16_t> Strokes;
    uint16_t StrokeSize = 0; // bytes of stroke data
    float Scale = 0;         // font units per unit of drawing size; 0 while not loaded
    // A number of its own for every font read (0 for none): what is kept from a font's
    // glyphs belongs to the font of that number.
    uint64_t Generation = 0;

    tstrokefont() { Widths.fill(255); }
    bool Loaded() const { return Scale > 0; }
};

// Entries 1..4: text fonts 1..4; entries 5..12: symbol fonts 1..8 (symbol font k is entry
// 4 + k). Entry 0 is unused.
using tstrokefonttable = std::array<tstrokefont, 13>;
tstrokefonttable& StrokeFonts();
// The entry of a text font (1..4) or of a symbol font (1..8); null for other numbers.
const tstrokefont* TextFont(int font);
const tstrokefont* SymbolFont(int symbolFont);
const tstrokefont* FontEntry(int entry);

// Failure codes of the font loaders.
inline constexpr int FontFileMissing = 1; // the file cannot be opened
inline constexpr int FontFileDamaged = 2; // the file cannot be read or holds no font

// Reads a font from the bytes of a ".chr" file. Every count and offset is checked against
// the data (first code + count <= 256, a non-negative stroke size that the data holds,
// glyph offsets inside the stroke data, a positive origin-to-capital scale); on failure
// font is left unchanged and the status (FontFileDamaged) says in English what exactly is
// wrong: the reader knows no file, and LoadStrokedFont words the user's message.
[[nodiscard]] Status ReadStrokedFont(std::span<const uint8_t> bytes, tstrokefont& font);

// Loads name + ".chr" (found case-insensitively in its folder) into entry 1..12. A missing
// file gives "Файла <name>.chr не е намерен." (FontFileMissing); a damaged one "Файла
// <name>.chr е повреден." (FontFileDamaged). The program shows the message and ends with a
// non-zero status. When detail is given, a failure puts there what exactly was wrong, in
// English with the path, for logs and tests.
[[nodiscard]] Status LoadStrokedFont(int entry, const std::string& name, std::string* detail = nullptr);

// Loads "fon1".."fon4" and "sym1".."sym8" from Engine().ProgramFolder (resolved from the
// environment first when still empty); symbol fonts get scale 10. Stops at the first
// failure and returns it, with its detail as LoadStrokedFont gives it.
[[nodiscard]] Status LoadStrokeFonts(std::string* detail = nullptr);

// One decoded step of a glyph.
struct tstrokecmd {
    enum tkind : uint8_t { Move, Draw, Circle, Arc, FillStart, FillEnd } kind = Move;
    int x = 0, y = 0; // the point, or the centre of a circle or arc (font units)
    int radius = 0;   // circle and arc
    uint8_t a1 = 0;   // arc: the arc is drawn from angle a2 to angle a1
    uint8_t a2 = 0;
};

// Walks the strokes of one glyph. Ends at the end word, at the end of the stroke data, or
// at once for a code the font does not define. Words of unknown commands are skipped.
class tstrokereader {
public:
    tstrokereader(const tstrokefont& font, uint8_t ch);
    bool Next(tstrokecmd& cmd);

private:
    const tstrokefont& font_;
    size_t pos_ = 0;
    size_t end_ = 0;
    uint16_t previous_ = 0;
};

// A 7-bit two's-complement number (64..127 mean value - 128).
inline int Signed7(unsigned v) {
    v &= 0x7F;
    return v >= 64 ? int(v) - 128 : int(v);
}

// Advance width in drawing units of a loaded font: Widths[ch] / Scale.
inline double CharWidth(const tstrokefont& f, uint8_t ch) {
    return f.Widths[ch] / double(f.Scale);
}
// The same of font entry `font` (0 for a font not loaded).
double StrokeCharWidth(int font, uint8_t ch);
// Sum of the advance widths of the characters, in drawing units.
double StrokeTextWidth(int font, std::string_view text);
// The rectangle that starts as the point (x, y) and grows over every point of the glyph of
// entry `entry`, and over the square of every circle and arc, at (xScale, yScale) drawing
// units per unit of size. An undefined character gives the point rectangle.
tsinglerect GlyphBounds(uint8_t ch, int entry, double x, double y, double xScale, double yScale);
// The same for symbol font 1..8.
tsinglerect SymbolBounds(uint8_t ch, int symbolFont, double x, double y, double xScale, double yScale);
// Union of GlyphBounds of each character of text font 1..4, the origin advancing by
// (w + 1) * xScale per character as in DrawStrokeText.
tsinglerect StrokeTextBounds(std::string_view text, int font, double x, double y, double xScale, double yScale,
                             double w);

} // namespace qm
