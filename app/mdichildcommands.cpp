// The map window's controller: edit commands, clicks, moves and rotations, point capture.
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
#include "platform/dataset/dataset.h"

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

// A number of the map (MIK) as a message names it: UTF-8, without its blanks.
std::string KeyText(std::string_view number) {
    return Win1251ToUtf8(OemToAnsiStr(Trim(number)));
}

// Says that another program deleted the row named (UTF-8) and that nothing was written.
void SayRowGone(const std::string& row) {
    MessageBoxBg(W(RowGoneText(row)), mtError, mbOK, 0);
}

} // namespace

// --- Commands ---------------------------------------------------------------------------

void TMDIChild::SetCommand(uint8_t code) {
    if (code > cmLast) return;
    if (waiting_) {
        // The modal loop that waits ends without a point.
        cancelled_ = true;
        aborted_ = true;
    }
    // The figure of a waiting capture is the capture's own; it takes it away itself.
    if (drag_ && !waiting_) {
        DrawRubber(curX_, curY_);
        CancelDrag();
        drag_ = false;
    }
    commandPending_ = false;
    prevCommand_ = command_;
    command_ = code;
    host_.ShowStatus(2, CommandInfo(code).Status);
    host_.CommandChanged(code);
    host_.SetCursorShape(code == cmPan ? 2 : code == cmContourAddLine ? 1 : 0);
    if (code == cmNone) {
        drag_ = false;
        rubber_ = 0;
    }
    // A regeneration ends with any command but the adding of lines and the moves of the view.
    if (code != cmContourAddLine && code != cmPan && code != cmZoomWindow) edit_->EndRegeneration(code);
    StartCommand(curX_, curY_);
    // A contour under way is not dropped by leaving the command, but not kept silently.
    if (prevCommand_ == cmContourAddLine && command_ == cmNone) edit_->ContourLeft();
}

void TMDIChild::AbortCapture() {
    if (!waiting_) return;
    cancelled_ = true;
    aborted_ = true;
    commandPending_ = true;
}

void TMDIChild::Unwound() {
    if (!waiting_ && !capturing_) aborted_ = false;
}

void TMDIChild::EndGivenUpCommand() {
    if (!commandPending_) return;
    commandPending_ = false;
    if (command_ == cmNone) return;
    const std::string name(CommandInfo(command_).Status);
    prevCommand_ = command_;
    command_ = cmNone;
    drag_ = false;
    rubber_ = 0;
    host_.CommandChanged(cmNone);
    host_.SetCursorShape(0);
    host_.ShowStatus(2, "Командата „" + name + "“ е прекратена");
}

void TMDIChild::StartCommand(float x, float y) {
    host_.SetCursorShape(1);
    switch (command_) {
    case cmNone:
        host_.SetCursorShape(0);
        drag_ = false;
        rubber_ = 0;
        break;
    case cmPan:
        host_.SetCursorShape(2);
        break;
    case cmRefPointEdit:
    case cmRefPointMove:
        PickRefPoints(command_);
        break;
    case cmContourNumberLeader:
        PickPodToMove();
        break;
    default:
        edit_->Start(command_);
        break;
    }
    (void)x;
    (void)y;
    host_.MenusChanged();
    if (drag_) DrawRubber(curX_, curY_);
}

void TMDIChild::PickPodToMove() {
    std::string unused;
    if (!curFile_ || !MapDialogs().ChoosePod(*this, false, unused)) return;
    tafile* doc = curFile_;
    tcontour* contour = doc ? doc->CurPod : nullptr;
    if (!contour) return;
    // The chosen sub-compartment is shown and highlighted; its label then follows the pointer.
    doc->GotoOtdelPod(contour->OtdelNo, contour->Name, true);
    HighlightContour(contour);
    StartMove(contour);
}

