// The map window's controller: rubber figures, the mouse and the keyboard.
#include "app/mdichild.h"

#include "app/cadhighlight.h"
#include "app/commands.h"
#include "app/contourhint.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/mdichildtext.h"
#include "app/settings.h"
#include "core/angles.h"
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

namespace {

// A number with two decimals, the thousands grouped by blanks, at least width characters.
std::string GroupedNumber(double value, int width) {
    // The sign is taken off by fabs and the number rounded to two decimals first, so the grouping
    // below counts digits alone and the minus is put back when the parts are joined.
    char raw[64];
    std::snprintf(raw, sizeof raw, "%.2f", std::fabs(value));
    std::string text(raw);
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A blank goes in where the digits still to come make full groups of three: in "1234567"
        // that is before index 1 (six left) and index 4 (three left), giving "1 234 567".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    std::string result = (value < 0 ? "-" : "") + grouped + Engine().DecimalSeparator + text.substr(point + 1);
    // A short result is padded on the left; a longer one is kept whole. With a one-character
    // separator, 1234.5 gives "1 234" plus "50", eight characters, so a width of 11 adds three
    // blanks.
    if (int(result.size()) < width) result.insert(0, size_t(width) - result.size(), ' ');
    return result;
}

} // namespace

// --- Rubber figures ---------------------------------------------------------------------

void TMDIChild::DrawRubber(float x, float y) {
    // Panning is answered before the tests for a device and a running drawing, since it shifts the
    // finished picture and puts nothing on the canvas.
    if (rubber_ == 3 && command_ == cmPan && drag_) {
        // The pan drawer shows the picture moved with the pointer; it draws nothing.
        const tdevicepoint a = canvas_->ToDevice(startX_, startY_);
        const tdevicepoint b = canvas_->ToDevice(x, y);
        // The shift is counted from the start point, not from the last move, so repeated moves do
        // not add up: a start at pixel (100, 100) and a pointer at (130, 90) give (30, -10).
        host_.ShowShifted(b.x - a.x, b.y - a.y);
        return;
    }
    if (!canvas_->Device || painting_) return;
    // One pixel in world units, so that pen widths look the same at any zoom: at 2 pixels per unit
    // it is 0.5, and the three-pixel line is 1.5 units wide. The lower limit keeps a zero scale
    // out of the division.
    const double pixel = 1.0 / std::max(1e-9f, std::fabs(canvas_->ScaleX));
    // The pen inverts what lies under it, so drawing the same figure a second time at the same
    // place takes it away. Callers therefore draw at the old curX_, curY_ before they change them.
    canvas_->SetPenMode(pmNot);
    switch (rubber_) {
    case 1: {
        const double old = canvas_->SetPenWidth(3 * pixel);
        canvas_->Line(startX_, startY_, x, y);
        canvas_->SetPenWidth(old);
        break;
    }
    case 2: {
        const double old = canvas_->SetPenWidth(pixel);
        // The pointer may be on either side of the start point, so the corners are sorted before
        // the outline is drawn.
        tsinglerect r{std::min(startX_, x), std::min(startY_, y), std::max(startX_, x), std::max(startY_, y)};
        canvas_->RectOutline(r);
        canvas_->SetPenWidth(old);
        break;
    }
    case 3:
        // Without an element on the move, the editor draws its own figure; otherwise the element
        // itself is the figure.
        if (!moving_) edit_->Rubber(x, y);
        if (moving_) {
            if (rotating_) {
                // Angles are held in radians, counter-clockwise from the x axis.
                moving_->SetAngle(float(VectorAngle(x - startX_, y - startY_)));
            } else {
                // The element is really moved here, not a copy of it, so its position follows the
                // pointer while the figure is shown.
                moving_->SetPos(x, y);
            }
            moving_->CalcBounds();
            // The drawing call takes a stop flag by reference. This one is not registered in
            // stopFlags_, so StopPaints does not reach this short drawing.
            bool never = false;
            moving_->DrawColor(never, *canvas_, 0);
        }
        break;
    case 5: {
        const double old = canvas_->SetPenWidth(pixel);
        const tsinglerect v = canvas_->WorldRect;
        canvas_->Line(v.Left, y, v.Right, y);
        canvas_->Line(x, v.Top, x, v.Bottom);
        canvas_->SetPenWidth(old);
        break;
    }
    default:
        break;
    }
    // The canvas is shared with the other drawing methods, which expect the copying pen.
    canvas_->SetPenMode(pmCopy);
    host_.Refresh();
}

// --- Input ------------------------------------------------------------------------------

