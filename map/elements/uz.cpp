/*
 * Draws signs as single stroked glyphs and keeps their place in a position tree. Draw,
 * DrawHighlight, DrawColor and DrawPen differ only in the colour they choose; they all end in
 * DrawUz, which takes glyph, font, pen width and base size from the type's nomenclature entry. The
 * tree walks reach DrawUz through the same methods. A filed sign is ordered by its coordinates, so
 * it has to be moved with SetPos, not by writing X and Y.
 */
#include "map/elements/uz.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/geometry.h"
#include "core/strokedraw.h"
#include "core/strokefont.h"
#include "core/textutil.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>
#include <numbers>

namespace qm {

tuz::tuz(uint16_t type) : Type(type) {
    Layer = Nom().CurrentLayer;
    CalcBounds();
}

tuz::~tuz() {
    if (Tree) Tree->Remove(this);
}

const tuztype* tuz::TypeEntry() const {
    return Type < UzTypeCount ? &Nom().UzTypes[Type] : nullptr;
}

// True also guarantees that TypeEntry() is not null, which CalcBounds and DrawUz rely on when they
// dereference it.
bool tuz::HasSymbol() const {
    const tuztype* t = TypeEntry();
    return t && t->Kind != 0 && t->Kind != ' ';
}

void tuz::Draw(bool& stop, trealcanvas& canvas) {
    if (stop) return;
    const tuztype* t = TypeEntry();
    DrawUz(canvas, *this, Selected ? Nom().IndicatedColor : t ? t->Color : 0);
}

// The stop flag is ignored, so a highlight is drawn even after a cancel.
void tuz::DrawHighlight(bool&, trealcanvas& canvas) {
    DrawUz(canvas, *this, Nom().RedColor);
}

void tuz::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (!stop) DrawUz(canvas, *this, colour);
}

void tuz::SetPos(float x, float y) {
    if (Tree) {
        Tree->Move(this, x, y);
        return;
    }
    X = x;
    Y = y;
}

void tuz::GetPos(float& x, float& y) const {
    x = X;
    y = Y;
}

void tuz::CalcBounds() {
    if (!HasSymbol()) return;
    const tuztype& t = *TypeEntry();
    Bounds = SymbolBounds(t.Kind, t.FontNo, X, Y, t.ScaledSize, t.ScaledSize);
}

void tuz::DrawPen(trealcanvas& canvas) {
    const tuztype* t = TypeEntry();
    DrawColor(Engine().DrawStop, canvas, t ? t->PlotColor : 0);
}

// A blank name falls back to the type number: type 12 without a name ends in "12".
void tuz::GetName(std::string& text) const {
    const tuztype* t = TypeEntry();
    const std::string name = t ? TrimSpaces(t->Name) : std::string();
    text = W1251("условен знак ") + (name.empty() ? std::to_string(Type) : name);
}

void NewUz(tuz*& sign, uint16_t type) {
    sign = new tuz(type);
}

// Writing X and Y directly is possible because a new sign is in no tree yet. Bounds stay those at
// (0, 0) until CalcBounds runs again.
void NewUzAt(tuz*& sign, uint16_t type, float x, float y, float angleDegrees) {
    NewUz(sign, type);
    sign->X = x;
    sign->Y = y;
    sign->Angle = float(angleDegrees / 180.0 * std::numbers::pi);
}

bool PointInView(const trealcanvas& canvas, float x, float y) {
    return canvas.WorldRect.Contains(x, y);
}

void DrawUz(trealcanvas& canvas, const tuz& sign, uint32_t colour) {
    if (!PointInView(canvas, sign.X, sign.Y) || !sign.HasSymbol()) return;
    const tuztype& t = *sign.TypeEntry();
    canvas.SetPenColor(colour);
    canvas.SetPenWidth(t.ScaledWidth);
    const float size = sign.Scale * t.ScaledSize;
    // Radians: 2 degrees (0.035) is drawn upright, 3 degrees (0.052) turned.
    if (std::fabs(sign.Angle) <= 0.05f) {
        DrawSymbolUpright(canvas, t.Kind, t.FontNo, colour, sign.X, sign.Y, size, size);
        return;
    }
    taffine m;
    m.Rotation(sign.Angle);
    // The four linear terms take the size; c and f, the translation, stay unscaled so the glyph
    // lands on the sign's position.
    m.a *= size;
    m.b *= size;
    m.d *= size;
    m.e *= size;
    m.c = sign.X;
    m.f = sign.Y;
    DrawSymbolRotated(canvas, m, t.Kind, t.FontNo, colour, size);
}

int CompareUzPos(const tuz& a, const tuz& b) {
    return ComparePointPos(a, b);
}

void DrawUzTree(const tuztree* tree, bool& stop, trealcanvas& canvas) {
    if (tree) WalkPosTree<tuz>(tree->Root(), stop, canvas, [&](tuz& sign) { sign.Draw(stop, canvas); });
}

void DrawUzTreeColor(const tuztree* tree, bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (tree) WalkPosTree<tuz>(tree->Root(), stop, canvas, [&](tuz& sign) { sign.DrawColor(stop, canvas, colour); });
}

void DrawUzTreePen(const tuztree* tree, trealcanvas& canvas) {
    // DrawPen tests Engine().DrawStop itself, so after a stop the remaining signs are visited but
    // not drawn.
    bool stop = false;
    if (tree) WalkPosTree<tuz>(tree->Root(), stop, canvas, [&](tuz& sign) { sign.DrawPen(canvas); });
}

void DisposeUzTree(tuztree*& tree) {
    delete tree;
    tree = nullptr;
}

} // namespace qm
