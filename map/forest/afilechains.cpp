// The element chains of a forest map document: linking and unlinking by kind and type,
// the generic insert and remove of the undo records, and the selection.
#include "map/forest/afile.h"

#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/mdichild.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Takes element out of the singly linked chain at head; false when it is not there.
template <class T> bool UnlinkFromChain(T*& head, T* element) {
    // link holds the address of the pointer that leads to the current element: first head itself,
    // then each Next. Taking out the first element therefore needs no separate case. With head ->
    // A -> B, removing A writes B into head, and removing B writes null into A's Next.
    for (T** link = &head; *link; link = &(*link)->Next) {
        if (*link != element) continue;
        *link = element->Next;
        // Without this, a walk started from the removed element would run on into the chain it has
        // left.
        element->Next = nullptr;
        return true;
    }
    return false;
}

// Compares addresses only, so an equal copy of an element does not count as being in the chain.
template <class T> bool InChain(const T* head, const T* element) {
    for (const T* e = head; e; e = e->Next)
        if (e == element) return true;
    return false;
}

// Whether another element of the chain stands within tolerance of element in x and in y
// and is the same as it by same (the element itself does not count).
template <class T, class Same> bool DuplicateIn(const T* head, const T& element, float tolerance, Same same) {
    // The comparisons are strict and made per axis. With a tolerance of 0.5, a neighbour 0.4 away
    // in both x and y counts, while one exactly 0.5 away in either axis does not.
    for (const T* e = head; e; e = e->Next)
        if (e != &element && std::fabs(e->X - element.X) < tolerance && std::fabs(e->Y - element.Y) < tolerance &&
            same(*e))
            return true;
    return false;
}

// Links element at the head of the chain.
template <class T> void LinkAtHead(T*& head, T* element) {
    // The element's old Next is overwritten, so it must not be linked elsewhere at this moment:
    // that chain would lose everything behind it. The newest element is the first one later walks
    // meet.
    element->Next = head;
    head = element;
}

} // namespace

// --- Lines ---

bool tafile::InsertLine(tline* line, uint8_t type) {
    // The line must carry the type of the chain it goes into, since UnlinkLine and Holds look for
    // it only in the chain its Type names.
    line->Type = type;
    line->Next = LineChains[type].Head;
    LineChains[type].Head = line;
    // Lines go in at the head, so only the first line of an empty chain becomes the tail.
    // Inserting A and then B gives Head B and Tail A.
    if (!LineChains[type].Tail) LineChains[type].Tail = line;
    line->Unlinked = 0;
    // The bounds only grow here. UnlinkLine does not shrink them, so they may stay wider than the
    // lines that remain.
    Bounds.Union(line->Bounds);
    Saved = 0;
    return true;
}

// Does by hand what UnlinkFromChain does, because line chains also keep a Tail and the predecessor
// is needed to correct it. The line's Type must still be the one it was linked under. A null line
// is ignored.
void tafile::UnlinkLine(tline* line) {
    if (!line) return;
    tlinechain& chain = LineChains[line->Type];
    tline* prev = nullptr;
    for (tline* l = chain.Head; l; prev = l, l = l->Next) {
        if (l != line) continue;
        (prev ? prev->Next : chain.Head) = l->Next;
        // With Head B -> A, removing A moves Tail back to B. Removing the only line leaves Tail
        // null, which is what InsertLine tests to set it afresh.
        if (chain.Tail == l) chain.Tail = prev;
        l->Next = nullptr;
        break;
    }
    // Both flags are set whether or not the walk found the line in its chain.
    line->Unlinked = 1;
    Saved = 0;
}

// Counts by walking the chains on each call, as no running total is kept. A caller that needs the
// number repeatedly should hold on to it.
int32_t tafile::LineCount() const {
    int32_t n = 0;
    for (const tlinechain& chain : LineChains)
        for (const tline* line = chain.Head; line; line = line->Next)
            ++n;
    return n;
}

// --- Texts ---

bool tafile::InsertText(ttext* text, uint8_t type) {
    // A refused text is left untouched: neither its Type nor its links have changed yet.
    if (type >= TextTypeCount) return false;
    LinkAtHead(TextChains[type], text);
    text->Type = type;
    // Type 0 keeps whatever style record the text already has. Other types point into the shared
    // nomenclature table, so the text does not own the record and must not free it.
    if (type != 0) text->StyleRec = &Nom().TextTypes[type];
    return true;
}