void TMDIChild::PickRefPoints(uint8_t code) {
    aborted_ = false;
    while (true) {
        host_.ShowStatus(2, "Покажете референтна точка");
        float x = curX_, y = curY_;
        if (!GetPoint(x, y, 4)) break;
        host_.RefPointAt(code, x, y);
        // The move inside may have been ended by a new command or a close request.
        if (aborted_ || closing_ || command_ != code) break;
    }
    if (closing_ || command_ != code) return;
    host_.ShowStatus(2, "");
    // A right click, Esc or a refused close ends the command; a new command the window
    // holds back until now takes over by itself.
    if (!commandPending_) SetCommand(cmNone);
}

void TMDIChild::Click(float x, float y) {
    if (!curFile_) return;
    if (edit_->Click(command_, x, y)) return;
    tafile* doc = curFile_;
    switch (command_) {
    case cmPan:
    case cmZoomWindow:
        startX_ = x;
        startY_ = y;
        drag_ = true;
        rubber_ = command_ == cmPan ? 3 : 2;
        lastPx_ = pressPx_;
        lastPy_ = pressPy_;
        break;
    case cmPickOtdel:
        if (files_->NearestOtdel(doc, x, y)) ShowOtdelForm(doc->CurOtdel, false);
        break;
    case cmPickPod:
    case cmPerimeter: {
        std::string otdelNo, podName;
        if (!files_->NearestPodNames(otdelNo, podName, doc, x, y)) break;
        tcontour* contour = nullptr;
        if (!doc->FindPod(otdelNo, podName, contour)) break;
        if (doc != curFile_) SetCurFile(doc);
        if (command_ == cmPickPod)
            OpenContourRecord(contour, false);
        else
            host_.ShowStatus(2, "Периметър");
        break;
    }
    case cmAnyMove: {
        float distance = 1e30f;
        if (files_->NearestElement(*canvas_, distance, doc, x, y)) {
            SetCurFile(doc);
            StartMove(doc->FoundElement);
        }
        break;
    }
    case cmUzMove:
    case cmUzRotate:
        if (files_->NearestUz(doc, x, y)) {
            SetCurFile(doc);
            if (command_ == cmUzMove)
                StartMove(doc->FoundUz);
            else
                StartRotate(doc->FoundUz);
        }
        break;
    case cmTextMove:
    case cmTextRotate:
        if (files_->TextAt(doc, x, y)) {
            SetCurFile(doc);
            if (command_ == cmTextMove)
                StartMove(doc->FoundText);
            else
                StartRotate(doc->FoundText);
        }
        break;
    case cmDrobMove:
        if (files_->DrobAt(doc, x, y)) {
            SetCurFile(doc);
            StartMove(doc->FoundDrob);
        }
        break;
    case cmAnyRotate: {
        float distance = 1e30f;
        if (files_->NearestElement(*canvas_, distance, doc, x, y)) {
            SetCurFile(doc);
            StartRotate(doc->FoundElement);
        }
        break;
    }
    case cmContourMove: {
        // The number label of a sub-compartment of the forest map, never a cadastral one.
        float distance = 1e30f;
        if (!files_->NearestElement(*canvas_, distance, doc, x, y) || doc->FoundCadFile) break;
        auto* contour = dynamic_cast<tcontour*>(doc->FoundElement);
        if (!contour) break;
        SetCurFile(doc);
        StartMove(contour);
        break;
    }
    case cmOtdelNumberMove:
        if (files_->NearestOtdel(doc, x, y) && doc->CurOtdel) {
            SetCurFile(doc);
            StartMove(doc->CurOtdel);
        }
        break;
    case cmContourNumberAlong: {
        if (!files_->PodAt(*canvas_, doc, x, y) || doc->FoundCadFile || !doc->CurPod) break;
        SetCurFile(doc);
        tcontour* contour = doc->CurPod;
        // The pointer goes to the label, which then follows it.
        const tdevicepoint p = canvas_->ToDevice(contour->LabelX, contour->LabelY);
        host_.MovePointer(p.x, p.y);
        HighlightContour(contour);
        StartMove(contour);
        break;
    }
    case cmCoordinates:
        host_.ShowStatus(2, PositionText(x, y));
        break;
    case cmContourInfo:
    case cmOtdelContour:
        if (!files_->PodAt(*canvas_, doc, x, y)) {
            MessageBoxBg(W("Не е в контур"), mtInformation, mbOK, 0);
            break;
        }
        SetCurFile(doc);
        if (command_ == cmContourInfo && doc->FoundCadFile) {
            tcontour* picked = nullptr;
            host_.MenusChanged();
            if (OpenCadRecord && doc->CadFiles->ContourAtPoint(*canvas_, x, y, picked) && picked)
                OpenCadRecord(*doc->FoundCadFile, picked, false, host_.InfoPanelVisible());
        } else if (command_ == cmContourInfo)
            OpenContourRecord(doc->CurPod, false);
        else
            ShowOtdelForm(doc->CurOtdel, false);
        break;
    default:
        break;
    }
}

