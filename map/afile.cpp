/*
 * Builds and tears down a forest document, files its lines and orders its compartments and their
 * contours. Lines hang in singly linked chains picked by their type, the newest at the head, and
 * the destructor walks such chains to free the elements. Compartments sit in a sorted collection,
 * and each heads its own contour chain; both orders use the padded key of RightKey10. Filing or
 * unlinking a line and inserting a contour clear Saved.
 */
#include "map/afile.h"

#include "core/pointregistry.h"
#include "core/undo.h"
#include "map/contour.h"
#include "map/drob.h"
#include "map/line.h"
#include "map/nomenclature.h"
#include "map/otdel.h"
#include "map/photo.h"
#include "map/text.h"
#include "map/uz.h"

#include <filesystem>

namespace qm {

// Padding on the left makes byte order follow numeric order: "12" gets eight blanks and "101"
// seven, so "12" sorts first. Texts that differ only after the tenth character get equal keys.
std::string RightKey10(std::string_view text) {
    std::string key(text.substr(0, 10));
    if (key.size() < 10) key.insert(0, 10 - key.size(), ' ');
    return key;
}

totdelcollection::totdelcollection() : tsortedcollection(2, 2) {
    duplicates = false;
}

totdelcollection::~totdelcollection() {
    FreeAll();
}

const void* totdelcollection::KeyOf(tbaseobject* item) {
    return &static_cast<totdel*>(item)->Number;
}

int totdelcollection::Compare(const void* key1, const void* key2) {
    return RightKey10(*static_cast<const std::string*>(key1))
        .compare(RightKey10(*static_cast<const std::string*>(key2)));
}

tafile::tafile(TMDIChild* owner)
    : Owner(owner), Otdels(std::make_unique<totdelcollection>()), Undo(std::make_unique<tundohistory>(Nom().MaxUndo)),
      Points(std::make_unique<tpointregistry>()) {
    for (tphotochain& chain : PhotoChains)
        chain.Tree = new tphototree;
}

tafile::~tafile() {
    DrawReady = 0;
    Otdels.reset();
    for (tlinechain& chain : LineChains) {
        // Head moves on before the line is disposed of, because Next cannot be read afterwards.
        while (chain.Head) {
            tline* line = chain.Head;
            chain.Head = line->Next;
            DisposeLine(line);
        }
        chain.Tail = nullptr;
    }
    // Every other chain, each element through its own destructor.
    auto freeChain = [](auto*& head) {
        while (head) {
            auto* element = head;
            head = element->Next;
            delete element;
        }
    };
    for (ttext*& head : TextChains)
        freeChain(head);
    for (tuz*& head : UzChains)
        freeChain(head);
    for (tdrob*& head : DrobChains)
        freeChain(head);
    for (tphotochain& chain : PhotoChains) {
        freeChain(chain.Head);
        DisposePhotoTree(chain.Tree);
    }
    Undo.reset();
    Points.reset();
}

void tafile::SetFileName(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    FileName = ec ? name : full.lexically_normal().string();
}

void tafile::InsertLine(tline* line, uint8_t type) {
    line->Type = type;
    line->Next = LineChains[type].Head;
    LineChains[type].Head = line;
    // New lines go in front, so the tail changes only when the chain was empty.
    if (!LineChains[type].Tail) LineChains[type].Tail = line;
    Bounds.Union(line->Bounds);
    Saved = 0;
}

void tafile::UnlinkLine(tline* line) {
    if (!line) return;
    // The chain is picked by the line's Type, so Type must not have changed since InsertLine;
    // otherwise the wrong chain is searched and the line stays linked.
    tlinechain& chain = LineChains[line->Type];
    tline* prev = nullptr;
    for (tline* l = chain.Head; l; prev = l, l = l->Next) {
        if (l != line) continue;
        (prev ? prev->Next : chain.Head) = l->Next;
        if (chain.Tail == l) chain.Tail = prev;
        break;
    }
    line->Unlinked = 1;
    Saved = 0;
}

totdel* tafile::NewOtdel(std::string_view number) {
    auto* otdel = new totdel(number);
    otdel->Owner = this;
    // A negative answer means that the key is already held; the new compartment is then freed
    // here.
    if (Otdels->Insert(otdel) < 0) {
        delete otdel;
        return nullptr;
    }
    return otdel;
}

void tafile::AddOtdel(totdel* otdel) {
    otdel->Owner = this;
    Otdels->Insert(otdel);
}

void tafile::InsertPodInOtdel(totdel* otdel, tcontour* contour) {
    Saved = 0;
    contour->Owner = otdel;
    contour->OtdelNo = otdel->Number.substr(0, 10);
    const std::string key = RightKey10(contour->Name);
    // Only a strictly smaller key goes in front. With "1", "2", "10" in the chain, a second "2"
    // lands after the first and before "10".
    if (!otdel->Pods || RightKey10(otdel->Pods->Name) > key) {
        contour->Next = otdel->Pods;
        otdel->Pods = contour;
        return;
    }
    tcontour* at = otdel->Pods;
    while (at->Next && RightKey10(at->Next->Name) <= key)
        at = at->Next;
    contour->Next = at->Next;
    at->Next = contour;
}

} // namespace qm