void tafile::UnlinkText(ttext* text) {
    // InsertText never links a text under such a type, so there is nothing to take out, and the
    // array must not be indexed with it.
    if (text->Type >= TextTypeCount) return;
    UnlinkFromChain(TextChains[text->Type], text);
}

// --- Signs ---

bool tafile::UzAccepted(const tuz& sign, int32_t type) const {
    // The range test comes first so that a bad type never indexes UzChains. The predicate accepts
    // everything, so position alone decides, and only signs of the same type are compared: two
    // signs of different types may share a point.
    return type >= 0 && type < UzTypeCount && !DuplicateIn(UzChains[type], sign, 0.5f, [](const tuz&) { return true; });
}

bool tafile::InsertUz(tuz* sign, int32_t type) {
    if (!UzAccepted(*sign, type)) return false;
    LinkAtHead(UzChains[type], sign);
    // Written only after acceptance, so a refused sign keeps its old Type.
    sign->Type = static_cast<uint16_t>(type);
    return true;
}

void tafile::UnlinkUz(tuz* sign) {
    if (sign->Type >= UzTypeCount) return;
    UnlinkFromChain(UzChains[sign->Type], sign);
}

// --- Fraction labels ---

bool tafile::DrobAccepted(const tdrob& fraction, int32_t type) const {
    // Position alone does not refuse a fraction: the numerator and denominator must match too.
    // Labels 3/7 and 4/7 of one type may stand at the same point, while a second 3/7 there is
    // refused.
    return type >= 0 && type < DrobTypeCount && !DuplicateIn(DrobChains[type], fraction, 0.5f, [&](const tdrob& d) {
               return d.Numerator == fraction.Numerator && d.Denominator == fraction.Denominator;
           });
}

bool tafile::InsertDrob(tdrob* fraction, int32_t type) {
    if (!DrobAccepted(*fraction, type)) return false;
    LinkAtHead(DrobChains[type], fraction);
    fraction->Type = static_cast<uint8_t>(type);
    return true;
}

void tafile::UnlinkDrob(tdrob* fraction) {
    if (fraction->Type >= DrobTypeCount) return;
    UnlinkFromChain(DrobChains[fraction->Type], fraction);
}

// --- Photo points ---

bool tafile::InsertPhoto(tphoto* photo, int32_t kind) {
    if (kind < 0 || kind >= PhotoTypeCount) return false;
    tphotochain& chain = PhotoChains[kind];
    // The tolerance is finer than for signs and fractions: photo points 0.2 apart in x are both
    // kept, where two signs of one type would collide.
    if (DuplicateIn(chain.Head, *photo, 0.1f, [](const tphoto&) { return true; })) return false;
    LinkAtHead(chain.Head, photo);
    photo->Kind = kind;
    // The chain and the tree hold the same points and have to change together. UnlinkPhoto takes
    // the point out of both.
    chain.Tree->Add(photo);
    return true;
}

void tafile::UnlinkPhoto(tphoto* photo) {
    // Kind is signed, so both ends of the range need a test before it can serve as an index.
    if (photo->Kind < 0 || photo->Kind >= PhotoTypeCount) return;
    tphotochain& chain = PhotoChains[photo->Kind];
    UnlinkFromChain(chain.Head, photo);
    chain.Tree->Remove(photo);
}

// All chains are walked to the end without stopping at a match, so if an id occurs twice the last
// one met is returned. photo is left as passed when nothing matches.
bool tafile::FindPhoto(int32_t photoId, tphoto*& photo) {
    bool found = false;
    for (const tphotochain& chain : PhotoChains)
        for (tphoto* p = chain.Head; p; p = p->Next)
            if (p->PhotoId == photoId) {
                photo = p;
                found = true;
            }
    return found;
}

// --- Any kind ---

int32_t tafile::OtdelIndex(const totdel* otdel) const {
    // By address alone: the compartment may be one that was freed, which must not be read.
    const auto items = Otdels->Items();
    const auto at = std::find(items.begin(), items.end(), static_cast<const tbaseobject*>(otdel));
    return at == items.end() ? -1 : int32_t(at - items.begin());
}

