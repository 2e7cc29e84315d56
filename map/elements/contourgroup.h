// Containers of cadastral contours: the contour group base with its members sorted by
// number, the list of the contours a contour lies in, the tree of contours by position,
// and `tlinefile`, the base of the cadastral map document. Names and numbers are MIK bytes
// of at most 10 characters. Main thread only.
#pragma once

#include "core/collection.h"
#include "core/geometry.h"
#include "core/keyedcollection.h"
#include "core/ptrtree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class tcontour;
class tline;
class tparceltable;
class tpointregistry;
class trealcanvas;

// Name, then ObjectNo, then Layer as a signed byte; 0 only when all three are equal.
int CompareGroupContours(const tcontour& a, const tcontour& b);

class tcontourmembers : public tsortedcollection {
public:
    tcontourmembers();
    ~tcontourmembers() override;
    int Compare(const void* key1, const void* key2) override;
    tcontour* Member(int32_t index) const { return reinterpret_cast<tcontour*>(At(index)); }
};

class tcontourgroup : public tbaseobject {
public:
    // Init: the name (cut to 10), the group's parcel table (not owned) and a link given by
    // the document (not read here).
    tcontourgroup(std::string_view name, tparceltable* table, void* link);
    // Done: disposes the members and with them their contours.
    ~tcontourgroup() override;

    int32_t Word1 = 0, Word2 = 0;
    std::string GroupName;
    std::unique_ptr<tcontourmembers> Members;
    tparceltable* Table = nullptr;
    void* Link = nullptr;
    // The table's generation (tparceltable::Generation) the members' attributes were read
    // at; FollowTable has them read again once it moved.
    uint64_t AttrsRead = 0;

    // The attributes the members copied from the table (tcontour::LoadCadAttributes) are
    // read again on their next use when the table was written since, whoever wrote it.
    // Called by LoadCadAttributes; an integer compare when nothing changed.
    void FollowTable();

    // Writes the summed area of every run of members of one name into the table.
    virtual void StoreAreas();
    // The label of a member; the groups of the cadastral document draw it.
    virtual void DrawLabel(trealcanvas& canvas, tcontour& contour, int flag, uint32_t colour) {}
    void DrawLabelPlain(trealcanvas& canvas, tcontour& contour, uint32_t colour) {
        DrawLabel(canvas, contour, 0, colour);
    }
    // The map frame of the document that holds the group (world box); none without one.
    virtual const tsinglerect* FrameRect() const { return nullptr; }

    tcontour* First() const;
    // The member with that number (trimmed, right-aligned in 10) and object number, on any
    // layer from 0, then -10 to 127.
    bool FindByNumber(std::string_view number, int32_t objectNo, tcontour*& contour) const;
    // Areas of all members, less the buildings and parcels lying in them; with store set,
    // StoreAreas.
    void CalcAreas(bool store);
};

// The position of the contour in its group's members (cached in GroupIndex); -1 when not
// a member.
int32_t GroupPosition(tcontour& contour);
tcontour* NextInGroup(tcontour& contour);

// A contour's note that it lies in another: First names the owner, Second the container.
class tinnercontour : public tbaseobject {
public:
    tinnercontour(std::string_view first, std::string_view second);
    std::string First;
    std::string Second;
    int32_t Word = 0;
};

// Ordered by the second number (bytes), equal numbers refused.
class tinnercontours : public tkeyedcollection<tinnercontour, &tinnercontour::Second> {
public:
    tinnercontours() : tkeyedcollection(2, 2) {}
};

// An entry of the contour tree: a contour and the further contours with the same key.
class tcontourtreeentry : public tbaseobject {
public:
    explicit tcontourtreeentry(tcontour* contour) : Contour(contour) {}
    tcontour* Contour;
    std::vector<tcontour*> Others; // not owned
};

// Entries ordered by the contour's bounds Left, then Top (exact). Owns the entries, not
// the contours.
class tcontourtree : public tptrtree {
public:
    ~tcontourtree() override { Done(); }
    int Compare(const tbaseobject* key, const tbaseobject* item) override;
};

// True when the contour got an entry of its own; false when it joined an existing entry.
bool InsertContourInTree(tcontourtree& tree, tcontour* contour);

// The base of the cadastral map document.
class tlinefile : public tbaseobject {
public:
    explicit tlinefile(std::string fileName);
    ~tlinefile() override;

    tsinglerect Bounds{0, 0, 0, 0};
    std::string FileName;
    int32_t Counter = 0;
    uint8_t BoundsValid = 1;
    std::unique_ptr<tpointregistry> Points;

    virtual void ClearLineNumber(tline& line);
};

} // namespace qm
