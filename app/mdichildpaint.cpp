// The map window's controller: drawing, the view and its zoom history, highlights.
#include "app/mdichild.h"

#include "app/cadhighlight.h"
#include "app/commands.h"
#include "app/contourhint.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/mdichildtext.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/replacefile.h"
#include "core/undo.h"
#include "db/forest/dmdata.h"
#include "db/forest/gs.h"
#include "db/projects/projectarchive.h"
#include "db/projects/projects.h"
#include "map/afilelinks.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/docgridsink.h"
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/sheetframes.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/zem/zemimport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qm {

using mdichildtext::Trim;
using mdichildtext::W;

// Registers a stop flag for the life of one drawing and points the canvas back at the
// picture when the drawing leaves, however it leaves.
struct TMDIChild::tstopscope {
    TMDIChild& window;
    // The address of this flag is kept in stopFlags_, so the flag must outlive the scope.
    // RenderFull declares it before the scope for that reason.
    bool& flag;
    tstopscope(TMDIChild& w, bool& f) : window(w), flag(f) { window.stopFlags_.push_back(&flag); }
    ~tstopscope() {
        auto& flags = window.stopFlags_;
        // The flag is found by its address instead of being taken from the end, so scopes need not
        // end in the reverse order of their start.
        flags.erase(std::remove(flags.begin(), flags.end(), &flag), flags.end());
        window.canvas_->SetDevice(window.host_.PictureDevice());
        // If another drawing is still registered, the window goes on counting as painting.
        window.painting_ = !flags.empty();
    }
};

// --- Drawing ----------------------------------------------------------------------------

namespace {

// The generations of the tables behind the window's documents, summed (each only grows).
uint64_t TablesOf(tafilecollection& files) {
    // The sum is compared with tablesDrawn_ as one number: generations 3 and 5 give 8, and a
    // change in either table makes it 9.
    uint64_t sum = 0;
    for (int32_t i = 0; i < files.Count(); ++i)
        sum += files.Doc(i)->TablesGeneration();
    return sum;
}

} // namespace

void TMDIChild::FollowTables() {
    // An equal sum means that the picture already shows the tables as they are. A closing window
    // asks for nothing more.
    if (closing_ || TablesOf(*files_) == tablesDrawn_) return;
    // Taken now, so that a drawing already asked for is not asked for again.
    tablesDrawn_ = TablesOf(*files_);
    Redraw();
    host_.MenusChanged();
}

bool TMDIChild::RenderFull() {
    // An earlier interruption is cleared first, or this drawing would count as interrupted from
    // the start. StopPaints then reaches the drawings already registered; the flag of this one
    // does not exist yet.
    canvas_->SetInter(false);
    StopPaints();
    for (int32_t i = 0; i < files_->Count(); ++i)
        files_->Doc(i)->LookAtTables();
    // The sum is taken after the documents have looked at their tables, so it belongs to the state
    // that this drawing shows and FollowTables does not ask for it again.
    tablesDrawn_ = TablesOf(*files_);
    painting_ = true;
    canvas_->SetClipToView();
    bool stop = false;
    bool completed = false;
    {
        // The inner block ends this scope before the code below it runs. By then the canvas points
        // at the picture again and painting_ is false unless another drawing goes on, which
        // DrawRubber needs.
        tstopscope scope(*this, stop);
        canvas_->SetDevice(host_.PictureDevice());
        try {
            // The map-sheet frames lie under the documents, at the grid crosses' reference point.
            if (curFile_) DrawSheetFrames(Shell().Ramki, curFile_->SheetKind, refX_, refY_, *canvas_);
            if (DrawFrame && !stop) DrawFrame(stop, *canvas_);
            // What is drawn later lies on top. Each step after the documents first asks about both
            // ways of breaking off, so an interrupted drawing soon reaches its end.
            files_->Draw(stop, *canvas_);
            // The lines picked for a contour keep their colour in every drawing.
            if (!stop && !canvas_->Inter()) edit_->DrawPickedLines(stop, *canvas_);
            if (!stop && !canvas_->Inter()) edit_->DrawLineInProgress(*canvas_);
            if (!stop && !canvas_->Inter())
                DrawGridCrosses(stop, *canvas_, 0x000000, refX_, refY_, Engine().CurrentScale, nullptr);
            if (!stop && !canvas_->Inter() && curFile_)
                DrawGeoGraticule(stop, *canvas_, 255, curFile_->CoordSystem, refX_, refY_, 4000, 4000, graticule_,
                                 nullptr);
            // Both signals are asked, as a drawing can be broken off through the canvas without
            // its own stop flag being set.
            completed = !stop && !canvas_->Inter();
        } catch (...) {
            // A drawing that fails leaves the picture as far as it came; the scope puts the
            // stop flag and the canvas back.
            completed = false;
        }
    }
    // The view is remembered even when the drawing was broken off or failed.
    if (curFile_) curFile_->LastBox = canvas_->WorldRect;
    // The new picture carries no highlight and no rubber figure, so each is drawn once to show it.
    // On a picture broken off they are left out, as another drawing is expected to follow.
    if (completed) {
        if (AfterPaint) AfterPaint(curFile_);
        // A highlighted cadastral contour may have gone with its map; it is then forgotten without
        // being touched.
        if (HighlightAlive())
            DrawXor(highContour_);
        else
            ForgetHighlight();
        if (highOtdel_) DrawXor(highOtdel_);
        if (drag_) DrawRubber(curX_, curY_);
    }
    // A close asked for during a drawing is carried out here, once no drawing is running. The flag
    // is cleared first so that the request is not carried out twice.
    if (closeAfterPaint_ && !painting_) {
        closeAfterPaint_ = false;
        host_.CloseWindow();
    }
    return completed;
}

void TMDIChild::StopPaints() {
    // This only raises the flags and returns at once; a drawing ends when it next looks at its
    // own.
    for (bool* flag : stopFlags_)
        *flag = true;
}

void TMDIChild::Redraw() {
    // The canvas is interrupted only while something is painting. The drawing itself is left to
    // the host, so several requests may come before it.
    if (painting_) canvas_->SetInter(true);
    StopPaints();
    host_.ScheduleRedraw();
}

void TMDIChild::DropCache() {
    // Unlike Redraw, this leaves the stop flags alone; a running drawing learns of it through the
    // canvas only.
    if (painting_) canvas_->SetInter(true);
    host_.ScheduleRedraw();
}

void TMDIChild::DrawXor(tmapobject* element) {
    // Drawing in XOR is a switch: the first call shows the highlight and the second takes it away.
    // Callers must keep the calls in pairs, and the element must not change its shape in between.
    if (!element || !canvas_->Device) return;
    bool never = false;
    canvas_->SetPenMode(pmXor);
    element->DrawHighlight(never, *canvas_);
    canvas_->SetPenMode(pmCopy);
    host_.Refresh();
}

void TMDIChild::DrawElem(tmapobject* element) {
    // The element is laid over the finished picture without a full drawing. During a drawing the
    // call does nothing.
    if (!element || painting_) return;
    bool never = false;
    element->Draw(never, *canvas_);
    host_.Refresh();
}

void TMDIChild::DrawElementColor(tmapobject* element, uint32_t colour) {
    if (!element || painting_) return;
    bool never = false;
    element->DrawColor(never, *canvas_, colour);
    host_.Refresh();
}

// --- View -------------------------------------------------------------------------------

tsinglerect TMDIChild::CurrentView() const {
    return canvas_->WorldRect;
}

void TMDIChild::ZoomToRect(tsinglerect rect) {
    canvas_->SetInter(true);
    // The corners may come in any order, as ZoomByRectangle passes them just as they were clicked.
    if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
    if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
    canvas_->ZoomToRect(rect);
    Redraw();
}

void TMDIChild::ZoomByFactor(double factor) {
    canvas_->SetInter(true);
    canvas_->ZoomByFactor(factor);
    Redraw();
}

void TMDIChild::PanBy(double dx, double dy) {
    canvas_->Pan(dx, dy);
    Redraw();
}

void TMDIChild::ScrollView(int32_t direction, double fraction) {
    const tsinglerect view = canvas_->WorldRect;
    // The step is a part of the visible size: with a view 400 units wide and a fraction of 0.25,
    // direction 1 moves the view 100 units to the right by panning the map by -100.
    const double w = (view.Right - view.Left) * fraction;
    const double h = (view.Bottom - view.Top) * fraction;
    // The view moves; Pan moves the map the other way.
    static constexpr int dirX[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    static constexpr int dirY[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    // The direction is an index into both tables, so it is checked before they are read.
    if (direction < 0 || direction > 7) return;
    const double mx = dirX[direction] * w;
    const double my = dirY[direction] * h;
    canvas_->Pan(-mx, -my);
    // The pointer keeps its pixel while the view moves under it, so its world position shifts by
    // the same amount as the view.
    curX_ += float(mx);
    curY_ += float(my);
    host_.ShowStatus(0, PositionText(curX_, curY_));
    Redraw();
}

void TMDIChild::Wheel(int32_t delta, int32_t px, int32_t py) {
    if (delta == 0) return;
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    canvas_->SetInter(true);
    // The two factors are reciprocal, so one step each way brings the scale back.
    canvas_->ZoomByFactor(delta < 0 ? 1.3 : 1 / 1.3);
    // The world point under the pointer keeps its pixel.
    const double ax = wx * canvas_->ScaleX + canvas_->OffsetX;
    const double ay = wy * canvas_->ScaleY + canvas_->OffsetY;
    // The point's new pixel is compared with the pointer's and the view moved by the difference:
    // if it lands at 130 instead of 100 at scale 1.3, the view moves 30 / 1.3, about 23 units.
    canvas_->WorldRect.Move(float((ax - px) / canvas_->ScaleX), float((ay - py) / canvas_->ScaleY));
    // The rectangle was moved directly, so the scale and the offsets have to be worked out from it
    // again.
    canvas_->CalcScale();
    Redraw();
}

void TMDIChild::ApplyDeviceRect(int32_t width, int32_t height) {
    // A window shrunk to nothing still counts as one pixel each way, which keeps zero sizes out of
    // the scale.
    canvas_->DeviceRect = {0, 0, std::max(width, 1), std::max(height, 1)};
    // The pixels are turned into world units with the scale from before the change: a resized
    // window shows more or less of the map, not the map stretched.
    canvas_->WorldRect = canvas_->RectToWorld(canvas_->DeviceRect);
    canvas_->CalcScale();
}

void TMDIChild::Resize(int32_t width, int32_t height) {
    // The old size is read before ApplyDeviceRect overwrites it.
    const tdevicerect old = canvas_->DeviceRect;
    // One pixel more in width or three in height is not counted as growth: from 800 x 600 a change
    // to 801 x 603 asks for no drawing, one to 802 x 603 does. A smaller window asks for none
    // either.
    const bool grown = !(old.Right >= width - 1 && old.Bottom >= height - 3);
    ApplyDeviceRect(width, height);
    if (grown) DropCache();
}

tsinglerect TMDIChild::WholeView(tsinglerect rect) const {
    // The window's edge strips (20 pixels) and room for a label hanging over the map's edge
    // stay free, so that nothing of the map lies under them or past the picture.
    constexpr double margin = 36;
    if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
    if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
    const tdevicerect& device = canvas_->DeviceRect;
    const double dw = std::max(1, device.Right - device.Left);
    const double dh = std::max(1, device.Bottom - device.Top);
    // The margin is left out on a side of 144 pixels or less, where it would take half the room or
    // more. A side of 1000 pixels keeps 928 for the map.
    const double fw = dw > 4 * margin ? dw - 2 * margin : dw;
    const double fh = dh > 4 * margin ? dh - 2 * margin : dh;
    // A map that is a single point or a straight line has no size in some direction; the lower
    // limit keeps the division valid.
    const double ww = std::max(double(rect.Right - rect.Left), 0.001);
    const double wh = std::max(double(rect.Bottom - rect.Top), 0.001);
    // The smaller scale fits both directions. With 928 x 728 free pixels and a map of 464 x 728
    // units the scales are 2 and 1, so 1 is taken.
    const double scale = std::min(fw / ww, fh / wh);
    const double cx = (double(rect.Left) + rect.Right) / 2, cy = (double(rect.Top) + rect.Bottom) / 2;
    // The view is sized from the full window, not from the reduced one, which is how the margins
    // come to lie around the map: 1000 pixels at scale 1 give 500 units on each side of the
    // centre.
    const double hw = dw / scale / 2, hh = dh / scale / 2;
    return {float(cx - hw), float(cy - hh), float(cx + hw), float(cy + hh)};
}

void TMDIChild::ZoomAll() {
    if (curFile_) ZoomToRect(WholeView(WithFrame(curFile_->Bounds)));
}

void TMDIChild::ZoomAllFiles() {
    ZoomToRect(WholeView(WithFrame(files_->GetBounds())));
}

// The frame's lines, corner squares and title texts lie outside the map's bounds: the whole
// map is shown with them.
tsinglerect TMDIChild::WithFrame(tsinglerect rect) const {
    tsinglerect frame{};
    // A missing callback, a false answer or an empty frame leaves the bounds as they came.
    // Otherwise the corners are sorted before the two rectangles are joined.
    if (FrameExtent && FrameExtent(frame) && !frame.Empty()) {
        if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
        if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
        rect.Union(frame);
    }
    return rect;
}

bool TMDIChild::PreviousView() {
    if (!canvas_->UndoZoom()) return false;
    Redraw();
    return true;
}

bool TMDIChild::NextView() {
    if (!canvas_->RedoZoom()) return false;
    Redraw();
    return true;
}

void TMDIChild::ZoomByRectangle() {
    aborted_ = false;
    float x1 = curX_, y1 = curY_;
    // The last argument names the figure shown while waiting, by the numbers of DrawRubber: 5 is
    // the cross through the whole view, 2 the rectangle from the start point.
    if (!GetPoint(x1, y1, 5)) return;
    while (true) {
        float x2 = x1, y2 = y1;
        startX_ = x1;
        startY_ = y1;
        if (!GetPoint(x2, y2, 2)) return;
        // Two points on one vertical or horizontal line enclose no area, so the second corner is
        // asked for again from the same first one.
        if (x2 != x1 && y2 != y1) {
            ZoomToRect({x1, y1, x2, y2});
            return;
        }
    }
}

void TMDIChild::SaveView(int32_t n) {
    if (n < 0 || n > 9) return;
    savedViews_[size_t(n)] = canvas_->WorldRect;
}

void TMDIChild::RestoreView(int32_t n) {
    if (n < 0 || n > 9) return;
    StopPaints();
    canvas_->ZoomToRect(savedViews_[size_t(n)]);
    Redraw();
}

void TMDIChild::ResetSavedViews() {
    if (!curFile_) return;
    // All ten places start with the whole map, so RestoreView has something to show for a place
    // not saved since.
    for (size_t i = 0; i < 10; ++i)
        savedViews_[i] = curFile_->Bounds;
}

void TMDIChild::ShowView(const tsinglerect& rect, bool force, std::function<void()> highlight) {
    const tsinglerect view = canvas_->WorldRect;
    const bool inside =
        rect.Left >= view.Left && rect.Right <= view.Right && rect.Top >= view.Top && rect.Bottom <= view.Bottom;
    // The highlight is set even when the view stays. If the view does move, the full drawing puts
    // the highlight into the new picture.
    highlight();
    if (!force && inside) return;
    tsinglerect grown = rect;
    // The amount handed to Grow is a third of the element's size, for example 10 units for one 30
    // units wide, so the element does not touch the window's edge.
    const float w = (rect.Right - rect.Left) / 3;
    const float h = (rect.Bottom - rect.Top) / 3;
    grown.Grow(w, h);
    canvas_->ZoomToRect(grown);
    // If the zoom left the view as it was, the step it made in the zoom history is taken back and
    // no drawing is needed.
    if (canvas_->WorldRect.Equals(view)) {
        canvas_->UndoZoom();
        return;
    }
    Redraw();
}

void TMDIChild::ShowOtdelPod(std::string_view otdelNo, std::string_view podName, bool force) {
    if (!curFile_) return;
    tafile& doc = *curFile_;
    // An empty contour name means the compartment itself.
    if (!podName.empty()) {
        tcontour* contour = nullptr;
        // The current contour is tried before the search, so it is kept if several contours carry
        // the same pair of names. Blanks around the stored and the given names do not count.
        if (doc.CurPod && Trim(doc.CurPod->OtdelNo) == Trim(otdelNo) && Trim(doc.CurPod->Name) == Trim(podName))
            contour = doc.CurPod;
        else if (!doc.FindPod(otdelNo, podName, contour))
            contour = nullptr;
        if (!contour) return;
        contour->CalcBounds();
        tsinglerect bounds = contour->Bounds;
        ShowView(bounds, force, [&] { HighlightContour(contour); });
        return;
    }
    totdel* otdel = nullptr;
    if (doc.CurOtdel && Trim(doc.CurOtdel->Number) == Trim(otdelNo))
        otdel = doc.CurOtdel;
    else if (!doc.FindOtdel(otdelNo, otdel))
        otdel = nullptr;
    if (!otdel) return;
    otdel->CalcBounds();
    ShowView(otdel->Bounds, force, [&] { HighlightOtdel(otdel); });
}

void TMDIChild::ShowCurCadContour(bool select) {
    tafilec* map = curFile_ ? CurrentCadMap(*curFile_) : nullptr;
    tcontour* contour = map ? map->FoundContour : nullptr;
    if (!contour) return;
    // The argument does two things: it selects the contour, and it moves the view even if the
    // contour is already visible.
    if (select) contour->Select();
    contour->CalcBounds();
    const tsinglerect bounds = contour->Bounds;
    ShowView(bounds, select, [&] { HighlightCadContour(*map, contour); });
}

// --- Highlight --------------------------------------------------------------------------

void TMDIChild::HighlightContour(tcontour* contour) {
    if (!contour) return;
    if (curFile_) curFile_->CurPod = contour;
    // A null map marks a contour of the document itself, which HighlightAlive does not look up.
    SetHighlight(contour, nullptr);
}

void TMDIChild::HighlightCadContour(tafilec& map, tcontour* contour) {
    if (!contour) return;
    map.FoundContour = contour;
    SetHighlight(contour, &map);
}

void TMDIChild::SetHighlight(tcontour* contour, tafilec* cadMap) {
    // The contour is already drawn in XOR; drawing it again would take the highlight away.
    if (contour == highContour_) {
        highCadMap_ = cadMap;
        return;
    }
    // One highlight is shown at a time, so the old one is drawn again to remove it before its slot
    // is overwritten.
    if (highOtdel_) {
        DrawXor(highOtdel_);
        highOtdel_ = nullptr;
    }
    if (HighlightAlive()) DrawXor(highContour_);
    highContour_ = contour;
    // The map is kept with the contour because HighlightAlive needs both to find out whether the
    // contour still exists.
    highCadMap_ = cadMap;
    DrawXor(contour);
    host_.MenusChanged();
}

void TMDIChild::ForgetElement(const tmapobject* element) {
    if (!element) return;
    // A compartment goes with its contours: whatever is held of them goes too. Only the
    // element's own chain is read; the slots are compared, never read, as they may name a
    // cadastral contour freed with its map.
    const auto* otdel = dynamic_cast<const totdel*>(element);
    auto within = [&](const tmapobject* held) {
        if (!held) return false;
        if (held == element) return true;
        for (const tcontour* c = otdel ? otdel->Pods : nullptr; c; c = c->Next)
            if (held == c) return true;
        return false;
    };
    bool shown = false;
    if (within(highContour_)) {
        shown = true;
        ForgetHighlight();
    }
    if (highOtdel_ == element) {
        shown = true;
        highOtdel_ = nullptr;
    }
    if (within(hinted_)) {
        hinted_ = nullptr;
        host_.ShowHint({});
    }
    if (within(moving_)) moving_ = nullptr;
    if (edit_ && edit_->ForgetElement(element)) shown = true;
    // The picture still shows it: drawn in XOR, a highlight goes only by drawing it again,
    // which the element may no longer be fit for.
    if (shown) {
        // A full drawing replaces the picture together with the old highlight, so the element
        // being removed does not have to be drawn.
        Redraw();
        host_.MenusChanged();
    }
}

void TMDIChild::ForgetHeldElements() {
    // The slots are emptied without drawing anything, so the elements may already be gone. No
    // redraw is asked for here; what was highlighted stays in the picture until the next one.
    ForgetHighlight();
    highOtdel_ = nullptr;
    hinted_ = nullptr;
    moving_ = nullptr;
}

// Without a map the contour is taken as alive, which holds only as long as ForgetElement is called
// before such a contour is freed.
bool TMDIChild::HighlightAlive() const {
    // A cadastral map can be hidden or taken off the document while its contour is highlighted.
    return highContour_ && (!highCadMap_ || CadContourAlive(*files_, highCadMap_, highContour_));
}

void TMDIChild::HighlightOtdel(totdel* otdel) {
    // Null clears the current compartment of the document but leaves the highlight on the screen
    // as it is.
    if (curFile_) curFile_->CurOtdel = otdel;
    if (!otdel || otdel == highOtdel_) return;
    if (highContour_) {
        if (HighlightAlive()) DrawXor(highContour_);
        ForgetHighlight();
    }
    if (highOtdel_) DrawXor(highOtdel_);
    highOtdel_ = otdel;
    DrawXor(otdel);
    host_.MenusChanged();
}

} // namespace qm
