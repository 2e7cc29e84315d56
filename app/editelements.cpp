// The map window's editing operations: deleting, boundary signs, rectangles and the element dialogs.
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
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/wholemap/docops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace qm {

using namespace editopshelpers;

// --- Deleting ---------------------------------------------------------------------------

namespace {

// The question before a deletion of a whole area (UTF-8): what goes, counted beforehand, for
// a line takes with it every contour built on it, well beyond the area the user sees; and
// that neither it nor the edits before it can be undone.
std::string BulkDeleteQuestion(const std::string& question, const tdeletecount& count) {
    // The first four counts are shown even when zero, the fractions when there are some: 2
    // contours, 7 lines, 0 signs, 3 texts and no fractions list four numbers.
    std::string text = question + "\nЩе бъдат изтрити контури: " + std::to_string(count.Contours) +
                       ", линии: " + std::to_string(count.Lines) + ", знаци: " + std::to_string(count.Signs) +
                       ", текстове: " + std::to_string(count.Texts);
    if (count.Drobs > 0) text += ", дроби: " + std::to_string(count.Drobs);
    return text + ".\nИзтриването не може да бъде отменено, нито промените преди него.";
}

} // namespace

bool tmapedit::MayDelete(tmapobject* element, bool regenerate) {
    // Returns whether the deletion may go on, and deletes nothing itself. The flag regenerate
    // changes the wording of the question and asks for a redraw even after a yes.
    Menus();
    tafile* doc = Doc();
    bool yes = false;
    if (doc && element) {
        const bool big = dynamic_cast<tcontour*>(element) || dynamic_cast<totdel*>(element);
        // A refusal comes either from the element itself or from the document having a found CAD
        // file; the element is then drawn normally again, and the answer stays false.
        if (!element->CanDelete() || doc->FoundCadFile) {
            BeepDefault();
            MessageBoxBg(W("Елемента не може да се изтрие"), mtWarning, mbOK, 0);
            w_.DrawElem(element);
        } else {
            yes = true;
            // Contours and compartments are asked about even when confirmations are switched off.
            // The default button is No, so a hasty Enter deletes nothing.
            if (Shell().ConfirmDel || big) {
                std::string name;
                element->GetName(name);
                yes =
                    MessageBoxBg(W(regenerate ? "Желаете ли да регенерирате " : "Желаете ли да изтриете ") + name + "?",
                                 mtConfirmation, mbYesNo, 0, mbNo) == mrYes;
            }
            // A contour or compartment is highlighted inverted: the whole window is drawn again.
            if (big && (!yes || regenerate))
                w_.Redraw();
            else if (!yes)
                w_.DrawElem(element);
        }
    }
    // These resets run on every path, refusals and a missing document included, so the window
    // comes out of the highlighting and waiting state with the pen copying again instead of
    // inverting.
    w_.rubber_ = 0;
    w_.waiting_ = false;
    w_.canvas_->SetPenMode(pmCopy);
    Menus();
    return yes;
}

bool tmapedit::DeleteElement(tmapobject*& element) {
    if (!MayDelete(element, false)) return false;
    tafile* doc = Doc();
    // The element is taken out of the document but not destroyed: the undo record receives it, and
    // the pointer remains usable for the erasing and the tests below.
    doc->RemoveElement(element);
    doc->Undo->Add(new tundodelete(doc, element));
    Erase(element);
    doc->Saved = 0;
    // The current contour and the highlighted compartment may depend on the contour just removed,
    // so both are dropped and the whole window is drawn again.
    if (dynamic_cast<tcontour*>(element)) {
        doc->CurPod = nullptr;
        w_.highOtdel_ = nullptr;
        w_.Redraw();
    }
    // The document's found element must not go on naming something no longer in it. The caller's
    // own pointer, passed by reference, is cleared too, so it can't be used after a true return.
    if (doc->FoundElement == element) doc->FoundElement = nullptr;
    element = nullptr;
    Menus();
    return true;
}

void tmapedit::PlaceBoundarySign(int32_t type, tline* line, int32_t s, float fx, float fy, float px, float py) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    Menus();
    w_.DrawXor(line);
    Cross(fx, fy, Nom().RedColor);
    // The sign turns along the direction from vertex s, the point b, to the foot a. When both
    // coincide, the direction has to be taken from another vertex.
    const tsinglepoint b = line->Vertex(s);
    tsinglepoint a{fx, fy};
    int factor = 1;
    if (a.x == b.x && a.y == b.y) {
        // Vertices after s are tried first, passing over those equal to b, and factor stays 1
        // because a still lies ahead of b.
        for (int32_t n = s + 1; n <= line->Last; ++n) {
            a = line->Vertex(n);
            if (a.x != b.x || a.y != b.y) break;
        }
        if (a.x == b.x && a.y == b.y) {
            // Nothing different ahead, so the search goes backwards. There a lies behind b, which
            // turns the sign of the side test, and factor -1 turns it back. If all vertices
            // coincide, factor is 0 and the side has no effect.
            factor = 0;
            for (int32_t n = s - 1; n >= line->First; --n) {
                a = line->Vertex(n);
                factor = -1;
                if (a.x != b.x || a.y != b.y) break;
            }
            if (a.x == b.x && a.y == b.y) factor = 0;
        }
    }
    double angle = VectorAngle(double(a.x) - b.x, double(a.y) - b.y);
    if (type != 139 && type != 140 && type != 146 && type != 151) {
        // The sign of c tells on which side of b-a the clicked point lies. With b (0,0), a (10,0)
        // and a click at (5,3), c is 15 + 15 = 30 and the angle stays; a click at (5,-3) gives -30
        // and the sign is turned by half a circle. The four types excluded above keep the angle
        // whichever side is clicked.
        const double c = (double(b.x) - px) * (double(a.y) - py) - (double(a.x) - px) * (double(b.y) - py);
        if (c * factor < 0) angle += std::numbers::pi;
    }
    w_.DrawXor(line);
    auto* sign = new tuz(uint16_t(type));
    sign->X = fx;
    sign->Y = fy;
    sign->Angle = float(angle);
    sign->CalcBounds();
    // The document may refuse the sign. It then still belongs to this method, which destroys it
    // and leaves neither an undo record nor a changed mark.
    if (!doc->InsertUz(sign, type)) {
        delete sign;
        return;
    }
    doc->Undo->Add(new tundouzadd(doc, sign));
    doc->Saved = 0;
    w_.DrawElem(sign);
}

