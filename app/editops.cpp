// The map window's editing operations: the dispatch of edit commands and their clicks.
#include "app/editops.h"

#include "app/editopshelpers.h"

#include "app/commands.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/angles.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/greben.h"
#include "map/forest/linejournal.h"
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/wholemap/docops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace qm {

using namespace editopshelpers;

// Commands 51 to 65 index the table by their offset from 51: command 51 gives types[0], 146,
// command 55 gives types[4], 138, and command 65 gives types[14], 203. The table and the range
// must grow together. Click takes the 0 returned for other codes as "not a boundary sign".
int32_t BoundarySignType(uint8_t command) {
    static const int32_t types[] = {146, 139, 140, 141, 138, 151, 37, 38, 476, 477, 478, 479, 488, 202, 203};
    return command >= 51 && command <= 65 ? types[command - 51] : 0;
}

tmapedit::tmapedit(TMDIChild& window) : w_(window) {}
// An element still floating belongs to this object and goes with it; PlaceNew and DropNew null the
// pointer when they give it up, so nothing is freed twice.
tmapedit::~tmapedit() {
    delete floating_;
}

tafile* tmapedit::Doc() const {
    return w_.curFile_;
}

namespace {

// How the next captured point is taken, for the status bar.
const char* MethodText(uint8_t method) {
    switch (method) {
    case pcNearPoint:
        return "прихващане към най-близката точка";
    case pcNearLine:
        return "прихващане към най-близката линия";
    case pcTyped:
        return "координати от клавиатурата";
    case pcNearOnce:
        return "прихващане към точка веднъж";
    default:
        return "без прихващане";
    }
}

} // namespace

// Clearing pointPrompt_ marks the status text as no longer a point prompt; otherwise a later
// change of the point method would write the old prompt over this text.
void tmapedit::Prompt(std::string_view text) {
    pointPrompt_.clear();
    w_.host_.ShowStatus(2, text);
}

// The order matters: Prompt clears pointPrompt_, so the base text, without the method, is stored
// after it. PointMethodChanged can then build the prompt again without adding a second method in
// brackets.
void tmapedit::PointPrompt(std::string_view text) {
    std::string base(text);
    Prompt(base + " (" + MethodText(Shell().PointMethod) + ")");
    pointPrompt_ = std::move(base);
}

void tmapedit::PointMethodChanged() {
    // An empty pointPrompt_ means that no point is being asked for. The text is passed as a copy
    // because PointPrompt clears and refills that string while it runs.
    if (!pointPrompt_.empty()) PointPrompt(std::string(pointPrompt_));
}

void tmapedit::SetCloseEnabled(bool on) {
    // The menus are told when the state really changes, so callers may set the same value
    // repeatedly at no cost.
    if (closeEnabled_ == on) return;
    closeEnabled_ = on;
    w_.host_.MenusChanged();
}

void tmapedit::Erase(tmapobject* element) {
    // Erasing is drawing the same element again in the window's form colour; the element itself
    // and its document are untouched.
    w_.DrawElementColor(element, w_.FormColor());
}

void tmapedit::Changed() {
    if (Doc()) Doc()->Saved = 0;
    w_.host_.MenusChanged();
}

void tmapedit::Menus() {
    w_.host_.MenusChanged();
}

void tmapedit::Cross(float x, float y, uint32_t colour) {
    // Nothing is drawn without a device to draw on, nor while the window is painting, so the
    // Refresh below is not asked for from inside a paint.
    if (!w_.canvas_->Device || w_.painting_) return;
    w_.canvas_->DrawCross(x, y, colour);
    w_.host_.Refresh();
}

// --- Dispatch ---------------------------------------------------------------------------

bool tmapedit::Start(uint8_t command) {
    // True says that the code is handled here, not that the operation was completed. Codes 34, 46,
    // 47, 48 and 66 are also handled by Click, so for them a click runs an operation too.
    switch (command) {
    case 6:
        DrawNewLines();
        return true;
    case 9:
        SplitLineCommand();
        return true;
    case 10:
        JoinLinesCommand();
        return true;
    case 11:
        ExtendLine(0);
        return true;
    case 12:
        NodePointCommand(true);
        return true;
    case 17:
        PerpendicularLine(true);
        return true;
    case 18:
        PerpendicularLine(false);
        return true;
    case 19:
        ExtendLine(1);
        return true;
    case 34:
        InsertVertex();
        return true;
    case 36:
        MoveVertex();
        return true;
    case 38:
        MeasureDistance();
        return true;
    case 39:
        MeasureLineDistance();
        return true;
    case 46:
        MeasureLinesAngle();
        return true;
    case 47:
        MeasureLineDirection();
        return true;
    case 48:
        MeasureAngle();
        return true;
    case 66:
        w_.drag_ = false;
        // A contour left pending goes on where it was: the status bar names it again.
        if (contourNo_.empty())
            BeginContour(false);
        else
            PickPrompt();
        return true;
    case 72:
        // The drag state is cleared after the comb operation returns, so whatever the operation
        // left in drag_ does not outlast the command.
        CombLine();
        w_.drag_ = false;
        return true;
    case 78:
        AddPhotos();
        return true;
    case 20:
    case 25:
    case 42:
        StartNew(command);
        return true;
    default:
        return false;
    }
}

// Creates the element for the command and hands it to the window as the one being moved. Codes
// other than 20 and 25 fall through to the fraction label, so callers must pass 20, 25 or 42.
void tmapedit::StartNew(uint8_t command) {
    tafile* doc = Doc();
    // The previous floating element goes first, even when there is no document; floating_ is
    // overwritten below and would otherwise leak.
    DropNew();
    if (!doc) return;
    tmapobject* element = nullptr;
    // The dialogs propose the pointer's point (after a placement, the point just clicked),
    // not the map's reference point.
    if (command == 20) {
        auto* sign = new tuz(uint16_t(EditState().CurUzType));
        element = sign;
    } else if (command == 25) {
        auto* text = new ttext(uint8_t(EditState().CurTextType));
        text->SetPos(w_.curX_, w_.curY_);
        // A cancelled dialog or an empty text ends the command with nothing floating: the element
        // is not yet in floating_, so it is freed here.
        if (!MapDialogs().EditText(*text, doc->Origin.X, doc->Origin.Y, false) || text->Text.empty()) {
            delete text;
            return;
        }
        element = text;
    } else {
        auto* fraction = new tdrob(uint8_t(EditState().CurDrobType));
        fraction->SetPos(w_.curX_, w_.curY_);
        // Both parts must be filled in: a fraction with a numerator but no denominator is dropped
        // just like a cancelled one.
        if (!MapDialogs().EditDrob(*fraction, doc->Origin.X, doc->Origin.Y, false) || fraction->Numerator.empty() ||
            fraction->Denominator.empty()) {
            delete fraction;
            return;
        }
        element = fraction;
    }
    // The position is set again after the dialogs, so the element starts at the pointer whatever
    // they left in it; a sign, which has no dialog here, gets its position for the first time. The
    // bounds follow from the position and are computed after it.
    element->SetPos(w_.curX_, w_.curY_);
    element->CalcBounds();
    // Both pointers name the same element, but floating_ is the owner; moving_ lets the window
    // drag it. The start point equals the current one, so the move begins with no displacement.
    floating_ = element;
    w_.moving_ = element;
    w_.rotating_ = false;
    w_.startX_ = w_.curX_;
    w_.startY_ = w_.curY_;
    w_.drag_ = true;
    w_.rubber_ = 3;
}

// False means that nothing was floating or there is no document. True means that the click was
// used up, even when the document refused the element.
bool tmapedit::PlaceNew(float x, float y, bool next) {
    tafile* doc = Doc();
    if (!floating_ || !doc) return false;
    tmapobject* element = floating_;
    // Both pointers are let go before the insertion: once the document has the element, a later
    // DropNew, such as the one in StartNew below, must not free it.
    floating_ = nullptr;
    w_.moving_ = nullptr;
    w_.drag_ = false;
    element->SetPos(x, y);
    element->CalcBounds();
    bool linked = false;
    tundoaction* record = nullptr;
    if (auto* sign = dynamic_cast<tuz*>(element)) {
        // The element is filed under its own type, and the undo record is made after a successful
        // insertion, so the history never gets a record for an element that is not in the
        // document.
        linked = doc->InsertUz(sign, sign->Type);
        if (linked) record = new tundouzadd(doc, sign);
    } else if (auto* text = dynamic_cast<ttext*>(element)) {
        linked = doc->InsertText(text, text->Type);
        if (linked) record = new tundotextadd(doc, text);
    } else if (auto* fraction = dynamic_cast<tdrob*>(element)) {
        linked = doc->InsertDrob(fraction, fraction->Type);
        if (linked) record = new tundodrobadd(doc, fraction);
    }
    // A refused element has no owner left, so it is freed here; the document stays unmarked and
    // nothing is drawn.
    if (!linked) {
        delete element;
    } else {
        doc->Undo->Add(record);
        doc->Saved = 0;
        w_.DrawElem(element);
    }
    Menus();
    // The next one floats at once.
    if (next) StartNew(w_.command_);
    return true;
}

void tmapedit::DropNew() {
    if (!floating_) return;
    // moving_ may name another element, which then stays selected for moving; it is cleared when
    // it points at the one about to be freed.
    if (w_.moving_ == floating_) w_.moving_ = nullptr;
    delete floating_;
    floating_ = nullptr;
    w_.drag_ = false;
    w_.rubber_ = 0;
}

// False means no document or a code not handled here. A click that finds nothing still returns
// true, since the command has dealt with it.
bool tmapedit::Click(uint8_t command, float x, float y) {
    tafile* doc = Doc();
    if (!doc) return false;
    // The search starts from the current document but may answer with another one. That one is
    // made current before the line is used, because the editing methods work through Doc(), which
    // is the window's current file.
    auto nearestLine = [&](tline*& line, int32_t& segment, float& fx, float& fy) {
        tafile* found = doc;
        if (!w_.files_->NearestLine(*w_.canvas_, found, fx, fy, segment, x, y) || !found->FoundLine) return false;
        if (found != w_.curFile_) w_.SetCurFile(found);
        line = found->FoundLine;
        return true;
    };
    tline* line = nullptr;
    int32_t segment = 0;
    float fx = x, fy = y;
    switch (command) {
    case 7:
        if (nearestLine(line, segment, fx, fy)) {
            // DeleteElement takes a reference to a tmapobject pointer and clears it after
            // deleting, so it gets a local of that exact type; a tline pointer would not bind.
            tmapobject* element = line;
            DeleteElement(element);
        }
        return true;
    case 8:
        if (nearestLine(line, segment, fx, fy)) EditLine(line);
        return true;
    case 13:
        if (nearestLine(line, segment, fx, fy)) ReverseLine(line);
        return true;
    case 14:
    case 15:
        if (nearestLine(line, segment, fx, fy)) DoubleLine(line, command == 15);
        return true;
    case 16:
        if (nearestLine(line, segment, fx, fy)) RetypeLine(line);
        return true;
    case 22:
    case 24: {
        tafile* found = doc;
        if (w_.files_->NearestUz(found, x, y) && found->FoundUz) {
            w_.SetCurFile(found);
            if (command == 22) {
                EditUz(found->FoundUz);
            } else {
                tmapobject* element = found->FoundUz;
                DeleteElement(element);
            }
        }
        return true;
    }
    case 28:
    case 29: {
        tafile* found = doc;
        if (w_.files_->TextAt(found, x, y) && found->FoundText) {
            w_.SetCurFile(found);
            if (command == 28) {
                EditText(found->FoundText);
            } else {
                tmapobject* element = found->FoundText;
                DeleteElement(element);
            }
        }
        return true;
    }
    case 43:
    case 45: {
        tafile* found = doc;
        if (w_.files_->DrobAt(found, x, y) && found->FoundDrob) {
            w_.SetCurFile(found);
            if (command == 43) {
                EditDrob(found->FoundDrob);
            } else {
                tmapobject* element = found->FoundDrob;
                DeleteElement(element);
            }
        }
        return true;
    }
    case 31:
    case 33:
    case 50: {
        float distance = 1e30f;
        tafile* found = doc;
        if (!w_.files_->NearestElement(*w_.canvas_, distance, found, x, y) || !found->FoundElement) return true;
        w_.SetCurFile(found);
        tmapobject* element = found->FoundElement;
        // Command 50 shares the general search but acts on contours alone: when the nearest
        // element is of another kind, the click does nothing.
        if (command == 50 && !dynamic_cast<tcontour*>(element)) return true;
        if (command == 31) {
            if (auto* t = dynamic_cast<ttext*>(element))
                EditText(t);
            else if (auto* s = dynamic_cast<tuz*>(element))
                EditUz(s);
            else if (auto* l = dynamic_cast<tline*>(element))
                EditLine(l);
            else if (auto* d = dynamic_cast<tdrob*>(element))
                EditDrob(d);
            else if (auto* c = dynamic_cast<tcontour*>(element))
                w_.OpenContourRecord(c, false);
            else if (auto* o = dynamic_cast<totdel*>(element))
                w_.ShowOtdelForm(o, false);
        } else {
            DeleteElement(element);
        }
        return true;
    }
    case 34:
        InsertVertex();
        return true;
    case 35:
        // The clicked point is passed on, not the point found on the line, unlike command 37,
        // which passes the segment number.
        if (nearestLine(line, segment, fx, fy)) DeleteVertex(line, x, y);
        return true;
    case 37:
        if (nearestLine(line, segment, fx, fy)) EditPoint(line, segment);
        return true;
    case 40: {
        std::string otdelNo, podName;
        tafile* found = doc;
        tcontour* contour = nullptr;
        // When the search fails, contour stays null and ShowPerimeter is still called, so it has
        // to cope with null.
        if (w_.files_->NearestPodNames(otdelNo, podName, found, x, y)) found->FindPod(otdelNo, podName, contour);
        ShowPerimeter(contour);
        return true;
    }
    case 41:
        ShowCoordinates(x, y);
        return true;
    case 79: {
        tafile* found = doc;
        if (w_.files_->NearestPhoto(found, x, y) && found->FoundPhoto) ShowPhotoInfo(found->FoundPhoto);
        return true;
    }
    case 46:
        MeasureLinesAngle();
        return true;
    case 47:
        MeasureLineDirection();
        return true;
    case 48:
        MeasureAngle();
        return true;
    case 66:
        w_.drag_ = false;
        w_.host_.SetCursorShape(1);
        AddContourLine(x, y);
        return true;
    case 70: {
        tafile* found = doc;
        if (w_.files_->NearestOtdel(found, x, y) && found->CurOtdel) {
            w_.SetCurFile(found);
            tmapobject* element = found->CurOtdel;
            DeleteElement(element);
        }
        return true;
    }
    case 73: {
        tafile* found = doc;
        if (w_.files_->NearestPod(found, x, y) && found->CurPod) EditOuterNumbers(found->CurPod);
        return true;
    }
    case 75: {
        std::string otdelNo, podName;
        tafile* found = doc;
        tcontour* contour = nullptr;
        // The sub-compartment is first found by its numbers and then looked up as a contour;
        // unless both succeed, the current document is left as it was.
        if (!w_.files_->NearestPodNames(otdelNo, podName, found, x, y) || !found->FindPod(otdelNo, podName, contour))
            return true;
        w_.SetCurFile(found);
        // MayDelete asks the regeneration question and changes nothing itself; a refusal leaves
        // the contour untouched.
        if (MayDelete(contour, true)) Regenerate(*found, *contour);
        return true;
    }
    default:
        // Codes without a case of their own end here. Command 57, for example, gives type 37 and
        // places that sign on the nearest line, with both the point found on the line and the
        // clicked point; a type of 0 leaves the click unhandled.
        if (const int32_t type = BoundarySignType(command)) {
            if (nearestLine(line, segment, fx, fy)) PlaceBoundarySign(type, line, segment, fx, fy, x, y);
            return true;
        }
        return false;
    }
}

} // namespace qm
