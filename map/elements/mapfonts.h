// Desktop fonts of the map texts. A text whose style asks for it (the style's flag byte)
// is drawn, while UseWinFont is on, with the desktop font chosen for its text type in
// TextFonts instead of the stroked fonts. The font is sized so that capitals come out
// ScaledHeight high and an average line ScaledCharWidth per character wide: it is made
// once, measured on the canvas, and made again with corrected factors (at most three fonts
// per text).
//
// Main thread only.
#pragma once

#include "core/canvasdevice.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class trealcanvas;
class ttext;

// The desktop font of one text type.
struct tmyfont {
    int32_t Spare = 0;    // leading word of the record; the drawing does not read it
    std::string FaceName; // Windows-1251; empty: the desktop's default family
    uint8_t Bold = 0;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
};

struct tmapfonts {
    // One per text type 0..250; written by the graphic-parameters editor, empty until then.
    std::array<tmyfont, 251> TextFonts;
    // Calibration of the font sizes; reset to 0.7 and 1.5 at the start of every drawing of
    // a text in a desktop font.
    float WinFontWidthFactor = 0.7f;
    float WinFontHeightFactor = 1.5f;
};

// The one set of map fonts of the program.
tmapfonts& MapFonts();
// Back to empty faces and the initial factors (tests).
void ResetMapFonts();

// The font of text on the canvas, in device units: height ScaledHeight x the canvas's y
// scale x WinFontHeightFactor, width ScaledCharWidth x its x scale x WinFontWidthFactor
// (each at least 1), escapement the text's Angle and orientation StyleAngle + Angle in
// tenths of a degree, weight, italics and underline from the record.
tdevicefont CreateMapFont(const trealcanvas& canvas, const tmyfont& font, const ttext& text);
// Draws every line of text in its type's desktop font, calibrated as above, aligned on the
// base line by the horizontal part of Style (values above 8 align left); lines follow each
// other 1.5 x the style's scaled height apart; a Spacing other than 0 gives every
// character the same advance. The canvas's font is restored afterwards.
void DrawWinFontText(trealcanvas& canvas, const ttext& text, uint32_t colour);

} // namespace qm