// Puts the element back under the type it already carries. The unlink methods leave that type in
// place, so an element taken out by RemoveElement returns to the same chain, though at its head
// and not at its former place. False means the element was refused or is of a kind not handled
// here, and null also gives false.
bool tafile::InsertElement(tmapobject* element) {
    if (auto* sign = dynamic_cast<tuz*>(element)) return InsertUz(sign, sign->Type);
    if (auto* text = dynamic_cast<ttext*>(element)) return InsertText(text, text->Type);
    if (auto* line = dynamic_cast<tline*>(element)) return InsertLine(line, line->Type);
    if (auto* fraction = dynamic_cast<tdrob*>(element)) return InsertDrob(fraction, fraction->Type);
    if (auto* contour = dynamic_cast<tcontour*>(element)) {
        // Only into a compartment the document holds: a contour linked into a compartment
        // outside the document would belong to no one.
        totdel* otdel = contour->Owner;
        if (!otdel || OtdelIndex(otdel) < 0) return false;
        InsertPodInOtdel(otdel, contour);
        ContourRelinkLines(*contour);
        RelinkInnerPods(contour, false);
        return true;
    }
    if (auto* otdel = dynamic_cast<totdel*>(element)) {
        // Nothing is relinked when the compartment is refused, so lines never come to name
        // contours of a compartment the document does not hold.
        if (!AddOtdel(otdel)) return false;
        for (tcontour* c = otdel->Pods; c; c = c->Next)
            ContourRelinkLines(*c);
        RelinkInnerPods(otdel->Pods, true);
        return true;
    }
    return false;
}

// Looks only in the chain that the element's own Type or Kind names. Changing that field on a
// linked element without relinking it would make it appear absent here, and the unlink methods
// would miss it too. A null element gives false.
bool tafile::Holds(const tmapobject* element) const {
    if (const auto* sign = dynamic_cast<const tuz*>(element))
        return sign->Type < UzTypeCount && InChain(UzChains[sign->Type], sign);
    if (const auto* text = dynamic_cast<const ttext*>(element))
        return text->Type < TextTypeCount && InChain(TextChains[text->Type], text);
    if (const auto* line = dynamic_cast<const tline*>(element)) return InChain(LineChains[line->Type].Head, line);
    if (const auto* fraction = dynamic_cast<const tdrob*>(element))
        return fraction->Type < DrobTypeCount && InChain(DrobChains[fraction->Type], fraction);
    if (const auto* photo = dynamic_cast<const tphoto*>(element))
        return photo->Kind >= 0 && photo->Kind < PhotoTypeCount && InChain(PhotoChains[photo->Kind].Head, photo);
    if (const auto* contour = dynamic_cast<const tcontour*>(element)) return OtdelOfPod(contour) != nullptr;
    if (const auto* otdel = dynamic_cast<const totdel*>(element)) return OtdelIndex(otdel) >= 0;
    return false;
}

bool tafile::RemoveElement(tmapobject* element) {
    if (!element) return false;
    // Asked before unlinking, as afterwards the chain no longer has the answer. The contour and
    // compartment branches replace this value with their own result.
    bool removed = Holds(element);
    if (auto* sign = dynamic_cast<tuz*>(element)) {
        UnlinkUz(sign);
    } else if (auto* text = dynamic_cast<ttext*>(element)) {
        UnlinkText(text);
    } else if (auto* line = dynamic_cast<tline*>(element)) {
        UnlinkLine(line);
    } else if (auto* fraction = dynamic_cast<tdrob*>(element)) {
        UnlinkDrob(fraction);
    } else if (auto* contour = dynamic_cast<tcontour*>(element)) {
        removed = UnlinkPod(contour, true);
    } else if (auto* otdel = dynamic_cast<totdel*>(element)) {
        // This very compartment, whatever blanks its number holds.
        // Its contours leave their lines' contour lists: the lines must not name contours
        // that may be freed with the compartment.
        const int32_t index = OtdelIndex(otdel);
        removed = index >= 0;
        if (removed) {
            // Only the document's entry goes. The compartment is still read below, and its
            // contours stay chained under Pods, so the whole of it can later be handed back to
            // InsertElement.
            Otdels->AtDelete(index);
            for (tcontour* c = otdel->Pods; c; c = c->Next) {
                for (tlineref* ref = c->Lines; ref; ref = ref->Next)
                    ref->Line->RemoveContour(c);
                DropInnerRefs(c);
            }
        }
    } else {
        return false; // photo points and other kinds are not removed this way
    }
    // An element that was not held keeps its references, since nothing has changed for it.
    if (removed) ForgetElement(element);
    return removed;
}