bool tmapedit::InputRect(std::string_view prompt, tsinglerect& rect) {
    // Returns true with the rectangle filled in, or false with rect untouched when either corner
    // is cancelled. An empty prompt falls back to the general one.
    Prompt(prompt.empty() ? std::string_view("Задайте прозорец") : prompt);
    w_.cancelled_ = false;
    float x1 = w_.curX_, y1 = w_.curY_;
    if (!w_.GetPoint(x1, y1, 5)) {
        Prompt("");
        return false;
    }
    while (true) {
        // Each attempt at the second corner starts again from the first one, which also remains
        // the anchor in startX_ and startY_.
        float x2 = x1, y2 = y1;
        w_.startX_ = x1;
        w_.startY_ = y1;
        if (!w_.GetPoint(x2, y2, 2)) {
            Prompt("");
            return false;
        }
        // The corners must differ in both directions: (10,5) and (10,20) enclose nothing, and the
        // second corner is asked for again. Accepted corners are put in order, so clicks at
        // (10,20) and (4,7) give 4, 7, 10, 20.
        if (x2 != x1 && y2 != y1) {
            rect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
            Prompt("");
            return true;
        }
    }
}

void tmapedit::DeleteInRect(bool inside) {
    tafile* doc = Doc();
    if (!doc) return;
    tsinglerect rect{};
    if (!InputRect(std::string("Въведете прозорец за изтриване ") + (inside ? "вътре в него" : "извън него"), rect))
        return;
    // The count takes the same rectangle and the same flag as the clipping below, so the question
    // describes what is about to go. The default answer is No.
    if (!Yes(BulkDeleteQuestion(std::string("Сигурни ли сте, че желаете да изтриете данните ") +
                                    (inside ? "в прозореца?" : "извън прозореца?"),
                                doc->CountClipToRect(rect, inside)),
             mbNo))
        return;
    doc->ClipToRect(rect, inside, nullptr);
    // The current contour, the found element and the highlighted contour may be among the deleted
    // ones, so the pointers are dropped before the redraw can follow them.
    doc->CurPod = nullptr;
    doc->FoundElement = nullptr;
    w_.highContour_ = nullptr;
    doc->Saved = 0;
    w_.Redraw();
    Menus();
}