void TMDIChild::MouseDown(tmousebutton button, int32_t px, int32_t py, bool shiftOrCtrl) {
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    const float x = float(wx), y = float(wy);
    pressPx_ = px;
    pressPy_ = py;
    // While a point is awaited, a press only leaves its answer in the fields: the left button
    // stores the point and clears waiting_, the right one sets cancelled_ and leaves waiting_ as
    // it is. No command is started.
    if (waiting_) {
        if (button == mbLeftButton) {
            curX_ = x;
            curY_ = y;
            waiting_ = false;
        } else if (button == mbRightButton) {
            cancelled_ = true;
        }
        return;
    }
    if (drag_) {
        // The figure is taken off at its old end before curX_ and curY_ change; afterwards its
        // place would be lost and a trace would stay in the picture.
        DrawRubber(curX_, curY_);
        curX_ = x;
        curY_ = y;
        if (button == mbLeftButton) {
            // The drag is over before Finish runs, so a full drawing made from there does not put
            // the rubber figure back.
            drag_ = false;
            Finish(false, x, y);
        } else if (button == mbRightButton) {
            CancelDrag();
        } else {
            // The remaining button turns a drag into a pan: start and current point are set to the
            // press, so the new shift begins at zero.
            StopPaints();
            curX_ = startX_ = x;
            curY_ = startY_ = y;
            SetCommand(cmPan);
            Click(x, y);
        }
        return;
    }
    switch (button) {
    case mbRightButton:
        CancelDrag();
        host_.ShowPopupMenu();
        break;
    case mbMiddleButton:
        StopPaints();
        curX_ = startX_ = x;
        curY_ = startY_ = y;
        SetCommand(cmPan);
        Click(x, y);
        break;
    case mbLeftButton:
        if (shiftOrCtrl) {
            // With Shift or Ctrl the press toggles the selection of the nearest element and starts
            // no figure, so the start point stays as it was. A second such press on the same
            // element clears the selection again.
            curX_ = x;
            curY_ = y;
            float distance = 1e30f;
            tafile* doc = curFile_;
            if (doc && files_->NearestElement(*canvas_, distance, doc, x, y) && doc->FoundElement) {
                doc->FoundElement->Selected = !doc->FoundElement->Selected;
                Redraw();
                host_.MenusChanged();
            }
            break;
        }
        // A running drawing is told to break off in both ways, through the canvas and through the
        // stop flags, before the click is carried out.
        canvas_->SetInter(true);
        StopPaints();
        curX_ = startX_ = x;
        curY_ = startY_ = y;
        Click(x, y);
        // The figure is drawn once here, because MouseMove begins by drawing it again to erase it.
        if (drag_) DrawRubber(curX_, curY_);
        break;
    }
}

void TMDIChild::MouseUp(int32_t px, int32_t py) {
    if (waiting_ || !drag_) return;
    // Releasing the button ends a figure only in drag mode or when panning. Otherwise the figure
    // stays on the pointer and the next press ends it in MouseDown.
    if (!Shell().DragWindow && command_ != cmPan) return;
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    DrawRubber(curX_, curY_);
    curX_ = float(wx);
    curY_ = float(wy);
    // The figure is erased at the unsnapped point first; the snapped point is then what Finish
    // receives.
    SnapPoint(curX_, curY_);
    drag_ = false;
    Finish(true, curX_, curY_);
}

void TMDIChild::MouseMove(int32_t px, int32_t py) {
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    // With no figure on the canvas, or with the picture being redrawn, only the position is noted.
    // Otherwise the order is erase, move, draw.
    if ((!drag_ && !waiting_) || painting_) {
        curX_ = float(wx);
        curY_ = float(wy);
    } else {
        DrawRubber(curX_, curY_);
        curX_ = float(wx);
        curY_ = float(wy);
        DrawRubber(curX_, curY_);
    }
    host_.ShowStatus(0, PositionText(curX_, curY_));
    if (!drag_ && !painting_ && Engine().ShowHintPara) UpdateHint();
}

void TMDIChild::UpdateHint() {
    // Not while the pointer rests where it was pressed.
    if (curX_ == startX_ && curY_ == startY_) return;
    tafile* doc = nullptr;
    // The search radius is 50 pixels turned into world units, for example 25 units at 2 pixels per
    // unit. A scale that is not positive gives a radius of zero.
    const float reach = canvas_->ScaleX > 0 ? 50 / canvas_->ScaleX : 0;
    tcontour* contour = NearestHintContour(*files_, curX_, curY_, reach, doc);
    if (!contour) {
        // The hint is cleared once, when the pointer leaves the contour; after that hinted_ is
        // null and further moves call nothing.
        if (hinted_) host_.ShowHint({});
        hinted_ = nullptr;
        return;
    }
    // The text is built when the contour changes, not at each move. ForgetElement clears hinted_
    // when its contour goes, so this comparison does not meet an old address.
    if (contour == hinted_) return;
    hinted_ = contour;
    host_.ShowHint(Win1251ToUtf8(ContourHintText(*doc, *contour)));
}

