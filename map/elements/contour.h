// `tcontour`: the closed-area element (a forest sub-compartment; in a cadastral map a
// parcel, building, regulation plot, attached place, old-cadastre parcel or forest
// sub-compartment). Its boundary is an ordered list of references to lines, each run
// forward or backward; the lines keep the list of the contours that use them. It carries
// its label point, its numbers, its computed areas and, for cadastral contours, the
// attributes of its group.
//
// Coordinates are stored singles (offsets from the document's reference point), areas
// square metres. Names and numbers are MIK bytes. Main thread only.
#pragma once

#include "core/mapobject.h"
#include "map/elements/podlinks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class tcollection;
class tstringgrid;
class tcontourgroup;
class tinnercontours;
class tnofreecollection;
class totdel;
class trealcanvas;
struct tfillstyle;

class tcontour : public tmapobject {
public:
    // Init: label point 0, no lines, areas 0, areas shown, bounds to be computed, cadastral
    // attributes pending, group position unknown; counted among the live contours.
    tcontour();
    // Done: frees the line references and the collection of inner contours (not the
    // contours in it).
    ~tcontour() override;

    // The fields go by their alignment, largest first, so that no padding lies between
    // them: a map holds tens of thousands of contours.
    uint16_t Levels = 0;
    std::string OtdelNo;                 // compartment number, at most 10 characters
    std::string Name;                    // own number: sub-compartment name or cadastral number, at most 10
    std::string CadCode;                 // one character
    tcontour* Next = nullptr;            // next contour in its compartment's chain
    tlineref* Lines = nullptr;           // owned references; the lines are not owned
    std::unique_ptr<tpodlink> CutLink;   // the enclosing sub-compartment of a cut-out; none otherwise
    tinnercontours* InnerRefs = nullptr; // cadastral: numbers of the contours it lies in; not owned here
    totdel* Owner = nullptr;             // forest contours: the compartment that holds it
    tcontourgroup* Group = nullptr;      // not owned
    std::unique_ptr<tnofreecollection> InnerContours; // the contours lying inside (holes); they are not owned
    double RefArea = 0;      // area of the coordinates as an exchange file gave them; 0 when not read so
    double RefInnerArea = 0; // the same of the contours inside it (holes), set with Area
    int64_t CadId = 0;
    float LabelX = 0, LabelY = 0;
    float GrossArea = 0; // square metres inside the outer boundary
    float Area = 0;      // net area: GrossArea less the contours inside it
    float DbArea = 0;    // area from the inventory, square metres; 0 until read (totdel::FollowTables drops it)
    float InnerX = 0, InnerY = 0;
    int32_t Kind = 0; // 0 forest sub-compartment; cadastral: the group number 1..6
    float Label2X = 0, Label2Y = 0;
    float Label3X = 0, Label3Y = 0;
    int32_t CadValue = 0;
    int32_t GroupIndex = -1;
    int16_t ObjectNo = 0;
    int16_t CadWord = 0;     // attribute word of a cadastral map file's contour, kept as read
    uint8_t Linear = 0;      // a linear object: area = sum of line length x line Value
    uint8_t Orientation = 0; // 1: counter-clockwise (positive signed area)
    uint8_t ShowArea = 1;
    uint8_t CadAttr1 = 0;
    uint8_t CadKind = 0;
    uint8_t CadAttr3 = 0;
    uint8_t AreaValid = 0;
    uint8_t BoundsDirty = 1;
    char TypeChar = 0;
    uint8_t Layer = 0;
    uint8_t Spare5[5] = {};
    uint8_t AttrPending = 1;

    // --- Element slots ---
    void Draw(bool& stop, trealcanvas& canvas) override;
    void DrawHighlight(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    void SetPos(float x, float y) override {
        LabelX = x;
        LabelY = y;
    }
    void GetPos(float& x, float& y) const override {
        x = LabelX;
        y = LabelY;
    }
    // Bounds as the union of its lines' bounds, and the inner point.
    void CalcBounds() override;
    bool CanDelete() const override { return true; }
    bool CanRotate() const override { return false; }
    bool CanMove() const override { return true; }
    void GetName(std::string& text) const override;
    // A selected contour selects its lines (its document's SelectContents also selects the
    // elements inside it).
    virtual void SelectContents();
    // Writes Area into the inventory of the contour's document.
    virtual void StoreArea();
    // The label of the contour's group, for a contour on the current layer.
    virtual void DrawLabel(trealcanvas& canvas, uint32_t colour);
    // The same, placing the label of a parcel, building or district inside the map frame.
    virtual void DrawLabelInFrame(trealcanvas& canvas, uint32_t colour);

    // Gross and net area by the trapezoid rule over the referenced lines; false, with zero
    // areas, when a gap between consecutive lines exceeds Dopusk.
    bool CalcArea();
    // The signed doubled area of the boundary walk; false when it does not close.
    bool SignedArea(double& twiceArea) const;
    void DrawFilledStyle(bool& stop, trealcanvas& canvas, const tfillstyle& style);
    void DrawFilledColor(bool& stop, trealcanvas& canvas, uint32_t colour);
    void DrawOutline(bool& stop, trealcanvas& canvas, uint32_t colour);
    void LoadCadAttributes();
    bool PointBlocked(float x, float y) const { return false; }

    // Appends a reference to the line and lists the contour in the line's contours.
    void AddLine(tline* line, bool forward);
    // The number of references.
    int32_t LineRefCount() const;
    // Outer ring and holes as closed point arrays (tpointarray, owned by the collection).
    bool GetPolygons(tcollection*& rings);
    // The vertex table of the contour (simplified ring): row number, point number and the
    // absolute coordinates (northing before easting) of every vertex, or only of those
    // whose registry point carries a point number; blank leaves the coordinates empty.
    void PointsToGrid(tstringgrid& grid, bool all, bool blank, double originX, double originY);
};

// Compartment number + "/" + name, as Windows-1251.
void PodFullName(const std::string& otdelNo, const std::string& name, std::string& text);
void NewPodContour(tcontour*& contour);

} // namespace qm