void tmapedit::DeleteByContour(bool inside) {
    tafile* doc = Doc();
    if (!doc) return;
    std::string number;
    // The dialog works with the window and leaves the chosen contour in the document's CurPod. The
    // document is fetched again after it, for the active one may have changed or gone meanwhile.
    if (!MapDialogs().ChoosePod(w_, false, number)) return;
    doc = Doc();
    if (!doc || !doc->CurPod) return;
    if (!Yes(BulkDeleteQuestion(std::string("Сигурни ли сте, че желаете да изтриете данните ") +
                                    (inside ? "в" : "извън") + " контура?",
                                CountDeleteByContour(*doc, *doc->CurPod, inside)),
             mbNo))
        return;
    Status deleted;
    try {
        // The progress object lives inside the try block, so it is gone before any redraw below,
        // whether the deletion ends normally or throws.
        const std::unique_ptr<tfeedback> progress =
            w_.host_.ShowProgress(W(std::string("Изтриване ") + (inside ? "в" : "извън") + " контур"));
        // The qualifier is needed: without it the name would find this method and not the free
        // function that does the work.
        deleted = qm::DeleteByContour(*doc, *doc->CurPod, inside, progress.get());
    } catch (...) {
        // An exception may come after part of the elements has been deleted, so the window is
        // brought in line with the document before the exception goes on.
        w_.Redraw();
        throw;
    }
    // Elements that were found or highlighted may be gone.
    doc->FoundElement = nullptr;
    w_.ForgetHighlight();
    w_.highOtdel_ = nullptr;
    doc->Saved = 0;
    w_.Redraw();
    Menus();
    // A stopped deletion says how far it came: what it deleted cannot be undone.
    if (!deleted.ok()) MessageBoxBg(deleted.message(), mtWarning, mbOK, 0);
}

void tmapedit::DeleteSelected() {
    tafile* doc = Doc();
    if (!doc) return;
    if (!Yes("Сигурни ли сте, че желаете да изтриете избраните елементи?", mbNo)) return;
    w_.host_.SetCursorShape(3);
    try {
        // Both ways out restore the cursor and redraw, as the deletion may have got part of the
        // way before throwing.
        doc->DeleteSelected();
    } catch (...) {
        w_.host_.SetCursorShape(0);
        w_.Redraw();
        throw;
    }
    doc->Saved = 0;
    w_.host_.SetCursorShape(0);
    w_.Redraw();
    Menus();
}

void tmapedit::SelectInRect() {
    tafile* doc = Doc();
    if (!doc) return;
    tsinglerect rect{};
    if (!InputRect("Въведете прозорец за избор", rect)) return;
    // The chosen rectangle is outlined so that it can be seen while the dialog asks how to select.
    // Drawing needs a device and must not interfere with a painting under way.
    if (w_.canvas_->Device && !w_.painting_) {
        w_.canvas_->SetPenColor(255);
        w_.canvas_->RectOutline(rect);
        w_.host_.Refresh();
    }
    int method = 0;
    bool add = true;
    if (!MapDialogs().ChooseSelection(method, add)) return;
    // The dialog answers whether to add to the selection, while the function is passed the
    // opposite, hence the negation. The qualifier again picks the free function over this method.
    qm::SelectInRect(*doc, rect, method, !add);
    w_.Redraw();
    Menus();
}

void tmapedit::EditTypes(int kind) {
    tafile* doc = Doc();
    if (!doc) return;
    // The number is cast to ttypekind unchecked, so callers must pass a valid kind. When the
    // dialog reports a change, the cached drawing no longer fits the types and is dropped.
    if (MapDialogs().EditTypes(w_, *doc, ttypekind(kind))) {
        doc->Saved = 0;
        w_.DropCache();
    }
    Menus();
}

void tmapedit::ApplyMaxUndo() {
    tafile* doc = Doc();
    // The depth is set when it differs from the setting, so the method can be called repeatedly at
    // no cost.
    if (doc && doc->Undo && doc->Undo->Depth() != Nom().MaxUndo) doc->Undo->SetDepth(Nom().MaxUndo);
}

// --- Element dialogs ----------------------------------------------------------------------