std::string TMDIChild::PositionText(float x, float y) const {
    // The document's origin is added for the display alone; the coordinates in the fields stay
    // local. Full coordinates get the wider field of 11 characters.
    if (Shell().FullCoord && curFile_)
        return GroupedNumber(x + curFile_->Origin.X, 11) + ",  " + GroupedNumber(y + curFile_->Origin.Y, 11);
    return GroupedNumber(x, 8) + ",  " + GroupedNumber(y, 8);
}

void TMDIChild::KeyPress(char32_t ch) {
    tshellsettings& shell = Shell();
    // The method is stored before the host and the editor are told, so both find the new value in
    // the settings.
    auto method = [&](uint8_t m) {
        shell.PointMethod = m;
        host_.CommandChanged(command_);
        edit_->PointMethodChanged();
    };
    switch (ch) {
    // Escape ends the innermost thing going on: a point being awaited, else a running drawing,
    // else the current drag, whose figure is erased before the drag is cancelled.
    case 27:
        if (waiting_) {
            cancelled_ = true;
        } else if (painting_) {
            StopPaints();
        } else {
            if (drag_) DrawRubber(curX_, curY_);
            CancelDrag();
        }
        return;
    case U'+':
    case U'=':
        ZoomByFactor(2);
        return;
    case U'-':
        ZoomByFactor(0.5);
        return;
    case U'c':
    case U'C':
    case U'ц':
    case U'Ц':
        // cancelled_ is the flag that Escape also sets while a point is awaited; closeLine_ sets
        // this ending apart from a plain cancel.
        closeLine_ = true;
        cancelled_ = true;
        return;
    case U'T':
    case U't':
    case U'Т':
    case U'т':
    case U'Ш':
    case U'ш':
        method(pcNearPoint);
        return;
    case U'P':
    case U'p':
    case U'П':
    case U'п':
    case U'З':
    case U'з': {
        // The method is set first, so the press made below already works with it. MouseDown takes
        // pixels, hence the way back from world to device coordinates.
        method(pcNearOnce);
        const tdevicepoint p = canvas_->ToDevice(curX_, curY_);
        MouseDown(mbLeftButton, p.x, p.y, false);
        return;
    }
    case U' ':
        method(pcCursor);
        return;
    case U'L':
    case U'l':
    case U'Л':
    case U'л':
    case U'В':
    case U'в':
        method(pcNearLine);
        return;
    case U'K':
    case U'k':
    case U'Н':
    case U'н':
        method(pcTyped);
        return;
    default:
        return;
    }
}

void TMDIChild::KeyDown(tmapkey key) {
    // The numbers are the direction codes of ScrollView: 0 to 3 are the four sides and 4 to 7 the
    // diagonals, in the order of its two tables.
    switch (key) {
    case mkLeft:
        ScrollView(0);
        break;
    case mkRight:
        ScrollView(1);
        break;
    case mkUp:
        ScrollView(2);
        break;
    case mkDown:
        ScrollView(3);
        break;
    case mkHome:
        ScrollView(4);
        break;
    case mkEnd:
        ScrollView(5);
        break;
    case mkPageUp:
        ScrollView(6);
        break;
    case mkPageDown:
        ScrollView(7);
        break;
    case mkEscape:
        // This stops a running drawing and nothing else; cancelling a point or a drag is done in
        // KeyPress.
        StopPaints();
        break;
    default:
        break;
    }
}

void TMDIChild::KeyUp(tmapkey key) {
    switch (key) {
    case mkF5:
        ZoomByRectangle();
        break;
    case mkF6:
        Redraw();
        break;
    case mkF8:
        host_.ShowSettings();
        break;
    case mkPadPlus:
        ZoomByFactor(2);
        break;
    case mkPadMinus:
        ZoomByFactor(0.2);
        break;
    default:
        break;
    }
}

void TMDIChild::Closing() {
    // Taken before closing_ is set, so OnClosing runs on the first call only, even if closing is
    // asked for again.
    const bool first = !closing_;
    closing_ = true;
    // The flags are set before the drawings are stopped; closing_ also keeps FollowTables from
    // asking for another drawing.
    aborted_ = true;
    canvas_->SetInter(true);
    StopPaints();
    if (first && OnClosing) OnClosing();
}

} // namespace qm
