/*
 * Draws photo points as one fixed picture and keeps them consistent with the position tree they
 * may be filed in. Draw, DrawHighlight and DrawColor all end in DrawPhoto, and of these only Draw
 * heeds the stop flag. While a point is filed, its moves and its destruction go through the tree,
 * since the order there depends on X and Y.
 */
#include "map/elements/photo.h"

#include "core/realcanvas.h"
#include "map/elements/uz.h"

namespace qm {

tphoto::tphoto(int32_t kind) : Kind(kind) {
    CalcBounds();
}

tphoto::~tphoto() {
    if (Tree) Tree->Remove(this);
}

void tphoto::Draw(bool& stop, trealcanvas& canvas) {
    if (!stop) DrawPhoto(canvas, *this);
}

void tphoto::DrawHighlight(bool&, trealcanvas& canvas) {
    DrawPhoto(canvas, *this);
}

void tphoto::DrawColor(bool&, trealcanvas& canvas, uint32_t) {
    DrawPhoto(canvas, *this);
}

void tphoto::SetPos(float x, float y) {
    if (Tree) {
        Tree->Move(this, x, y);
        return;
    }
    X = x;
    Y = y;
}

void tphoto::GetPos(float& x, float& y) const {
    x = X;
    y = Y;
}

void tphoto::CalcBounds() {
    Bounds = {X, Y, X, Y};
}

void DrawPhoto(trealcanvas& canvas, const tphoto& photo) {
    if (!PointInView(canvas, photo.X, photo.Y)) return;
    const tdevicebitmap& bitmap = PhotoPointBitmap();
    const tdevicepoint centre = canvas.ToDevice(photo.X, photo.Y);
    // Half the bitmap size is taken off in whole pixels: a 16 x 16 picture starts 8 pixels before
    // the point both ways.
    canvas.DrawBitmap({centre.x - bitmap.width / 2, centre.y - bitmap.height / 2}, bitmap);
}

int ComparePhotoPos(const tphoto& a, const tphoto& b) {
    return ComparePointPos(a, b);
}

void DrawPhotoTree(const tphototree* tree, bool& stop, trealcanvas& canvas) {
    if (tree) WalkPosTree<tphoto>(tree->Root(), stop, canvas, [&](tphoto& photo) { photo.Draw(stop, canvas); });
}

void DisposePhotoTree(tphototree*& tree) {
    delete tree;
    tree = nullptr;
}

} // namespace qm