namespace {

// The copies the element dialogs edit: every field of the element, so that the dialog shows
// the element and an unchanged OK gives it back as it was. The base Assign copies only the
// base part of these kinds.
void CopyForDialog(ttext& copy, const ttext& text) {
    copy.Assign(text);
    copy.X = text.X;
    copy.Y = text.Y;
    copy.Style = text.Style;
    copy.Angle = text.Angle;
    copy.Spacing = text.Spacing;
    copy.Levels = text.Levels;
    copy.Layer = text.Layer;
    copy.Text = text.Text;
    // The style is copied by value between two existing objects, so copy and element never share
    // one. If either has none, the copy keeps what it has.
    if (copy.OwnStyle && text.OwnStyle) *copy.OwnStyle = *text.OwnStyle;
}

void CopyForDialog(tuz& copy, const tuz& sign) {
    // The type isn't copied by these functions: the dialogs construct the copy with the element's
    // type and pass the choice of type through the edit state instead.
    copy.Assign(sign);
    copy.X = sign.X;
    copy.Y = sign.Y;
    copy.Angle = sign.Angle;
    copy.Scale = sign.Scale;
    copy.Levels = sign.Levels;
    copy.Layer = sign.Layer;
}

void CopyForDialog(tdrob& copy, const tdrob& fraction) {
    copy.Assign(fraction);
    copy.X = fraction.X;
    copy.Y = fraction.Y;
    copy.Numerator = fraction.Numerator;
    copy.Denominator = fraction.Denominator;
}

} // namespace

void tmapedit::EditText(ttext* text) {
    tafile* doc = Doc();
    if (!doc || !text) return;
    Menus();
    ttext copy(text->Type);
    CopyForDialog(copy, *text);
    w_.DrawXor(text);
    // The type travels through CurTextType: it is set to the text's own type here and compared
    // with it after the dialog, which may have chosen another.
    EditState().CurTextType = text->Type;
    const bool ok = MapDialogs().EditText(copy, doc->Origin.X, doc->Origin.Y, true) && !copy.Text.empty();
    // Inverting a second time removes the highlight, and it has to happen before any field
    // changes, since it must cover exactly the same pixels.
    w_.DrawXor(text);
    // An OK that changes nothing leaves no undo step. Texts of type 0 count as changed every time,
    // because their own style isn't among the fields compared here.
    if (ok && (copy.Text != text->Text || copy.Spacing != text->Spacing || copy.X != text->X || copy.Y != text->Y ||
               copy.Angle != text->Angle || copy.Style != text->Style || EditState().CurTextType != text->Type ||
               text->Type == 0)) {
        // The record is made while the text still has its old values, and the erasing follows
        // before they change.
        doc->Undo->Add(new tundotextedit(doc, text));
        Erase(text);
        if (EditState().CurTextType != text->Type) {
            doc->UnlinkText(text);
            doc->InsertText(text, uint8_t(EditState().CurTextType));
        }
        text->Text = copy.Text;
        text->Spacing = copy.Spacing;
        text->X = copy.X;
        text->Y = copy.Y;
        text->Angle = copy.Angle;
        text->Style = copy.Style;
        if (text->Type == 0 && copy.OwnStyle && text->OwnStyle) *text->OwnStyle = *copy.OwnStyle;
        // The bounds depend on the text, style, position and angle, so they are computed when all
        // of these are in place.
        text->CalcBounds();
        doc->Saved = 0;
    }
    w_.DrawElem(text);
    w_.drag_ = false;
    Menus();
}

void tmapedit::EditUz(tuz* sign) {
    tafile* doc = Doc();
    if (!doc || !sign) return;
    Menus();
    tuz copy(sign->Type);
    CopyForDialog(copy, *sign);
    w_.DrawXor(sign);
    EditState().CurUzType = sign->Type;
    const bool ok = MapDialogs().EditUz(copy, doc->Origin.X, doc->Origin.Y);
    w_.DrawXor(sign);
    // Scale, levels and layer are in the copy for the dialog to see, but neither compared nor
    // written back: position, angle and type are what this edit can change.
    if (ok &&
        (copy.X != sign->X || copy.Y != sign->Y || copy.Angle != sign->Angle || EditState().CurUzType != sign->Type)) {
        doc->Undo->Add(new tundouzedit(doc, sign));
        Erase(sign);
        if (EditState().CurUzType != sign->Type) {
            doc->UnlinkUz(sign);
            sign->X = copy.X;
            sign->Y = copy.Y;
            // If the document refuses the new type, the sign goes back in under its own one;
            // otherwise it would be left out of the document.
            if (!doc->InsertUz(sign, EditState().CurUzType)) doc->InsertUz(sign, sign->Type);
        } else {
            // Even without a change of type the sign is taken out before it is moved and put in
            // again after, so its place in the document follows the new coordinates.
            doc->UnlinkUz(sign);
            sign->X = copy.X;
            sign->Y = copy.Y;
            doc->InsertUz(sign, sign->Type);
        }
        sign->Angle = copy.Angle;
        sign->CalcBounds();
        doc->Saved = 0;
    }
    w_.DrawElem(sign);
    w_.drag_ = false;
    Menus();
}

