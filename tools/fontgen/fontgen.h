// The stroked-font generator: glyphs in two coordinate systems and the readers and the
// writer that move them between files.
//
// A Hershey glyph uses the Hershey grid: x across with 0 at the glyph's centre, y down,
// capitals from y -12 to the baseline at y 9, left and right bounds giving the advance.
// A font glyph is what a ".chr" file stores: steps in font units with y up, the origin on
// the baseline at the glyph's left bound (text) or at the sign's point (symbols).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fontgen {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Stroke = std::vector<std::pair<int, int>>;

struct HersheyGlyph {
    int left = 0;
    int right = 0;
    std::vector<Stroke> strokes;
};

// The glyphs of a ".jhf" file in file order (the first is code 32).
std::vector<HersheyGlyph> ReadJhf(const std::string& path);

struct Step {
    enum Kind { Move, Draw, Circle, Arc, FillStart, FillEnd } kind;
    int x = 0, y = 0; // point, or centre of a circle or arc
    int radius = 0;
    double from = 0, to = 0; // arc, degrees counter-clockwise
};

struct FontGlyph {
    int width = 0;
    std::vector<Step> steps;
};

// A Hershey glyph as a text-font glyph: origin at its left bound on the baseline, y up.
FontGlyph FromHershey(const HersheyGlyph& g);

// A glyph source file read (see data/fonts/README.md for the language).
struct GlyphSource {
    std::string name;                    // "fon"/"sym" files: four-character font name for the header
    std::string description;             // written into the header text
    std::map<int, FontGlyph> symbols;    // symbol sources
    std::map<int, HersheyGlyph> hershey; // text supplements: drawn glyphs
    std::map<int, int> same;             // text supplements: code -> Latin code of the face
};
GlyphSource ReadGlyphSource(const std::string& path);

struct FontFile {
    std::string name;        // four characters
    std::string description; // one line of ASCII
    int capHeight = 21;      // origin to top of capital (the text font's scale)
    int baseline = 0;
    int descender = -7;
    std::map<int, FontGlyph> glyphs; // by character code 0..255
};

// The bytes of a ".chr" file. Throws Failure when a glyph does not fit the format.
std::vector<uint8_t> WriteChr(const FontFile& font);

} // namespace fontgen
