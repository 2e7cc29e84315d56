// `totdel`: a compartment of a forest map document, with the ordered chain of its
// sub-compartment contours. Numbers and names are MIK bytes of at most 10 characters.
// Main thread only.
#pragma once

#include "core/mapobject.h"

#include <cstdint>
#include <string>

namespace qm {

class tafile;
class tcontour;
class tpodtable;
struct tpodtablelink;

class totdel : public tmapobject {
public:
    // Init: label point (0, 0), the first 10 characters of the number, area 0, no contours.
    explicit totdel(std::string_view number);
    // Done: destroys every contour of the chain.
    ~totdel() override;

    float X = 0, Y = 0;      // label point
    std::string Number;      // compartment number
    float Area = 0;          // square metres; 0 = not yet summed
    tafile* Owner = nullptr; // the document, set when the compartment is added to one
    // The tables' generation (tpodtable::Generation) that Area and the inventory areas of
    // the contours (tcontour::DbArea) were read at; FollowTables drops them when it moved.
    uint64_t AreasRead = 0;
    // The document's inventory table link, set with Owner.
    const tpodtablelink* Tables = nullptr;

    // The inventory table of the compartment's document; none outside a document or while
    // the document has none.
    tpodtable* PodTable() const;
    tcontour* Pods = nullptr; // owned chain through tcontour::Next

    // The compartment label (map/forest/afiledraw.cpp): in the colour of text type 3, or in the
    // colour given.
    void Draw(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    // Each contour's highlight, in chain order.
    void DrawHighlight(bool& stop, trealcanvas& canvas) override;
    void SetPos(float x, float y) override {
        X = x;
        Y = y;
    }
    void GetPos(float& x, float& y) const override {
        x = X;
        y = Y;
    }
    // The union of the bounds of its contours; unchanged without contours.
    void CalcBounds() override;
    bool CanRotate() const override { return false; }
    void GetName(std::string& text) const override;

    // Area := the inventory areas of its sub-compartments, each name counted once (its
    // first part), names holding "*" left out; nothing when Area is not 0. An inventory
    // area still 0 is read from the document's sub-compartment table and kept. Both are
    // kept only while the tables are as they were read (FollowTables first).
    void SumArea();
    // The copies of the tables kept here, Area and the contours' DbArea, are dropped (to be
    // read again on their next use) when the document's tables were written since they were
    // read, whoever wrote them. Every user of the copies calls it first: the labels, the
    // sum, the sketch. An integer compare when nothing changed.
    void FollowTables();
    // Area := area (square metres), the compartment's own figure (the area import's),
    // kept until the tables are written again; the contours' inventory areas are dropped.
    void SetOwnArea(float area);
    // The number without its leading and trailing non-digits, as an integer (0 without digits).
    int32_t NumberValue() const;
    // 1 for a number holding "*" or the letters "ссф" (MIK), else 2.
    int KindCode() const;
};

// The leading digits of the compartment's number as an integer; 0 when it begins otherwise.
int32_t OtdelNumberValue(const totdel& otdel);
// The sum of the character codes of the contour's name; 0 for a name beginning with "*".
int16_t PodNameSum(const tcontour& contour);

} // namespace qm
