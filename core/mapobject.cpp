/*
 * Holds the state common to map elements and its binary form. Store and Load must stay mirror
 * images, field by field, while Equals and Assign each cover a different choice of fields. The
 * constructor and the visibility test take their scale settings from Engine().
 */
#include "core/mapobject.h"

#include "core/engine.h"

#include <cstring>

namespace qm {

namespace {

// Shifting the bits out gives the same byte order on any host: 1.0 is 0x3F800000 and is written 00
// 00 80 3F.
void PutSingle(std::string& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i)
        out += char((bits >> (8 * i)) & 0xFF);
}

float GetSingle(std::string_view in, size_t pos) {
    uint32_t bits = 0;
    // Without the uint8_t step a signed char of 0x80 would widen to 0xFFFFFF80 and spoil the
    // higher bytes.
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(uint8_t(in[pos + i])) << (8 * i);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

} // namespace

tmapobject::tmapobject() : ScaleRange(Engine().NewObjectScaleRange) {}

void tmapobject::DrawHighlight(bool& stop, trealcanvas& canvas) {
    DrawColor(stop, canvas, 255);
}

void tmapobject::Store(std::string& stream) const {
    PutSingle(stream, Bounds.Left);
    PutSingle(stream, Bounds.Top);
    PutSingle(stream, Bounds.Right);
    PutSingle(stream, Bounds.Bottom);
    stream += char(ScaleRange.Low);
    stream += char(ScaleRange.High);
}

bool tmapobject::Load(std::string_view stream, size_t& pos) {
    // pos is compared first because the unsigned subtraction would wrap round if it lay past the
    // end.
    if (pos > stream.size() || stream.size() - pos < StoredSize) return false;
    Bounds = {GetSingle(stream, pos), GetSingle(stream, pos + 4), GetSingle(stream, pos + 8),
              GetSingle(stream, pos + 12)};
    ScaleRange = {uint8_t(stream[pos + 16]), uint8_t(stream[pos + 17])};
    pos += StoredSize;
    return true;
}

// Bounds are left out, so elements that differ only there compare equal here.
bool tmapobject::Equals(const tmapobject& other) const {
    return Selected == other.Selected && ScaleRange == other.ScaleRange;
}

void tmapobject::Assign(const tmapobject& other) {
    Bounds = other.Bounds;
    ScaleRange = other.ScaleRange;
    Selected = other.Selected;
}

bool tmapobject::VisibleAtCurrentScale() const {
    return InScaleRange(ScaleRange, Engine().CurrentScaleIndex);
}

} // namespace qm
