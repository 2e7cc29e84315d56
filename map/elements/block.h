// Blocks of a forest map document: named block definitions (groups of lines, texts, signs
// and references to other blocks, drawn in the definition's own coordinates) and member
// lists, of which the document keeps one for the references placed on the map. Blocks
// come into a document only from the forest map file and are drawn after everything else.
//
// Coordinates: members of a definition are in the definition's own units around its base
// point; members of the document's list are stored coordinates. Lines of every block live
// in the point registry of the definitions (tblockdefs::Points), never in the document's,
// so block vertices neither snap nor merge with the map's. Names are MIK bytes of at most
// 8 characters. Main thread only.
#pragma once

#include "core/collection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class tblockdef;
class tblockref;
class tline;
class tpointregistry;
class trealcanvas;
class ttext;
class tuz;

// Kinds of a member; the letters of the map file are "NLTZB" in this order.
enum tblockkind : uint8_t { bkNone = 0, bkLine = 1, bkText = 2, bkUz = 3, bkRef = 4 };

// Longest name of a block definition.
inline constexpr size_t BlockNameLength = 8;

// A block reference: the definition drawn with its base point at (X, Y), scaled, on a grid
// of Columns x Rows copies ColSpacing and RowSpacing apart. Angle is kept, not drawn.
class tblockref : public tbaseobject {
public:
    float X = 0, Y = 0;
    float ScaleX = 1, ScaleY = 1;
    float Angle = 0;
    int32_t Columns = 1, Rows = 1;
    float ColSpacing = 1, RowSpacing = 1;
    std::string Name;         // the definition's name, at most 8 characters
    tblockdef* Def = nullptr; // not owned; none until resolved
};

// One member of a block: the element it owns.
class tblockmember : public tbaseobject {
public:
    tblockmember(tline* line);
    tblockmember(ttext* text);
    tblockmember(tuz* sign);
    tblockmember(tblockref* ref);
    // Frees the element.
    ~tblockmember() override;
    tblockmember(const tblockmember&) = delete;
    tblockmember& operator=(const tblockmember&) = delete;

    uint8_t Kind = bkNone;
    tline* Line = nullptr; // exactly one of these four is set, by Kind
    ttext* Text = nullptr;
    tuz* Uz = nullptr;
    tblockref* Ref = nullptr;
};

// A member list; owns its members. Grows by 2.
class tblockmembers : public tcollection {
public:
    tblockmembers() : tcollection(0, 2) {}
    ~tblockmembers() override { FreeAll(); }
    tblockmember* At(int32_t index) const { return static_cast<tblockmember*>(tcollection::At(index)); }
};

// A block definition.
class tblockdef : public tbaseobject {
public:
    explicit tblockdef(std::string_view name);

    std::string Name;     // at most 8 characters
    float BX = 0, BY = 0; // base point
    float Width = 100;    // kept with the file, not used in drawing
    float Height = 100;
    tblockmembers Members; // owned
};

// The definitions of a document, sorted by name (bytes, at most 8 characters), equal names
// refused; limit 0, growth 2. Owns the definitions and the point registry of every block
// line of the document.
class tblockdefs : public tsortedcollection {
public:
    tblockdefs();
    ~tblockdefs() override;
    const void* KeyOf(tbaseobject* item) override;
    int Compare(const void* key1, const void* key2) override;
    tblockdef* At(int32_t index) const { return static_cast<tblockdef*>(tcollection::At(index)); }

    // The definition of that name (compared as its first 8 characters), or none.
    tblockdef* Find(std::string_view name);

    std::unique_ptr<tpointregistry> Points;
};

// Gives every unresolved reference inside every definition the definition of its name. A
// reference that would close a loop (a definition reaching itself, directly or through
// others) stays unresolved, so drawing never recurses without end.
void ResolveBlockRefs(tblockdefs& defs);
// Gives every unresolved reference of the list (not those inside definitions) its
// definition by name.
void ResolveMemberRefs(tblockmembers& members, tblockdefs& defs);

// Draws the members in order; returns as soon as stop is set.
void DrawBlockMembers(tblockmembers& members, bool& stop, trealcanvas& canvas);
// Draws the reference's definition at every grid position (columns outer, rows inner),
// checking stop before each.
void DrawBlockRef(const tblockref& ref, bool& stop, trealcanvas& canvas);
// Draws the definition's members so that a member point (mx, my) lands where the point
// (x + (mx - BX) * sx, y + (my - BY) * sy) lies; the canvas transform and visible
// rectangles are put back afterwards. Nothing for a zero or non-finite scale.
void DrawBlockDef(tblockdef& def, float x, float y, float sx, float sy, bool& stop, trealcanvas& canvas);

} // namespace qm