void TMDIChild::StartMove(tmapobject* element) {
    host_.MenusChanged();
    if (!element || !element->CanMove()) {
        drag_ = false;
        return;
    }
    drag_ = true;
    rubber_ = 3;
    rotating_ = false;
    element->GetPos(startX_, startY_);
    if (command_ != cmContourNumberAlong) {
        const tdevicepoint p = canvas_->ToDevice(startX_, startY_);
        host_.MovePointer(p.x, p.y);
    }
    curX_ = startX_;
    curY_ = startY_;
    moving_ = element;
    DrawElementColor(element, FormColor());
}

void TMDIChild::StartRotate(tmapobject* element) {
    if (!element || !element->CanRotate()) {
        drag_ = false;
        rubber_ = 0;
        return;
    }
    drag_ = true;
    rubber_ = 3;
    rotating_ = true;
    moving_ = element;
    DrawElementColor(element, FormColor());
    element->GetAngle(startAngle_);
    element->GetPos(startX_, startY_);
}

void TMDIChild::FinishMoveOrRotate() {
    if (!moving_ || !curFile_) return;
    tafile* doc = curFile_;
    tundoaction* record = nullptr;
    if (rotating_) {
        record = new tundoobjangle(doc, moving_, startAngle_);
    } else if (auto* sign = dynamic_cast<tuz*>(moving_)) {
        record = new tundouzmove(doc, sign, startX_, startY_);
    } else if (auto* text = dynamic_cast<ttext*>(moving_)) {
        record = new tundotextmove(doc, text, startX_, startY_);
    } else if (auto* fraction = dynamic_cast<tdrob*>(moving_)) {
        record = new tundodrobmove(doc, fraction, startX_, startY_);
    } else {
        record = new tundoobjmove(doc, moving_, startX_, startY_);
    }
    doc->Undo->Add(record);
    doc->Saved = 0;
    moving_->CalcBounds();
    tmapobject* done = moving_;
    moving_ = nullptr;
    drag_ = false;
    // A contour's label was taken away at its old place by drawing it in the window's
    // colour, which leaves a copy of it over a filled sub-compartment: the picture is drawn
    // again instead.
    if (dynamic_cast<tcontour*>(done))
        Redraw();
    else
        DrawElem(done);
}

void TMDIChild::Finish(bool released, float x, float y) {
    switch (command_) {
    case cmPan:
    case cmZoomWindow:
        if (released && !Shell().DragWindow && command_ != cmPan) break;
        if (x == startX_ && y == startY_) {
            drag_ = true;
            break;
        }
        drag_ = false;
        if (command_ == cmPan) {
            host_.ShowShifted(0, 0);
            PanBy(x - startX_, y - startY_);
            SetCommand(prevCommand_);
        } else {
            ZoomToRect({startX_, startY_, x, y});
        }
        break;
    case cmPickOtdel:
    case cmPickPod:
    case cmPerimeter:
    case cmCoordinates:
        Click(curX_, curY_);
        break;
    default:
        if (edit_->PlaceNew(x, y)) break;
        if (moving_) FinishMoveOrRotate();
        drag_ = false;
        break;
    }
    host_.MenusChanged();
    if (drag_) DrawRubber(curX_, curY_);
}

