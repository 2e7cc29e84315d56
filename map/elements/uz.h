// `tuz`, the conventional sign of a map: one glyph of a stroked symbol font placed at a
// point, turned by an angle and enlarged by a factor, in the colour of its sign type. Its
// glyph, font, size and colours come from the sign type (Nom().UzTypes): Kind is the symbol
// character (0 or a blank: no symbol, nothing drawn), FontNo the symbol font 1..8,
// ScaledSize the size in world units.
//
// Signs live in one chain per sign type (0..1510) of their document; a cadastral document
// also files them per type in a position tree (tuztree), which its drawing walks only
// where the view is.
//
// Coordinates are stored coordinates (offsets from the document's reference point), in
// world units; angles are radians counter-clockwise. Main thread only.
#pragma once

#include "core/mapobject.h"
#include "map/geometry/postree.h"

#include <cstdint>
#include <string>

namespace qm {

struct tuztype;
class tuz;
using tuztree = tpostree<tuz>;

class tuz : public tmapobject {
public:
    // Type := type; position and angle 0, scale 1; Layer := the current layer; the bounds
    // of the symbol at (0, 0) when the type has one.
    explicit tuz(uint16_t type);
    // Leaves its position tree.
    ~tuz() override;
    tuz(const tuz&) = delete;
    tuz& operator=(const tuz&) = delete;

    float X = 0; // position
    float Y = 0;
    float Angle = 0;     // radians
    float Scale = 1;     // enlargement factor of the sign
    uint16_t Levels = 0; // level mask of a cadastral map's sign, kept as its file holds it
    uint8_t Layer = 0;
    uint16_t Type = 0;       // 0..1510, index into Nom().UzTypes
    tuz* Next = nullptr;     // next sign in the chain of its type (not owned)
    tuztree* Tree = nullptr; // the position tree it is filed in, if any (not owned)

    // The selected colour (IndicatedColor) or the type's colour.
    void Draw(bool& stop, trealcanvas& canvas) override;
    // In RedColor.
    void DrawHighlight(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    // The bounds are not recomputed. A sign filed in a tree is filed again under its new
    // position.
    void SetPos(float x, float y) override;
    void SetAngle(float angle) override { Angle = angle; }
    void GetPos(float& x, float& y) const override;
    void GetAngle(float& angle) const override { angle = Angle; }
    // The bounds of the unrotated symbol at (X, Y) with the type's ScaledSize as both
    // scales; unchanged when the type has no symbol.
    void CalcBounds() override;
    // DrawColor with Engine().DrawStop in the type's plotter colour.
    void DrawPen(trealcanvas& canvas);
    // "условен знак" and its type's number and name, so that a question names the sign.
    void GetName(std::string& text) const override;

    // The sign type, or null for a type outside 0..1510.
    const tuztype* TypeEntry() const;
    // Whether the type has a symbol to draw.
    bool HasSymbol() const;
};

// A new sign of the type into sign (the caller owns it).
void NewUz(tuz*& sign, uint16_t type);
// NewUz, then the position and the angle given in degrees.
void NewUzAt(tuz*& sign, uint16_t type, float x, float y, float angleDegrees);
// Draws the sign in colour: nothing when its position lies outside the canvas's world
// rectangle or its type has no symbol; upright when |Angle| <= 0.05, otherwise turned.
void DrawUz(trealcanvas& canvas, const tuz& sign, uint32_t colour);
// The point lies in the canvas's world rectangle (closed).
bool PointInView(const trealcanvas& canvas, float x, float y);
// The order of the sign trees: 0 for the same sign, else by X, then by Y, exactly.
int CompareUzPos(const tuz& a, const tuz& b);
// Pruned in-order walks of a sign tree drawing each sign that may be visible: with Draw,
// with DrawColor in the colour, and with DrawPen (no stop flag of its own).
void DrawUzTree(const tuztree* tree, bool& stop, trealcanvas& canvas);
void DrawUzTreeColor(const tuztree* tree, bool& stop, trealcanvas& canvas, uint32_t colour);
void DrawUzTreePen(const tuztree* tree, trealcanvas& canvas);
// Disposes the tree when there is one and sets the variable to null.
void DisposeUzTree(tuztree*& tree);

} // namespace qm