// Must be called while the element is still alive: the cast below reads it, and for a compartment
// its contours are walked. The lambda takes each field by reference whatever its pointer type, and
// compares both sides as tmapobject so that the addresses are comparable.
void tafile::ForgetElement(const tmapobject* element) {
    auto forget = [element](auto*& field) {
        if (field && static_cast<const tmapobject*>(field) == element) field = nullptr;
    };
    forget(FoundElement);
    forget(FoundLine);
    forget(FoundUz);
    forget(FoundPhoto);
    forget(FoundDrob);
    forget(FoundText);
    forget(CurPod);
    forget(CurOtdel);
    // A compartment takes its contours with it, so references to any of them have to be cleared as
    // well, not just those to the compartment itself.
    if (const auto* otdel = dynamic_cast<const totdel*>(element)) {
        for (const tcontour* c = otdel->Pods; c; c = c->Next) {
            if (CurPod == c) CurPod = nullptr;
            if (FoundElement == c) FoundElement = nullptr;
        }
    }
    // The window highlights, moves and picks elements too: it must let go before they go.
    if (Owner && element) Owner->ForgetElement(element);
}

// --- Selection ---

bool tafile::AnySelected() const {
    for (const tlinechain& chain : LineChains)
        for (const tline* l = chain.Head; l; l = l->Next)
            if (l->Selected) return true;
    for (const tuz* head : UzChains)
        for (const tuz* s = head; s; s = s->Next)
            if (s->Selected) return true;
    for (const ttext* head : TextChains)
        for (const ttext* t = head; t; t = t->Next)
            if (t->Selected) return true;
    for (int32_t i = 0; i < Otdels->Count(); ++i)
        for (const tcontour* c = Otdels->At(i)->Pods; c; c = c->Next)
            if (c->Selected) return true;
    return false;
}

void tafile::SetSelection(bool value) {
    const uint8_t flag = value ? 1 : 0;
    for (tlinechain& chain : LineChains)
        for (tline* l = chain.Head; l; l = l->Next)
            l->Selected = flag;
    for (tuz* head : UzChains)
        for (tuz* s = head; s; s = s->Next)
            s->Selected = flag;
    for (ttext* head : TextChains)
        for (ttext* t = head; t; t = t->Next)
            t->Selected = flag;
    for (int32_t i = 0; i < Otdels->Count(); ++i) {
        Otdels->At(i)->Selected = flag;
        for (tcontour* c = Otdels->At(i)->Pods; c; c = c->Next)
            c->Selected = flag;
    }
}

void tafile::InvertSelection() {
    // Any non-zero flag becomes 0 and zero becomes 1, so flipping twice leaves a flag of 0 or 1 as
    // it was.
    auto flip = [](tmapobject& e) { e.Selected = e.Selected ? 0 : 1; };
    for (tlinechain& chain : LineChains)
        for (tline* l = chain.Head; l; l = l->Next)
            flip(*l);
    for (tuz* head : UzChains)
        for (tuz* s = head; s; s = s->Next)
            flip(*s);
    for (ttext* head : TextChains)
        for (ttext* t = head; t; t = t->Next)
            flip(*t);
    for (tdrob* head : DrobChains)
        for (tdrob* d = head; d; d = d->Next)
            flip(*d);
    for (int32_t i = 0; i < Otdels->Count(); ++i)
        for (tcontour* c = Otdels->At(i)->Pods; c; c = c->Next)
            flip(*c);
}

void tafile::RecalcAll() {
    // The inner-contour lists decide what a selected contour holds: bring them up to date.
    RebuildInnerPods();
    for (int32_t i = 0; i < Otdels->Count(); ++i)
        for (tcontour* c = Otdels->At(i)->Pods; c; c = c->Next)
            if (c->Selected) SelectContents(*c, true);
}

// An unselected contour does nothing. With inside false only the contour's own selection step
// runs; with inside true the document's lines, signs and texts are tested as well. The tests here
// only switch flags on, so calls for several contours add up.
void tafile::SelectContents(tcontour& contour, bool inside) {
    if (!contour.Selected) return;
    contour.SelectContents();
    if (!inside) return;
    for (auto& chain : LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            if (!line->Selected && TouchesContour(*line, contour)) line->Selected = 1;
    // Signs and texts by their position: inside or on the border.
    auto selectInside = [&](auto* head) {
        // ContourLocatePoint gives 1 for a point outside; every other answer selects, which takes
        // in the border. Elements already selected skip the geometry test. The lambda is generic
        // because signs and texts share only the X, Y, Next and Selected it uses.
        for (auto* element = head; element; element = element->Next)
            if (!element->Selected && ContourLocatePoint(&contour, element->X, element->Y) != 1) element->Selected = 1;
    };
    for (tuz* head : UzChains)
        selectInside(head);
    for (ttext* head : TextChains)
        selectInside(head);
}

} // namespace qm