void TMDIChild::CancelDrag() {
    edit_->DropNew();
    if (drag_ && moving_) {
        if (rotating_)
            moving_->SetAngle(startAngle_);
        else
            moving_->SetPos(startX_, startY_);
        moving_->CalcBounds();
        tmapobject* back = moving_;
        moving_ = nullptr;
        drag_ = false;
        DrawElem(back);
    }
    if (command_ == cmPan) host_.ShowShifted(0, 0);
    drag_ = false;
    moving_ = nullptr;
    if (command_ != cmNone) SetCommand(cmNone);
    host_.MenusChanged();
}

void TMDIChild::PlaceFloating() {
    tmapobject* element = edit_->Floating();
    if (!element) return;
    // The inverted figure at the pointer goes first, as before a click.
    if (drag_ && !waiting_) DrawRubber(curX_, curY_);
    float x = curX_, y = curY_;
    element->GetPos(x, y);
    edit_->PlaceNew(x, y, false);
    SetCommand(cmNone);
}

// The window was not closed because a command waited for a point: that command ends, and
// neither its tool button nor the status bar shows it any longer.
void TMDIChild::EndRefusedCommand() {
    closeRefused_ = false;
    prevCommand_ = command_;
    command_ = cmNone;
    host_.ShowStatus(2, CommandInfo(cmNone).Status);
    host_.CommandChanged(cmNone);
}

bool TMDIChild::GetPoint(float& x, float& y, uint8_t rubber) {
    // One capture at a time: one asked for while another waits gets no point, so that the
    // waiting one's loop is never buried under a second.
    if (aborted_ || capturing_) {
        if (!capturing_) host_.CommandChanged(command_);
        return false;
    }
    capturing_ = true;
    bool ok = true;
    if (Shell().PointMethod == pcTyped) {
        double wx = curX_ + refX_;
        double wy = curY_ + refY_;
        ok = host_.TypedPoint(wx, wy);
        if (ok) {
            curX_ = float(wx - refX_);
            curY_ = float(wy - refY_);
        }
    } else {
        rubber_ = rubber;
        DrawRubber(curX_, curY_);
        drag_ = true;
        cancelled_ = false;
        host_.SetCursorShape(1);
        waiting_ = true;
        while (waiting_ && !cancelled_ && !aborted_ && !closing_)
            host_.WaitForPoint();
        // A capture ends with a point only on a click: a right click, Esc, a new command
        // or the window closing give none.
        ok = !cancelled_ && !aborted_ && !closing_;
        if (!ok) {
            if (closeRefused_)
                EndRefusedCommand();
            else
                host_.CommandChanged(command_);
            host_.SetCursorShape(0);
        }
        DrawRubber(curX_, curY_);
    }
    if (curFile_) {
        x = curX_;
        y = curY_;
        if (ok) SnapPoint(x, y);
        startX_ = x;
        startY_ = y;
    }
    waiting_ = false;
    capturing_ = false;
    drag_ = false;
    rubber_ = 0;
    return ok;
}

