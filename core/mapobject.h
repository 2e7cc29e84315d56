// The common base of every map element (line, contour, sign, text, fraction label, survey
// point, photo point, compartment, raster, frame): a selection flag, a bounding rectangle,
// the range of map scales at which it is shown, and the virtual operations through which
// the documents draw, move, rotate, name, compare and copy elements without knowing their
// kind. Elements add their own virtual operations after these.
//
// Drawing operations take the caller's stop flag: when it is set they return at once.
#pragma once

#include "core/baseobject.h"
#include "core/geometry.h"
#include "core/scalerange.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class trealcanvas;

class tmapobject : public tbaseobject {
public:
    // Bytes of the base part in a binary stream: the bounds as four little-endian IEEE
    // singles (Left, Top, Right, Bottom), then the scale range, low index first.
    static constexpr size_t StoredSize = 18;

    // Not selected, empty bounds, and the program's range for new objects
    // (Engine().NewObjectScaleRange, 0..20 unless changed).
    tmapobject();

    uint8_t Selected = 0;           // 0 or 1
    tsinglerect Bounds{0, 0, 0, 0}; // world units, kept by CalcBounds
    tscalerange ScaleRange;         // scale indexes at which the element is drawn

    // Draws the element in its own colours unless stop is set.
    virtual void Draw(bool& stop, trealcanvas& canvas) = 0;
    // DrawColor in pure red.
    virtual void DrawHighlight(bool& stop, trealcanvas& canvas);
    // Draws the element in one colour (0x00BBGGRR) unless stop is set.
    virtual void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) = 0;
    // The base ignores position and angle: the variables of the getters stay unchanged.
    virtual void SetPos(float x, float y) {}
    virtual void SetAngle(float angle) {}
    virtual void GetPos(float& x, float& y) const {}
    virtual void GetAngle(float& angle) const {}
    virtual void CalcBounds() = 0;
    // The map window refuses to delete, rotate or move an element that answers false.
    virtual bool CanDelete() const { return true; }
    virtual bool CanRotate() const { return true; }
    virtual bool CanMove() const { return true; }
    // The kind's display name (Windows-1251); empty at the base.
    virtual void GetName(std::string& text) const { text.clear(); }
    // Appends the 18 bytes of the base part.
    virtual void Store(std::string& stream) const;
    // Selected flags and scale ranges equal; elements add their own fields.
    virtual bool Equals(const tmapobject& other) const;
    // Copies bounds, scale range and selected flag; elements add their own fields.
    virtual void Assign(const tmapobject& other);

    // Reads the 18 bytes of Store from stream at pos and moves pos past them. False, with
    // nothing read, when fewer bytes remain.
    [[nodiscard]] bool Load(std::string_view stream, size_t& pos);
    void Select() { Selected = 1; }
    // Whether the element is shown at Engine().CurrentScaleIndex.
    bool VisibleAtCurrentScale() const;
};

} // namespace qm
