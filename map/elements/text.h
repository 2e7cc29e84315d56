// `ttext`, the lettering of a map: one or more lines of text placed at a point, aligned by
// one of nine anchor positions (Style), turned by an angle and drawn with the stroked text
// fonts or, when the style asks for it and UseWinFont is on, with a desktop font
// (map/elements/mapfonts.h). Size, slant, font and colours come from a text-style record: the one of
// its text type (Nom().TextTypes) for types 1..250, or a private record of its own for
// type 0 (and for a type beyond the table).
//
// Anchor positions (factors of the text box's width along the text and height across it):
//   0 bottom left, 1 bottom centre, 2 bottom right, 3 top left, 4 top centre, 5 top right,
//   6 middle left, 7 centre, 8 middle right.
//
// Lines are separated by line breaks (CR, LF, CR LF or LF CR). The stroked layout puts
// each line one and a half of the style's scaled height below the one before it; the text box
// of bounds, hit tests and view tests covers every line that is not empty.
//
// Coordinates are stored coordinates in world units; angles radians. Texts are MIK bytes.
// Main thread only.
#pragma once

#include "core/mapobject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct ttextstyle;
struct ttexttype;

class ttext : public tmapobject {
public:
    // Style 7, empty text, angle and spacing 0, position (0, 0); Levels from the type;
    // Layer := the current layer; StyleRec := the type's style record for types 1..250,
    // otherwise a new private record (upright, size 1.0 scaled by the current scale, font
    // 1, pen 1, black, desktop font when UseWinFont is on).
    explicit ttext(uint8_t type);
    ~ttext() override;
    ttext(const ttext&) = delete;
    ttext& operator=(const ttext&) = delete;

    float X = 0; // anchor point
    float Y = 0;
    uint8_t Style = 7;   // anchor position 0..8
    float Angle = 0;     // radians
    float Spacing = 0;   // each character advances by (Spacing + 1) x its width
    uint16_t Levels = 0; // level mask, from the type at creation
    uint8_t Layer = 0;
    uint8_t Type = 0;               // 0..250, index into Nom().TextTypes
    std::string Text;               // MIK bytes
    ttextstyle* StyleRec = nullptr; // the style used: the type's record or OwnStyle
    ttext* Next = nullptr;          // next text in the chain of its type (not owned)
    // The private style record of a type-0 text (null for the others).
    std::unique_ptr<ttextstyle> OwnStyle;

    // Pen width by the stroked-text rule; IndicatedColor when selected, else StyleColor.
    void Draw(bool& stop, trealcanvas& canvas) override;
    void DrawHighlight(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    void SetPos(float x, float y) override;
    void SetAngle(float angle) override { Angle = angle; }
    void GetPos(float& x, float& y) const override;
    void GetAngle(float& angle) const override { angle = Angle; }
    // The union of the line boxes (TextBoxes); unchanged for a text without characters.
    void CalcBounds() override;
    // DrawColor with Engine().DrawStop in the type's plotter colour.
    void DrawPen(trealcanvas& canvas);
    // "текст" and its first line in quotes, so that a question names the text.
    void GetName(std::string& text) const override;

    // The text type's entry (type 0's for a type beyond the table).
    const ttexttype& TypeEntry() const;
};

// The corners of one line's box in drawing order: the origin, the origin + the height
// vector, that + the length, the origin + the length.
using ttextcorners = std::array<tsinglepoint, 4>;

// The stroked layout of a text: one box per line that is not empty (see the .cpp for the
// rule). width
// adjusts every line's stroked width (drawing tests the view with the width - 0.4);
// ownAngleOnly builds the glyph matrix from the text's Angle without the style angle, as
// the hit test does.
std::vector<ttextcorners> TextBoxes(const ttext& text, double widthAdjust = 0, bool ownAngleOnly = false);
// The lines of a text (line breaks removed).
std::vector<std::string_view> TextLines(std::string_view text);

void NewText(ttext*& text, uint8_t type);
// NewText with the position, spacing, style and the angle in degrees; for type 0 the
// private record also takes the slant and style angle (degrees), height and character
// width (scaled by the current scale) and the colour. angle, styleAngle, slant: degrees.
void NewTextFull(ttext*& text, std::string_view string, uint32_t colour, float x, float y, float height,
                 float charWidth, float spacing, float styleAngle, float angle, float slant, uint8_t style,
                 uint8_t type);
// Destroys the text (when there is one) and sets the variable to null.
void DisposeText(ttext*& text);
// Draws string as a temporary text of the type with the type's own style record (also for
// type 0): with DrawPen on a plotter, otherwise with DrawColor in colour. angle: radians.
void DrawTempText(bool& stop, trealcanvas& canvas, uint8_t type, uint8_t style, float x, float y, float spacing,
                  float angle, std::string_view string, uint32_t colour);
// Draws the text in colour: nothing for an empty text; a desktop font when the style and
// UseWinFont ask for it (not on a plotter, which has none), else the stroked fonts.
void DrawText(trealcanvas& canvas, const ttext& text, uint32_t colour);
// False for a text without characters; true when every corner of every line box lies in
// rect (closed).
bool TextInsideRect(const ttext& text, const tsinglerect& rect);
// Whether (x, y) lies in the box of one of the lines (false for a text without characters),
// the boxes being turned by the text's own angle only.
bool TextHitTest(const ttext& text, float x, float y);
// Sum over the characters of their stroked width in the type's font x the type's
// ScaledCharWidth.
float TextWidthOfType(std::string_view string, uint8_t type);

// What the lines of a text share in the stroked layout: the linear part of the glyph matrix,
// Rotation(angle) x Slant(slant) with its x terms times charWidth and its y terms times
// height, and the cosine and sine of the text's own angle (ownAngle), which lays the lines
// out. Made once for each set of the five floats, by their bits, and kept (a few on each
// thread): the floats are those a part made anew gives, and a style or angle changed is
// another set, so nothing kept goes stale. Angles radians, sizes world units.
struct tlinearpart {
    taffine m; // its translation 0
    double cos = 1, sin = 0;
};
tlinearpart TextLinearPart(float angle, float ownAngle, float slant, float charWidth, float height);

// The style record of a text type (type 0's for a type beyond the table).
ttextstyle& TextStyleOf(uint8_t type);
// The text font 1..4 the style draws with (font 1 for other numbers).
int TextFontOf(const ttextstyle& style);

} // namespace qm