void TMDIChild::SnapPoint(float& x, float& y) {
    if (command_ == cmPan || command_ == cmZoomWindow || !curFile_) return;
    tshellsettings& shell = Shell();
    switch (shell.PointMethod) {
    case pcNearPoint:
    case pcNearOnce: {
        float distance = 1e30f;
        int32_t n = -1;
        float px = x, py = y;
        if (curFile_->Points && curFile_->Points->FindNearest(x, y, distance, n, px, py)) {
            x = px;
            y = py;
        }
        if (shell.PointMethod == pcNearOnce) shell.PointMethod = pcCursor;
        break;
    }
    case pcNearLine: {
        float fx = x, fy = y, distance = 1e30f;
        int32_t segment = 0;
        tline* line = nullptr;
        if (curFile_->NearestLine(*canvas_, fx, fy, segment, distance, line, x, y)) {
            x = fx;
            y = fy;
        }
        break;
    }
    default:
        break;
    }
}

void TMDIChild::OpenContourRecord(tcontour* contour, bool force) {
    if (!contour || !curFile_) return;
    host_.MenusChanged();
    tafile& doc = *curFile_;
    doc.CurPod = contour;
    doc.CurOtdel = doc.OtdelOfPod(contour);
    if (!doc.Gs || Trim(doc.Gs->code).empty()) {
        MessageBoxBg(W("Липса код на лесничейство"), mtWarning, mbOK, 0);
        return;
    }
    HighlightContour(contour);
    // A row another program deleted while the map was open is said to be gone: storing the
    // area would make it again as a bare row, and the form would show that.
    if (doc.PodTable && doc.PodTable->PodRowRemoved(contour->OtdelNo, contour->Name)) {
        SayRowGone("Подотдел " + KeyText(contour->OtdelNo) + "/" + KeyText(contour->Name));
        return;
    }
    // The record shows the area the map has now, after any edit of its lines.
    contour->CalcArea();
    contour->StoreArea();
    if (!force && host_.InfoPanelVisible()) return;
    if (host_.OpenPodRecord(doc, contour->OtdelNo, contour->Name)) {
        // What the form wrote is read again by the labels themselves (totdel::FollowTables).
        Redraw();
        return;
    }
    // Without the inventory forms the status bar names the record.
    std::string name;
    PodFullName(contour->OtdelNo, contour->Name, name);
    host_.ShowStatus(2, "Подотдел " + Win1251ToUtf8(OemToAnsiStr(name)));
}

void TMDIChild::ArchiveProject() {
    if (!curFile_) return;
    if (!curFile_->Gs) {
        ShowMsgOk(W("Нямате дефинирано горско стопанство."));
        return;
    }
    if (Trim(curFile_->Gs->code).empty()) {
        ShowMsgOk(W("Нямате код на горско стопанство."));
        return;
    }
    (void)ArchiveProjectZip(curFile_->FileName, Trim(curFile_->Gs->code), true);
}

void TMDIChild::ShowOtdelForm(totdel* otdel, bool force) {
    host_.MenusChanged();
    if (!curFile_) return;
    if (otdel) curFile_->CurOtdel = otdel;
    HighlightOtdel(curFile_->CurOtdel);
    if (!curFile_->CurOtdel || (!force && host_.InfoPanelVisible())) return;
    // The form would show another compartment in place of one another program deleted.
    if (curFile_->PodTable && curFile_->PodTable->OtdelRowRemoved(curFile_->CurOtdel->Number)) {
        SayRowGone("Отдел " + KeyText(curFile_->CurOtdel->Number));
        return;
    }
    if (host_.OpenOtdelRecord(*curFile_, curFile_->CurOtdel->Number)) {
        Redraw();
        return;
    }
    host_.ShowStatus(2, "Отдел " + Win1251ToUtf8(OemToAnsiStr(Trim(curFile_->CurOtdel->Number))));
}

void TMDIChild::OpenCurrentPodRecord() {
    if (!curFile_) return;
    tafile& doc = *curFile_;
    tcontour* contour = doc.CurPod;
    if (!contour) {
        if (!doc.Otdels || doc.Otdels->Count() == 0) return;
        totdel* first = doc.Otdels->At(0);
        doc.CurOtdel = first;
        contour = first->Pods;
        if (!contour) return;
    }
    OpenContourRecord(contour, true);
}

} // namespace qm
