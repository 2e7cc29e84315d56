// `tdrob`, the fraction label of forest maps: a numerator over a short bar over a
// denominator, centred on a point; sub-compartment labels (name over area) and free
// fraction labels are drawn with it. Both texts are drawn through one shared scratch text
// (FracText) in the text types the fraction type names (Nom().DrobTypes: NumTextType,
// DenTextType); the bar takes the fraction type's pen (ScaledWidth) and colours.
//
// Coordinates are stored coordinates in world units; texts are MIK bytes. Drawing is not
// reentrant (the scratch text); main thread only.
#pragma once

#include "core/mapobject.h"

#include <cstdint>
#include <string>

namespace qm {

struct tdrobtype;
class ttext;

class tdrob : public tmapobject {
public:
    // Type := type; position (0, 0); both texts empty.
    explicit tdrob(uint8_t type);

    uint8_t Type = 0; // 0..10, index into Nom().DrobTypes
    float X = 0;      // the middle of the bar
    float Y = 0;
    std::string Numerator;   // upper text
    std::string Denominator; // lower text; empty: no bar and no lower text
    tdrob* Next = nullptr;   // next fraction in the chain of its type (not owned)

    // In the fraction type's colour.
    void Draw(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    // Sets the position and recomputes the bounds.
    void SetPos(float x, float y) override;
    void GetPos(float& x, float& y) const override;
    // (X - w / 2, Y - d, X + w / 2, Y + n) from DrobSize.
    void CalcBounds() override;
    bool CanRotate() const override { return false; }
    // "дроб".
    void GetName(std::string& text) const override;

    // The fraction type (type 0's for a type beyond the table).
    const tdrobtype& TypeEntry() const;
};

// The shared scratch text of fraction drawing.
ttext& FracText();

// A new fraction of type 1 (a reader fills it afterwards).
void NewDrob(tdrob*& fraction);
// Destroys the fraction (when there is one) and sets the variable to null.
void DisposeDrob(tdrob*& fraction);
// The numerator with its bottom centred a quarter of its type's scaled height above the
// point; with a denominator, the bar as long as the wider text and the denominator with
// its top centred a quarter of its type's scaled height below the point. On a plotter the
// texts take their types' pens and the bar the fraction type's plotter colour.
void DrawDrob(bool& stop, trealcanvas& canvas, const tdrob& fraction, uint32_t colour);
// Width w (by character counts), the height n above the point and the depth d below it.
struct tdrobsize {
    float w = 0;
    float n = 0;
    float d = 0;
};
tdrobsize DrobSize(const tdrob& fraction);
// Only the numerator, centred slightly below the point, in the text type given (0: the
// numerator's type): the single-line form of labels.
void DrawDrobNumerator(bool& stop, trealcanvas& canvas, const tdrob& fraction, uint8_t textType, uint32_t colour);
// Whether (x, y) lies in the fraction's box (closed).
bool DrobHitTest(const tdrob& fraction, float x, float y);

} // namespace qm
