// Drawing with the stroked fonts of core/strokefont.h on a world canvas: texts, single
// glyphs through an affine matrix, and map symbols upright or turned. Sizes: a glyph
// point (px, py) in font units lands at px / Scale * xScale across and py / Scale * yScale
// up, so for text fonts a yScale of h makes capitals h world units high. Each routine sets
// the pen colour first; a character the font does not define draws nothing.
#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {

class trealcanvas;

// One glyph of font entry 1..12 at (x, y), unrotated. Arc angles count in 360/256 degree.
void DrawGlyphUpright(trealcanvas& canvas, uint8_t ch, uint32_t colour, double x, double y, double xScale,
                      double yScale, int entry);
// The characters of text (MIK bytes) in text font 1..4 at fixed pitch: after each one x
// advances by (w + 1) * xScale.
void DrawStrokeText(trealcanvas& canvas, std::string_view text, uint32_t colour, double x, double y, double xScale,
                    double yScale, double w, int font);
// One glyph of text font 1..4 (other numbers use font 1) through matrix: a point goes to
// matrix(px / Scale, py / Scale), starting from the matrix's translation. Only point words
// are used.
void DrawStrokeCharXform(trealcanvas& canvas, const taffine& matrix, uint8_t ch, int font, uint32_t colour);
// The characters of a line (MIK bytes) one after the other as DrawStrokeCharXform draws
// them: after each the matrix's translation moves advance x its StrokeCharWidth along
// (cosAngle, sinAngle).
void DrawStrokeLineXform(trealcanvas& canvas, taffine matrix, std::string_view line, int font, uint32_t colour,
                         double advance, double cosAngle, double sinAngle);
// A line of a text: its glyph matrix at the first glyph, and its characters.
struct tstrokeline {
    taffine matrix;
    std::string_view text;
};
// The lines of one text in order, each as DrawStrokeLineXform draws it. Lines of one linear
// part (a text's lines share theirs) share the font's glyph set, and what the device says of
// its pen is asked once: a label is a handful of lines, a map tens of thousands of labels.
void DrawStrokeLinesXform(trealcanvas& canvas, std::span<const tstrokeline> lines, int font, uint32_t colour,
                          double advance, double cosAngle, double sinAngle);
// One glyph of symbol font 1..8 through matrix. A circle keeps its size (radius
// R * size / Scale, not transformed); an arc is drawn through the matrix as 36 chords.
// Character 0 draws nothing. Arc angles count in 361/256 degree.
void DrawSymbolRotated(trealcanvas& canvas, const taffine& matrix, uint8_t ch, int symbolFont, uint32_t colour,
                       double size);
// One glyph of symbol font 1..8 at (x, y), unrotated; arcs go to the canvas's Arc with
// their angles rounded to whole degrees.
void DrawSymbolUpright(trealcanvas& canvas, uint8_t ch, int symbolFont, uint32_t colour, double x, double y,
                       double xScale, double yScale);
// The arc of radius r about (cx, cy) in font space from aStart to aEnd (degrees; aStart
// is lowered by 360 until it is <= aEnd), mapped through matrix, as 36 chords.
void DrawArcTransformed(trealcanvas& canvas, const taffine& matrix, uint32_t colour, double aStart, double aEnd,
                        double r, double cx, double cy);
// Callers call it before text and symbol drawing; there is nothing to select.
inline void SelectFontNop(int) {}

} // namespace qm
