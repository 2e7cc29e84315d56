/*
 * Draws blocks by mutual recursion: a member list draws its elements, a reference repeats its
 * definition over a grid, and a definition shifts and scales the canvas before drawing its own
 * member list. References are linked to definitions by name beforehand, and one left unlinked
 * draws nothing. The stop flag is shared by reference through the whole recursion, so setting it
 * ends every level, and each level still puts the canvas back on its way out.
 */
#include "map/elements/block.h"

#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Deeper nesting than this is not drawn: definitions are loop-free once resolved, but a
// file may still chain thousands of them.
constexpr int MaxBlockNesting = 32;

// Stored names, sort keys and looked-up names pass through this cut, so two names that differ only
// after the eighth byte count as the same.
std::string_view NameKey(std::string_view name) {
    return name.substr(0, BlockNameLength);
}

void DrawMembers(tblockmembers& members, bool& stop, trealcanvas& canvas, int depth);

void DrawRef(const tblockref& ref, bool& stop, trealcanvas& canvas, int depth);

void DrawDef(tblockdef& def, float x, float y, float sx, float sy, bool& stop, trealcanvas& canvas, int depth) {
    // Depth starts at 0 and grows by one per definition entered, so levels 0 to 32 are drawn and
    // anything deeper is skipped.
    if (stop || depth > MaxBlockNesting) return;
    // The visible rectangles are divided by the scales below, so a zero scale has to be turned
    // away before that.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) return;
    // Saved here because the members, and the definitions nested in them, draw through the same
    // canvas; the next sibling needs these values back.
    const float scaleX = canvas.ScaleX, scaleY = canvas.ScaleY;
    const float offsetX = canvas.OffsetX, offsetY = canvas.OffsetY;
    const tsinglerect world = canvas.WorldRect, clip = canvas.ClipRect;

    const float newScaleX = scaleX * sx, newScaleY = scaleY * sy;
    canvas.ScaleX = newScaleX;
    canvas.ScaleY = newScaleY;
    // The base point must land on (x, y) of the outer system. With outer scale 2, outer offset 10,
    // x = 5, sx = 3 and BX = 1 the new scale is 6 and the offset 2 x 5 + 10 - 6 = 14; member x 1
    // then maps to 6 + 14 = 20, the same as outer x 5.
    canvas.OffsetX = scaleX * x + offsetX - newScaleX * def.BX;
    canvas.OffsetY = scaleY * y + offsetY - newScaleY * def.BY;
    // The visible rectangles in the definition's own units.
    auto local = [&](const tsinglerect& r) {
        float l = (r.Left - x) / sx + def.BX, h = (r.Right - x) / sx + def.BX;
        float t = (r.Top - y) / sy + def.BY, b = (r.Bottom - y) / sy + def.BY;
        // A negative scale mirrors the block and swaps the edges, so they are put back in order
        // for the overlap tests of the members.
        if (l > h) std::swap(l, h);
        if (t > b) std::swap(t, b);
        return tsinglerect{l, t, h, b};
    };
    canvas.WorldRect = local(world);
    canvas.ClipRect = local(clip);

    DrawMembers(def.Members, stop, canvas, depth + 1);

    canvas.ScaleX = scaleX;
    canvas.ScaleY = scaleY;
    canvas.OffsetX = offsetX;
    canvas.OffsetY = offsetY;
    canvas.WorldRect = world;
    canvas.ClipRect = clip;
}

void DrawRef(const tblockref& ref, bool& stop, trealcanvas& canvas, int depth) {
    if (!ref.Def) return;
    // Spacing is in the units around the reference and is not multiplied by its scale: X = 100
    // with ColSpacing 20 puts column 2 at 140. A column or row count of zero or less draws
    // nothing.
    for (int32_t c = 0; c < ref.Columns; ++c)
        for (int32_t r = 0; r < ref.Rows; ++r) {
            if (stop) return;
            DrawDef(*ref.Def, ref.X + float(c) * ref.ColSpacing, ref.Y + float(r) * ref.RowSpacing, ref.ScaleX,
                    ref.ScaleY, stop, canvas, depth);
        }
}

void DrawMembers(tblockmembers& members, bool& stop, trealcanvas& canvas, int depth) {
    for (int32_t i = 0; i < members.Count(); ++i) {
        if (stop) return;
        tblockmember& m = *members.At(i);
        switch (m.Kind) {
        case bkLine:
            m.Line->Draw(stop, canvas);
            break;
        case bkText:
            m.Text->Draw(stop, canvas);
            break;
        case bkUz:
            m.Uz->Draw(stop, canvas);
            break;
        case bkRef:
            DrawRef(*m.Ref, stop, canvas, depth);
            break;
        default:
            break;
        }
    }
}

} // namespace

