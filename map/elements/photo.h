// `tphoto`, a photo point: the place on a forest map where a photograph of the project's
// photo table was taken, drawn as a small picture (PhotoPointBitmap) centred on its point
// whatever its kind, colour or selection. A document keeps its photo points per kind
// (0..10) in a chain and in a position tree (tphototree), which its drawing walks.
//
// Coordinates are stored coordinates in world units. Main thread only.
#pragma once

#include "core/canvasdevice.h"
#include "core/mapobject.h"
#include "map/geometry/postree.h"

#include <cstdint>

namespace qm {

class tphoto;
using tphototree = tpostree<tphoto>;

class tphoto : public tmapobject {
public:
    // Kind := kind; position and bounds at (0, 0).
    explicit tphoto(int32_t kind);
    // Leaves its position tree.
    ~tphoto() override;
    tphoto(const tphoto&) = delete;
    tphoto& operator=(const tphoto&) = delete;

    float X = 0;
    float Y = 0;
    int32_t Kind = 0;           // photo kind 0..10, index into Nom().PhotoTypes
    int32_t PhotoId = 0;        // the photo's row in the project's photo table
    tphoto* Next = nullptr;     // next photo point in the chain of its kind (not owned)
    tphototree* Tree = nullptr; // the position tree it is filed in, if any (not owned)

    void Draw(bool& stop, trealcanvas& canvas) override;
    // The picture, whatever the stop flag.
    void DrawHighlight(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    // The bounds are not recomputed. A point filed in a tree is filed again under its new
    // position (leaving the tree when another point holds that position).
    void SetPos(float x, float y) override;
    void GetPos(float& x, float& y) const override;
    // The bounds become the point.
    void CalcBounds() override;
};

// The picture of a photo point: a small camera of 16 x 16 pixels on a transparent ground.
const tdevicebitmap& PhotoPointBitmap();
// The picture centred on the device point of the photo when the point lies in the
// canvas's world rectangle.
void DrawPhoto(trealcanvas& canvas, const tphoto& photo);
// The order of the photo trees: 0 for the same point, else by X, then by Y, exactly.
int ComparePhotoPos(const tphoto& a, const tphoto& b);
// The pruned in-order walk of a photo tree calling Draw of each point that may be visible.
void DrawPhotoTree(const tphototree* tree, bool& stop, trealcanvas& canvas);
// Disposes the tree when there is one and sets the variable to null.
void DisposePhotoTree(tphototree*& tree);

} // namespace qm
