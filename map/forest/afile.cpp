#include "map/forest/afile.h"

#include "core/inifile.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "map/afilelinks.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/gstables.h"
#include "map/mdichild.h"
#include "map/nomenclature/nomenclature.h"

#include <filesystem>

namespace qm {

std::string RightKey10(std::string_view text) {
    std::string key(text.substr(0, 10));
    if (key.size() < 10) key.insert(0, 10 - key.size(), ' ');
    return key;
}

int CompareLineNumbers(const tline& a, const tline& b) {
    return (a.Number > b.Number) - (a.Number < b.Number);
}

tafile::tphotochain::tphotochain() = default;
tafile::tphotochain::~tphotochain() = default;

tafile::tafile(tmapwindow* owner)
    : Owner(owner), Otdels(std::make_unique<totdelcollection>()), Undo(std::make_unique<tundohistory>(Nom().MaxUndo)),
      Points(std::make_unique<tpointregistry>()), Gs(std::make_unique<tgs>()),
      GsTables(std::make_unique<tgstables>(*Gs)) {
    for (tphotochain& chain : PhotoChains)
        chain.Tree = std::make_unique<tphototree>();
    PodTable = GsTables.get();
    PhotoTable = GsTables.get();
}

tafile::~tafile() {
    (void)SaveSettings(); // a settings file that cannot be written does not stop the close
    DrawReady = 0;
    BlockRefs.reset();
    BlockDefs.reset();
    Otdels.reset();
    PodTable = nullptr;
    PhotoTable = nullptr;
    GsTables.reset();
    Gs.reset();
    for (tlinechain& chain : LineChains) {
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
        chain.Tree.reset(); // empty by now: each photo point left it as it went
    }
    Points.reset();
    Rasters.reset();
    // Records that own elements free them here; none of them reaches the document.
    Undo.reset();
    CadFiles.reset();
}

// --- Name, extent, settings ---

void tafile::SetFileName(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    FileName = ec ? name : full.lexically_normal().string();
}

bool tafile::Named() const {
    return !FileName.empty() && FileName != "noname";
}

std::string tafile::SettingsFileName() const {
    return std::filesystem::path(FileName).replace_extension(".ini").string();
}

Status tafile::SaveSettings() {
    // An unnamed document has no folder of its own: it writes nothing (never a stray
    // "noname.ini" in whatever folder is current). Without a raster collection the map's
    // "bitmaps" section was never read, so it is left as it stands.
    if (!Named() || !Rasters || !Rasters->NeedsSaveIni()) return {};
    MemIniFile ini = MemIniFile::Open(SettingsFileName());
    Rasters->SaveIni(ini);
    return ini.UpdateFile();
}

void tafile::RecalcBounds() {
    Bounds = {1e30f, 1e30f, -1e30f, -1e30f};
    for (ttext* head : TextChains)
        for (ttext* t = head; t; t = t->Next)
            Bounds.IncludePoint(t->X, t->Y);
    for (tuz* head : UzChains)
        for (tuz* s = head; s; s = s->Next)
            Bounds.IncludePoint(s->X, s->Y);
    for (const tlinechain& chain : LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            line->Registry->ForEachPosition(line->First, line->Last,
                                            [&](tsinglepoint p) { Bounds.IncludePoint(p.x, p.y); });
}

void tafile::ScaleOwnTextTypes(float scale) {
    const float factor = scale / 1000;
    for (ttext* t = TextChains[0]; t; t = t->Next) {
        if (!t->OwnStyle) continue;
        t->OwnStyle->ScaledHeight = factor * t->OwnStyle->Height;
        t->OwnStyle->ScaledCharWidth = factor * t->OwnStyle->CharWidth;
    }
}

// --- Compartments ---

totdel* tafile::NewOtdel(std::string_view number) {
    auto* otdel = new totdel(number);
    if (!AddOtdel(otdel)) {
        delete otdel;
        return nullptr;
    }
    return otdel;
}

bool tafile::AddOtdel(totdel* otdel) {
    otdel->Owner = this;
    otdel->Tables = this;
    return Otdels->Insert(otdel) >= 0;
}

void tafile::InsertPodInOtdel(totdel* otdel, tcontour* contour, tcontour* from) {
    Saved = 0;
    contour->Owner = otdel;
    contour->OtdelNo = otdel->Number.substr(0, 10);
    const std::string key = RightKey10(contour->Name);
    if (!otdel->Pods || RightKey10(otdel->Pods->Name) > key) {
        contour->Next = otdel->Pods;
        otdel->Pods = contour;
        return;
    }
    // Every contour from the head to the place sorts at or before the key: the walk may start
    // at any of them.
    tcontour* at = from && RightKey10(from->Name) <= key ? from : otdel->Pods;
    while (at->Next && RightKey10(at->Next->Name) <= key)
        at = at->Next;
    contour->Next = at->Next;
    at->Next = contour;
}

bool tafile::FindOtdel(std::string_view number, totdel*& otdel) {
    // Otdels holds one compartment at most of each key, so the place the number's key sorts
    // to is the only one that can hold it.
    const std::string key(number.substr(0, 10));
    int32_t index = 0;
    if (!Otdels->Search(key, index) || Otdels->At(index)->Number != key) return false;
    otdel = CurOtdel = Otdels->At(index);
    return true;
}

totdel* tafile::OtdelOfPod(const tcontour* contour) const {
    // The compartment a contour was linked into holds it unless it has left since: that chain
    // first, every chain only when the contour is not there.
    totdel* owner = contour->Owner;
    if (owner && OtdelIndex(owner) >= 0)
        for (const tcontour* c = owner->Pods; c; c = c->Next)
            if (c == contour) return owner;
    for (tbaseobject* item : Otdels->Items()) {
        auto* otdel = static_cast<totdel*>(item);
        if (otdel == owner) continue;
        for (const tcontour* c = otdel->Pods; c; c = c->Next)
            if (c == contour) return otdel;
    }
    return nullptr;
}

bool tafile::UnlinkPod(tcontour* contour, bool backRefs) {
    totdel* otdel = OtdelOfPod(contour);
    if (!otdel) return false;
    tcontour** link = &otdel->Pods;
    while (*link != contour)
        link = &(*link)->Next;
    *link = contour->Next;
    contour->Next = nullptr;
    if (backRefs) {
        for (tlineref* ref = contour->Lines; ref; ref = ref->Next)
            ref->Line->RemoveContour(contour);
        DropInnerRefs(contour);
    }
    return true;
}

} // namespace qm