void tmapedit::EditLine(tline* line) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    Menus();
    tline copy(line->Registry, line->Type);
    copy.Assign(*line);
    w_.DrawXor(line);
    // The type is passed through the current line type, which new lines also use, so opening this
    // dialog changes the type the next line is drawn with.
    Nom().CurLineType = line->Type;
    const bool ok = MapDialogs().EditLine(copy, false, doc->FoundCadFile != nullptr);
    w_.DrawXor(line);
    if (ok) {
        // Every confirmed dialog counts as a change; length and number are never touched.
        doc->Undo->Add(new tundolineedit(doc, line));
        Erase(line);
        if (Nom().CurLineType != line->Type) {
            doc->UnlinkLine(line);
            doc->InsertLine(line, uint8_t(Nom().CurLineType));
        }
        // The three fields the dialog can change are taken over one by one; the geometry of the
        // copy is never written back.
        line->Value = copy.Value;
        line->Visible = copy.Visible;
        line->DoubleRoad = copy.DoubleRoad;
        line->CalcBounds();
        doc->Saved = 0;
    }
    w_.DrawElem(line);
    w_.drag_ = false;
    Menus();
}

bool tmapedit::EditDrob(tdrob* fraction) {
    tafile* doc = Doc();
    if (!doc || !fraction) return false;
    Menus();
    tdrob copy(fraction->Type);
    CopyForDialog(copy, *fraction);
    w_.DrawXor(fraction);
    EditState().CurDrobType = fraction->Type;
    // A fraction needs both parts: leaving the numerator or the denominator empty counts as a
    // cancelled dialog.
    const bool ok = MapDialogs().EditDrob(copy, doc->Origin.X, doc->Origin.Y, true) && !copy.Numerator.empty() &&
                    !copy.Denominator.empty();
    w_.DrawXor(fraction);
    bool changed = false;
    if (ok && (copy.Numerator != fraction->Numerator || copy.Denominator != fraction->Denominator ||
               EditState().CurDrobType != fraction->Type || copy.X != fraction->X || copy.Y != fraction->Y)) {
        doc->Undo->Add(new tundodrobedit(doc, fraction));
        Erase(fraction);
        // Unlike with texts, every change takes the fraction out and puts it in again, for the
        // position may have changed as well as the type. A refused new type falls back to the old
        // one, so the fraction stays in the document.
        doc->UnlinkDrob(fraction);
        fraction->Numerator = copy.Numerator;
        fraction->Denominator = copy.Denominator;
        fraction->X = copy.X;
        fraction->Y = copy.Y;
        if (!doc->InsertDrob(fraction, EditState().CurDrobType)) doc->InsertDrob(fraction, fraction->Type);
        fraction->CalcBounds();
        doc->Saved = 0;
        changed = true;
    }
    w_.DrawElem(fraction);
    w_.drag_ = false;
    Menus();
    // True means the fraction was really altered; a cancelled dialog and an OK without changes
    // both give false.
    return changed;
}

void tmapedit::EditPoint(tline* line, int32_t segment) {
    tafile* doc = Doc();
    if (!doc || !line) return;
    w_.rubber_ = 0;
    // Despite its name, segment is used as a point's number in the document's registry. Its old
    // position is read before the dialog, which moves the point itself. For a number outside the
    // registry there is no old position, and no undo step is made.
    const bool stored = segment >= 0 && segment < doc->Points->Count();
    const tsinglepoint old = stored ? doc->Points->GetPoint(segment) : tsinglepoint{};
    if (!MapDialogs().EditPoint(*doc, segment)) return;
    // The dialog moved the point: one undo step, as a vertex moved by the pointer.
    if (stored) {
        const tsinglepoint now = doc->Points->GetPoint(segment);
        // An undo step is made when the coordinates really differ, and it takes the old ones,
        // since the registry already holds the new.
        if (now.x != old.x || now.y != old.y) {
            doc->Undo->Add(new tundovertex(doc, line, segment, old.x, old.y));
            line->CalcBounds();
            Menus();
        }
    }
    w_.Redraw();
}

} // namespace qm
