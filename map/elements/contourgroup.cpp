/*
 * Keeps the contours of a cadastral group sorted and uses that order to find a contour by number,
 * step to its neighbour and total the areas for the parcel table. CompareGroupContours defines the
 * order: FindByNumber searches with a probe carrying the same key, and StoreAreas relies on equal
 * names standing together. CalcAreas refreshes the members' areas before they are stored. Apart
 * from the groups, a tree gathers contours by the corner of their bounds.
 */
#include "map/elements/contourgroup.h"

#include "core/pointregistry.h"
#include "core/textutil.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/line.h"
#include "map/tablelinks.h"

namespace qm {

int CompareGroupContours(const tcontour& a, const tcontour& b) {
    // Names compare as bytes, so numbers sort by value only when right-aligned: a padded 9
    // precedes a padded 10 because a space sorts before 1.
    if (const int c = a.Name.compare(b.Name); c != 0) return c < 0 ? -1 : 1;
    if (a.ObjectNo != b.ObjectNo) return a.ObjectNo < b.ObjectNo ? -1 : 1;
    const int8_t la = static_cast<int8_t>(a.Layer), lb = static_cast<int8_t>(b.Layer);
    if (la != lb) return la < lb ? -1 : 1;
    return 0;
}

tcontourmembers::tcontourmembers() : tsortedcollection(256, 256) {
    duplicates = true;
}

tcontourmembers::~tcontourmembers() {
    FreeAll();
}

int tcontourmembers::Compare(const void* key1, const void* key2) {
    return CompareGroupContours(*static_cast<const tcontour*>(key1), *static_cast<const tcontour*>(key2));
}

tcontourgroup::tcontourgroup(std::string_view name, tparceltable* table, void* link)
    : GroupName(name.substr(0, 10)), Members(std::make_unique<tcontourmembers>()), Table(table), Link(link) {}

tcontourgroup::~tcontourgroup() {
    Members.reset();
    GroupName.clear();
}

void tcontourgroup::FollowTable() {
    // Without a table the generation is 0, equal to the initial AttrsRead, so nothing is marked.
    // Otherwise only flags are set here and no attribute is read.
    const uint64_t generation = Table ? Table->Generation() : 0;
    if (generation == AttrsRead) return;
    AttrsRead = generation;
    for (int32_t i = 0; i < Members->Count(); ++i)
        Members->Member(i)->AttrPending = 1;
}

tcontour* tcontourgroup::First() const {
    return Members->Count() > 0 ? Members->Member(0) : nullptr;
}

bool tcontourgroup::FindByNumber(std::string_view number, int32_t objectNo, tcontour*& contour) const {
    // No contour holds an object number beyond its 16 bits; cut short, it would name another.
    if (objectNo < INT16_MIN || objectNo > INT16_MAX) return false;
    tcontour probe;
    probe.Name = PadLeftSpaces(TrimSpaces(number), 10);
    probe.ObjectNo = static_cast<int16_t>(objectNo);
    probe.Layer = 0;
    int32_t index;
    // The layer is part of the sort key, so a search needs the exact one; layer 0 is tried before
    // the others. On failure contour is left unchanged.
    if (!Members->Search(&probe, index)) {
        bool found = false;
        for (int layer = -10; layer <= 127 && !found; ++layer) {
            probe.Layer = static_cast<uint8_t>(static_cast<int8_t>(layer));
            found = Members->Search(&probe, index);
        }
        if (!found) return false;
    }
    contour = Members->Member(index);
    return true;
}

void tcontourgroup::CalcAreas(bool store) {
    for (int32_t i = 0; i < Members->Count(); ++i) {
        // All areas are computed before any is subtracted, because a container can sort before or
        // after the contours lying in it.
        Members->Member(i)->CalcArea();
        Members->Member(i)->RefInnerArea = 0;
    }
    for (int32_t i = 0; i < Members->Count(); ++i) {
        tcontour* s = Members->Member(i);
        if (!s->InnerRefs) continue;
        for (int32_t k = 0; k < s->InnerRefs->Count(); ++k) {
            const std::string& second = s->InnerRefs->Item(k)->Second;
            if (!IsHoleOf(*s, second)) continue;
            tcontour* container = nullptr;
            if (FindByNumber(second, 0, container) && container != s) {
                // A container of 1000 with a hole of 200 keeps 800. It is looked up in this group
                // under object number 0, and a contour naming itself is ignored. RefInnerArea
                // prefers the area read from the exchange file.
                container->Area -= s->GrossArea;
                container->RefInnerArea += s->RefArea > 0 ? s->RefArea : s->GrossArea;
            }
        }
    }
    if (store) StoreAreas();
}

void tcontourgroup::StoreAreas() {
    tcontour* first = First();
    std::string current = first ? first->Name : std::string();
    double sum = 0;
    for (int32_t i = 0; i < Members->Count(); ++i) {
        const tcontour* member = Members->Member(i);
        // Name leads the sort order, so one pass finds each run. Areas 300 and 200 under one name,
        // then 400 under the next, write 500 here and 400 after the loop.
        if (member->Name.substr(0, 20) != current.substr(0, 20)) {
            if (Table) Table->SetPlost(current, sum);
            sum = 0;
            current = member->Name;
        }
        sum += member->Area;
    }
    if (!current.empty() && Table) Table->SetPlost(current, sum);
}

int32_t GroupPosition(tcontour& contour) {
    if (!contour.Group) return -1;
    const tcontourmembers& members = *contour.Group->Members;
    // The cached index counts only while this very contour stands there, since insertions and
    // removals shift positions.
    if (contour.GroupIndex >= 0 && contour.GroupIndex < members.Count() &&
        members.Member(contour.GroupIndex) == &contour)
        return contour.GroupIndex;
    // With duplicates the collection finds this very contour among its equals.
    const int32_t i = const_cast<tcontourmembers&>(members).IndexOf(&contour);
    contour.GroupIndex = i;
    return i;
}

tcontour* NextInGroup(tcontour& contour) {
    const int32_t i = GroupPosition(contour);
    // A contour without a group gives -1, so this test also guards the use of Group.
    if (i < 0 || i >= contour.Group->Members->Count() - 1) return nullptr;
    return contour.Group->Members->Member(i + 1);
}

tinnercontour::tinnercontour(std::string_view first, std::string_view second)
    : First(first.substr(0, 10)), Second(second.substr(0, 10)) {}

int tcontourtree::Compare(const tbaseobject* key, const tbaseobject* item) {
    // Bounds are read from the contours at every comparison, so they must be computed before
    // insertion and stay unchanged while the contour is in the tree.
    const tsinglerect& a = static_cast<const tcontourtreeentry*>(key)->Contour->Bounds;
    const tsinglerect& b = static_cast<const tcontourtreeentry*>(item)->Contour->Bounds;
    if (a.Left < b.Left) return -1;
    if (a.Left > b.Left) return 1;
    if (a.Top < b.Top) return -1;
    if (a.Top > b.Top) return 1;
    return 0;
}

bool InsertContourInTree(tcontourtree& tree, tcontour* contour) {
    auto* entry = new tcontourtreeentry(contour);
    tbaseobject* found = nullptr;
    if (tree.Search(entry, found)) {
        // Contours that differ only in Right or Bottom share a key, so the newcomer joins the
        // existing entry and its own, needed only for the search, is freed.
        static_cast<tcontourtreeentry*>(found)->Others.push_back(contour);
        delete entry;
        return false;
    }
    tree.Insert(entry);
    return true;
}

tlinefile::tlinefile(std::string fileName)
    : FileName(std::move(fileName)), Points(std::make_unique<tpointregistry>()) {}

tlinefile::~tlinefile() {
    Points.reset();
    FileName.clear();
}

void tlinefile::ClearLineNumber(tline& line) {
    line.CadNumber = 0;
}

} // namespace qm