// Each constructor takes over the element it is given; the caller must not free it afterwards.
tblockmember::tblockmember(tline* line) : Kind(bkLine), Line(line) {}
tblockmember::tblockmember(ttext* text) : Kind(bkText), Text(text) {}
tblockmember::tblockmember(tuz* sign) : Kind(bkUz), Uz(sign) {}
tblockmember::tblockmember(tblockref* ref) : Kind(bkRef), Ref(ref) {}

// Kind need not be looked at: one pointer is set by the constructor and the other three are still
// null.
tblockmember::~tblockmember() {
    DisposeLine(Line);
    DisposeText(Text);
    delete Uz;
    delete Ref;
}

tblockdef::tblockdef(std::string_view name) : Name(NameKey(name)) {}

tblockdefs::tblockdefs() : tsortedcollection(0, 2), Points(std::make_unique<tpointregistry>()) {
    duplicates = false;
}

tblockdefs::~tblockdefs() {
    FreeAll(); // the definitions' lines before the registry they live in
}

const void* tblockdefs::KeyOf(tbaseobject* item) {
    return &static_cast<tblockdef*>(item)->Name;
}

int tblockdefs::Compare(const void* key1, const void* key2) {
    const std::string_view a = NameKey(*static_cast<const std::string*>(key1));
    const std::string_view b = NameKey(*static_cast<const std::string*>(key2));
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

tblockdef* tblockdefs::Find(std::string_view name) {
    // Compare reads its keys as std::string objects, so the view is copied into one before its
    // address is passed to Search.
    const std::string key(NameKey(name));
    int32_t index = 0;
    return Search(&key, index) ? At(index) : nullptr;
}

// No loop check is needed here, since definitions refer only to definitions and cannot lead back
// to this list. A name without a definition leaves the reference unlinked.
void ResolveMemberRefs(tblockmembers& members, tblockdefs& defs) {
    for (int32_t i = 0; i < members.Count(); ++i) {
        tblockmember& m = *members.At(i);
        if (m.Kind == bkRef && !m.Ref->Def) m.Ref->Def = defs.Find(m.Ref->Name);
    }
}

void ResolveBlockRefs(tblockdefs& defs) {
    // Depth-first walk over the definitions along their references (iterative: a file may
    // chain many). A reference to a definition on the current path would close a loop and
    // is left unresolved; every other one gets its definition.
    enum : uint8_t { unseen, onPath, done };
    // Looking up a definition for the first time creates its entry with value 0, which is unseen.
    std::unordered_map<const tblockdef*, uint8_t> state;
    struct tframe {
        tblockdef* def;
        int32_t next; // the member to look at next
    };
    std::vector<tframe> path;
    for (int32_t d = 0; d < defs.Count(); ++d) {
        if (state[defs.At(d)] != unseen) continue;
        state[defs.At(d)] = onPath;
        path.push_back({defs.At(d), 0});
        while (!path.empty()) {
            tframe& top = path.back();
            if (top.next >= top.def->Members.Count()) {
                state[top.def] = done;
                path.pop_back();
                continue;
            }
            // The position moves on before a nested definition is pushed, so the walk resumes at
            // the following member when it comes back to this frame.
            tblockmember& m = *top.def->Members.At(top.next++);
            if (m.Kind != bkRef) continue;
            // A reference that already has its definition is followed as well, so that a loop
            // running through it is still found.
            tblockdef* target = m.Ref->Def ? m.Ref->Def : defs.Find(m.Ref->Name);
            if (!target) continue;
            uint8_t& seen = state[target];
            // If A refers to B and B back to A, the walk from A links A to B, then meets A on the
            // path while in B and clears that second reference. Which reference of a loop is cut
            // thus depends on the sorted order of the definitions.
            if (seen == onPath) {
                m.Ref->Def = nullptr;
                continue;
            }
            m.Ref->Def = target;
            // A definition that is done had its own references settled already and is not walked
            // again.
            if (seen == unseen) {
                seen = onPath;
                path.push_back({target, 0}); // top is not used after this
            }
        }
    }
}

void DrawBlockMembers(tblockmembers& members, bool& stop, trealcanvas& canvas) {
    DrawMembers(members, stop, canvas, 0);
}

void DrawBlockRef(const tblockref& ref, bool& stop, trealcanvas& canvas) {
    DrawRef(ref, stop, canvas, 0);
}

void DrawBlockDef(tblockdef& def, float x, float y, float sx, float sy, bool& stop, trealcanvas& canvas) {
    DrawDef(def, x, y, sx, sy, stop, canvas, 0);
}

} // namespace qm
