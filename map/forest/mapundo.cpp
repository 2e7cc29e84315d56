/*
 * Carries out the undo and redo of map edits, element by element. An edit record holds the other
 * version of the element's values and exchanges it with the present one, so running it a second
 * time brings the first state back. Records of added or deleted elements link the element into the
 * document or take it out, and InDoc tells which side owns it. Around a change the element is
 * first painted over and afterwards drawn again, so Erase has to run while the old state still
 * stands.
 */
#include "map/forest/mapundo.h"

#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/mdichild.h"
#include "map/nomenclature/nomenclature.h"

#include <optional>
#include <utility>

namespace qm {

namespace {

// The colour of the element's type; none for the kinds drawn by their own Draw.
std::optional<uint32_t> TypeColour(const tmapobject* element) {
    if (const auto* sign = dynamic_cast<const tuz*>(element)) {
        const tuztype* type = sign->TypeEntry();
        // A sign without a type entry gets colour 0, since an empty result would send it to its
        // own Draw.
        return type ? type->Color : 0;
    }
    if (const auto* text = dynamic_cast<const ttext*>(element)) return text->TypeEntry().Color;
    if (const auto* line = dynamic_cast<const tline*>(element)) return Nom().LineTypes[line->Type].Color;
    if (const auto* fraction = dynamic_cast<const tdrob*>(element)) return fraction->TypeEntry().Color;
    return std::nullopt;
}

// Runs paint on the owner window's canvas and again on its back buffer.
template <class F> void OnWindow(const tafile* doc, F&& paint) {
    // A document without a window is changed without painting.
    if (!doc->Owner) return;
    tmapwindow& window = *doc->Owner;
    trealcanvas& canvas = window.WorldCanvas();
    paint(canvas);
    // The back buffer gets the same strokes, so that it agrees with the screen. The canvas belongs
    // to the window, hence its own device is put back afterwards.
    if (tcanvasdevice* buffer = window.BackBuffer()) {
        tcanvasdevice* screen = canvas.Device;
        canvas.SetDevice(buffer);
        paint(canvas);
        canvas.SetDevice(screen);
    }
}

} // namespace

tundoitem::tundoitem(tafile* doc, tmapobject* element) : Element(element), Doc(doc) {}

tundoitem::~tundoitem() {
    // Outside the document the element belongs to this record and goes with it; inside, the
    // document owns it.
    if (!InDoc) delete Element;
}

void tundoitem::Erase() {
    if (!Doc->Owner) return;
    // Paints over the element in the window's form colour at its present place, which is why
    // callers erase before they move or alter it.
    const uint32_t colour = Doc->Owner->FormColor();
    OnWindow(Doc, [&](trealcanvas& canvas) {
        bool never = false;
        Element->DrawColor(never, canvas, colour);
    });
}

void tundoitem::DrawTyped() {
    // Kinds without a type colour fall back to their own Draw.
    const std::optional<uint32_t> colour = TypeColour(Element);
    if (!colour) {
        DrawOwn();
        return;
    }
    OnWindow(Doc, [&](trealcanvas& canvas) {
        bool never = false;
        Element->DrawColor(never, canvas, *colour);
    });
}

void tundoitem::DrawOwn() {
    OnWindow(Doc, [&](trealcanvas& canvas) {
        bool never = false;
        Element->Draw(never, canvas);
    });
}

void tundoitem::TakeOut() {
    InDoc = 0;
    Doc->ForgetElement(Element);
}

void tundoitem::LinkBack(bool ownDraw) {
    // The document can refuse the element; InDoc is then 0, the record stays its owner and nothing
    // is drawn.
    InDoc = Doc->InsertElement(Element);
    if (!InDoc) return;
    if (ownDraw)
        DrawOwn();
    else
        DrawTyped();
}

void tundoitem::Unlink() {
    // The element outlives its removal from the document, so it can still be painted over; the
    // record takes ownership as the last step.
    Doc->RemoveElement(Element);
    Erase();
    TakeOut();
}

namespace {

// Sets the element's position to (x, y) and leaves its old position there.
template <class T, class P> void SwapPosition(T& element, P& x, P& y) {
    // P is the type of the record's fields: the old position is kept in that type, while the new
    // one passes through SetPos as float.
    const P oldX = element.X, oldY = element.Y;
    element.SetPos(static_cast<float>(x), static_cast<float>(y));
    x = oldX;
    y = oldY;
}

// Moves a linked element to the chain of the record's type when that chain takes it; the
// record then keeps the element's old type. A chain that refuses it, or an element the
// document does not hold, leaves the element where it is, and the record forgets the other
// type (it equals the element's afterwards).
template <class T, class Accepts, class Unlink, class Insert>
void Retype(tafile& doc, T& element, int32_t& keptType, Accepts accepts, Unlink unlink, Insert insert) {
    const int32_t current = element.Type;
    // With equal types the chain is not touched, so the element keeps its place in it.
    if (keptType == current) return;
    if (!doc.Holds(&element) || !accepts(keptType)) {
        keptType = current;
        return;
    }
    // With the element at type 3 and the record at 5, the element moves to chain 5 and the record
    // keeps 3, so the next run moves it back.
    unlink();
    insert(keptType);
    keptType = current;
}

} // namespace

// --- Signs ---

tundouzadd::tundouzadd(tafile* doc, tuz* sign) : tundoitem(doc, sign) {}

void tundouzadd::Redo() {
    LinkBack(false);
}

void tundouzadd::Undo() {
    Unlink();
}

tundouzdel::tundouzdel(tafile* doc, tuz* sign) : tundoitem(doc, sign) {
    // The record takes over a sign that has left the document, so it owns the sign from the start.
    InDoc = 0;
}

void tundouzdel::Redo() {
    Unlink();
}

void tundouzdel::Undo() {
    // A sign brought back is drawn by its own Draw, whereas a redone add uses the plain type
    // colour.
    LinkBack(true);
}

tundouzmove::tundouzmove(tafile* doc, tuz* sign, double x, double y) : tundoitem(doc, sign), X(x), Y(y) {}

void tundouzmove::Redo() {
    auto* sign = static_cast<tuz*>(Element);
    Erase();
    SwapPosition(*sign, X, Y);
    DrawTyped();
}

tundouzangle::tundouzangle(tafile* doc, tuz* sign, float angle) : tundoitem(doc, sign), Angle(angle) {}

void tundouzangle::Redo() {
    auto* sign = static_cast<tuz*>(Element);
    Erase();
    // After the swap the record holds the former angle, ready for the opposite direction.
    std::swap(sign->Angle, Angle);
    DrawTyped();
}

// Copies the sign's present values, so the record has to be made before the edit is applied.
tundouzedit::tundouzedit(tafile* doc, tuz* sign)
    : tundoitem(doc, sign), X(sign->X), Y(sign->Y), Angle(sign->Angle), Type(sign->Type) {}

void tundouzedit::Redo() {
    auto* sign = static_cast<tuz*>(Element);
    Erase();
    // Position and rotation first, so that the duplicate test of the restored type's chain
    // sees where the sign will stand.
    SwapPosition(*sign, X, Y);
    std::swap(sign->Angle, Angle);
    Retype(
        *Doc, *sign, Type, [&](int32_t type) { return Doc->UzAccepted(*sign, type); }, [&] { Doc->UnlinkUz(sign); },
        [&](int32_t type) { Doc->InsertUz(sign, type); });
    // Done after the swaps and the retype, so the bounds are worked out from the final position,
    // angle and type.
    sign->CalcBounds();
    DrawTyped();
}

// --- Texts ---

tundotextadd::tundotextadd(tafile* doc, ttext* text) : tundoitem(doc, text) {}

void tundotextadd::Redo() {
    LinkBack(false);
}

void tundotextadd::Undo() {
    Unlink();
}

tundotextmove::tundotextmove(tafile* doc, ttext* text, float x, float y) : tundoitem(doc, text), X(x), Y(y) {}

void tundotextmove::Redo() {
    auto* text = static_cast<ttext*>(Element);
    Erase();
    SwapPosition(*text, X, Y);
    text->CalcBounds();
    DrawTyped();
}

tundotextangle::tundotextangle(tafile* doc, ttext* text, float angle) : tundoitem(doc, text), Angle(angle) {}

void tundotextangle::Redo() {
    auto* text = static_cast<ttext*>(Element);
    Erase();
    std::swap(text->Angle, Angle);
    DrawTyped();
}

tundotextedit::tundotextedit(tafile* doc, ttext* text)
    : tundoitem(doc, text), Type(text->Type), Text(text->Text), Spacing(text->Spacing), StyleRec(text->StyleRec),
      X(text->X), Y(text->Y), Angle(text->Angle), Style(text->Style) {}

void tundotextedit::Redo() {
    auto* text = static_cast<ttext*>(Element);
    Erase();
    // The style record is swapped before the retype: inserting under a type other than 0
    // points the text at that type's record, and a type-0 text gets its own record back
    // from the swap.
    std::swap(text->Text, Text);
    std::swap(text->Spacing, Spacing);
    std::swap(text->StyleRec, StyleRec);
    SwapPosition(*text, X, Y);
    std::swap(text->Angle, Angle);
    std::swap(text->Style, Style);
    // A text is accepted under any type in range, without a duplicate test. The range is checked
    // before the type is narrowed to uint8_t.
    Retype(
        *Doc, *text, Type, [](int32_t type) { return type >= 0 && type < TextTypeCount; },
        [&] { Doc->UnlinkText(text); }, [&](int32_t type) { Doc->InsertText(text, static_cast<uint8_t>(type)); });
    // The bounds follow the new text, spacing, style and place, so they are worked out once these
    // are set.
    text->CalcBounds();
    DrawTyped();
}

// --- Lines ---

tundolineadd::tundolineadd(tafile* doc, tline* line) : tundoitem(doc, line) {}

void tundolineadd::Redo() {
    LinkBack(false);
}

void tundolineadd::Undo() {
    Unlink();
}

tundolinerange::tundolinerange(tafile* doc, tline* line, int32_t first, int32_t last)
    : tundoitem(doc, line), First(first), Last(last) {}

void tundolinerange::Redo() {
    auto* line = static_cast<tline*>(Element);
    Erase();
    // Only the line's end values change hands; the points themselves are left alone, so the former
    // ends can be put back by the same swap.
    std::swap(line->First, First);
    std::swap(line->Last, Last);
    line->CalcBounds();
    DrawTyped();
}

// Besides the ends it keeps PatternStart, which tundolinerange leaves alone. It has to be made
// while the line still has its old values.
tundolinepoints::tundolinepoints(tafile* doc, tline* line)
    : tundoitem(doc, line), First(line->First), Last(line->Last), PatternStart(line->PatternStart) {}

void tundolinepoints::Redo() {
    auto* line = static_cast<tline*>(Element);
    Erase();
    std::swap(line->First, First);
    std::swap(line->Last, Last);
    std::swap(line->PatternStart, PatternStart);
    line->CalcBounds();
    DrawTyped();
}

void tundolinereverse::Redo() {
    tundolinepoints::Redo();
    // Contours keep a direction for each line they use, so a reversal has to be matched in them; a
    // second run turns both back.
    FlipInContours(*static_cast<tline*>(Element));
}

tundolineedit::tundolineedit(tafile* doc, tline* line)
    : tundoitem(doc, line), Type(line->Type), Value(line->Value), Visible(line->Visible), DoubleRoad(line->DoubleRoad) {
}

void tundolineedit::Redo() {
    auto* line = static_cast<tline*>(Element);
    Erase();
    std::swap(line->Value, Value);
    std::swap(line->Visible, Visible);
    std::swap(line->DoubleRoad, DoubleRoad);
    // The range is tested before the cast, and a kept type outside it leaves the line in its
    // present chain.
    Retype(
        *Doc, *line, Type, [](int32_t type) { return type >= 0 && type < LineTypeCount; },
        [&] { Doc->UnlinkLine(line); }, [&](int32_t type) { Doc->InsertLine(line, static_cast<uint8_t>(type)); });
    line->CalcBounds();
    DrawTyped();
}

tundovertex::tundovertex(tafile* doc, tline* line, int32_t point, float x, float y)
    : tundoitem(doc, line), Point(point), X(x), Y(y) {
    // The move just made merged a record on this point's way to its own point.
    const int32_t merged = doc->Points->LastMerged();
    for (int32_t n = point; merged >= 0 && n >= 0; n = doc->Points->Rec(n).link)
        if (n == merged) Merged = merged;
}

void tundovertex::Redo() {
    auto* line = static_cast<tline*>(Element);
    float oldX, oldY;
    // Read before the next call changes it, as this position becomes the record's target for the
    // opposite direction.
    Doc->Points->GetPoint(Point, oldX, oldY);
    Erase();
    // A kept merge is taken apart again; otherwise the point is moved, which may merge it anew.
    // Either result replaces Merged, so the next run knows which of the two calls it needs.
    Merged = Merged >= 0 ? Doc->Points->UnmergePoint(Merged, X, Y) : Doc->Points->MovePoint(Point, X, Y);
    X = oldX;
    Y = oldY;
    line->CalcBounds();
    DrawTyped();
}

// --- Fraction labels ---

tundodrobadd::tundodrobadd(tafile* doc, tdrob* fraction) : tundoitem(doc, fraction) {}

void tundodrobadd::Redo() {
    LinkBack(false);
}

void tundodrobadd::Undo() {
    Unlink();
}

tundodrobmove::tundodrobmove(tafile* doc, tdrob* fraction, float x, float y) : tundoitem(doc, fraction), X(x), Y(y) {}

void tundodrobmove::Redo() {
    auto* fraction = static_cast<tdrob*>(Element);
    Erase();
    SwapPosition(*fraction, X, Y);
    fraction->CalcBounds();
    DrawTyped();
}

tundodrobedit::tundodrobedit(tafile* doc, tdrob* fraction)
    : tundoitem(doc, fraction), Type(fraction->Type), Numerator(fraction->Numerator),
      Denominator(fraction->Denominator), X(fraction->X), Y(fraction->Y) {}

void tundodrobedit::Redo() {
    auto* fraction = static_cast<tdrob*>(Element);
    Erase();
    std::swap(fraction->Numerator, Numerator);
    std::swap(fraction->Denominator, Denominator);
    // Texts and position are exchanged before the retype, so DrobAccepted judges the fraction as
    // it will stand.
    SwapPosition(*fraction, X, Y);
    Retype(
        *Doc, *fraction, Type, [&](int32_t type) { return Doc->DrobAccepted(*fraction, type); },
        [&] { Doc->UnlinkDrob(fraction); }, [&](int32_t type) { Doc->InsertDrob(fraction, type); });
    fraction->CalcBounds();
    DrawTyped();
}

// --- Any kind ---

tundodelete::tundodelete(tafile* doc, tmapobject* element) : tundoitem(doc, element) {
    // The record owns the deleted element until an undo gives it back to the document.
    InDoc = 0;
}

void tundodelete::Redo() {
    Unlink();
}

void tundodelete::Undo() {
    LinkBack(true);
}

tundocontouradd::tundocontouradd(tafile* doc, tcontour* contour) : tundoitem(doc, contour) {}

void tundocontouradd::Redo() {
    LinkBack(true);
}

void tundocontouradd::Undo() {
    Unlink();
}

tundocutlink::tundocutlink(tafile* doc, tcontour* contour) : tundoitem(doc, contour) {
    // A copy of its own, so later changes to the contour's link do not reach the record; a contour
    // without a link is kept as null.
    if (contour->CutLink) Link = std::make_unique<tpodlink>(*contour->CutLink);
}

// Defined here because destroying the unique_ptr needs the complete tpodlink type.
tundocutlink::~tundocutlink() = default;

void tundocutlink::Redo() {
    // Either side may be null, so the swap also removes a link or brings one back.
    std::swap(static_cast<tcontour*>(Element)->CutLink, Link);
}

void tundopodrebuild::Undo() {
    // The whole group runs first and Settle once after it, so the rebuild sees the final contours
    // and not those between two records.
    tundogroup::Undo();
    Settle();
}

void tundopodrebuild::Redo() {
    tundogroup::Redo();
    Settle();
}

void tundopodrebuild::Settle() {
    // The inner sub-compartments are rebuilt before the areas are calculated, so the calculation
    // works with the new nesting.
    doc_->RebuildInnerPods();
    doc_->CalcAreas(false);
    if (doc_->Owner) doc_->Owner->Redraw();
}

tundoobjmove::tundoobjmove(tafile* doc, tmapobject* element, float x, float y) : tundoitem(doc, element), X(x), Y(y) {}

void tundoobjmove::Redo() {
    Erase();
    // Preset with the record's own values: if GetPos leaves them alone, the record is not filled
    // with undefined numbers.
    float oldX = X, oldY = Y;
    Element->GetPos(oldX, oldY);
    Element->SetPos(X, Y);
    X = oldX;
    Y = oldY;
    DrawOwn();
}

tundoobjangle::tundoobjangle(tafile* doc, tmapobject* element, float angle) : tundoitem(doc, element), Angle(angle) {}

void tundoobjangle::Redo() {
    Erase();
    // Preset like the position in tundoobjmove, for an element whose GetAngle sets nothing.
    float old = Angle;
    Element->GetAngle(old);
    Element->SetAngle(Angle);
    Angle = old;
    DrawOwn();
}

} // namespace qm
