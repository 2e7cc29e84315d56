/*
 * Keeps the open forest map documents in the order of their keys and puts questions about the
 * whole set to each document in turn: drawing, unsaved changes, common bounds and what lies at or
 * near a point. Most point searches keep the answer with the smallest distance, hand its document
 * back through doc and note the found object in that document's own fields. PodAt instead takes
 * the first answer, and NearestPodNames the last. When no document answers, doc stays as the
 * caller passed it.
 */
#include "map/forest/afilecollection.h"

#include "core/angles.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {
// Starting value for the searches for a minimum: the first real answer is below it and wins. An
// answer this large or larger is dropped.
constexpr float NoDistance = 1e30f;
}

tafilecollection::tafilecollection(std::string name) : tkeyedcollection(2, 2, true), Name(std::move(name)) {}

// The item must be a tafile, as the cast does not check it. Its name is set before the base class
// looks for its place.
int32_t tafilecollection::Insert(tbaseobject* item) {
    auto* doc = static_cast<tafile*>(item);
    doc->SetFileName(doc->FileName);
    // The search for the place needs the order the other documents' names give now.
    Refile();
    return tkeyedcollection::Insert(item);
}

// Names tcollection's version explicitly, passing over tkeyedcollection. The key order may be out
// of date after a document's name changes, until Refile runs again.
int32_t tafilecollection::IndexOf(tbaseobject* item) {
    return tcollection::IndexOf(item);
}

void tafilecollection::Refile() {
    std::vector<tbaseobject*> docs(Items().begin(), Items().end());
    // Sorts a copy of the pointers and then writes it back slot by slot; writing into the
    // collection while still reading from it would lose documents. The sort is stable, so
    // documents with equal keys keep their relative order.
    std::stable_sort(docs.begin(), docs.end(),
                     [this](tbaseobject* a, tbaseobject* b) { return Compare(KeyOf(a), KeyOf(b)) < 0; });
    for (size_t i = 0; i < docs.size(); ++i)
        AtPut(int32_t(i), docs[i]);
}

// stop is tested before each document and passed on by reference, so a document that sets it while
// drawing also ends the loop.
void tafilecollection::Draw(bool& stop, trealcanvas& canvas) {
    for (int32_t i = 0; i < Count() && !stop; ++i)
        Doc(i)->Draw(stop, canvas);
}

// An empty collection counts as saved.
bool tafilecollection::AllSaved() const {
    for (int32_t i = 0; i < Count(); ++i)
        if (!Doc(i)->Saved) return false;
    return true;
}

tsinglerect tafilecollection::GetBounds() const {
    if (Count() == 0) return {0, 0, 1000, 1000};
    // Starts from a real document, so the default rectangle for an empty collection does not widen
    // the result.
    tsinglerect bounds = Doc(0)->Bounds;
    for (int32_t i = 1; i < Count(); ++i)
        bounds.Union(Doc(i)->Bounds);
    return bounds;
}

bool tafilecollection::NearestLine(trealcanvas& canvas, tafile*& doc, float& footX, float& footY, int32_t& segment,
                                   float x, float y) {
    // doc must point to a document on entry. Clearing its FoundLine makes the final test speak for
    // this search alone: if nothing is found, doc is unchanged and an older line cannot pass for a
    // result.
    doc->FoundLine = nullptr;
    float best = NoDistance;
    for (int32_t i = 0; i < Count(); ++i) {
        tafile* d = Doc(i);
        float fx, fy, distance;
        int32_t s;
        tline* line = nullptr;
        // distance has no value until the document's search succeeds, so the success test has to
        // come first. On a tie the earlier document stays.
        if (!d->NearestLine(canvas, fx, fy, s, distance, line, x, y) || distance >= best) continue;
        best = distance;
        doc = d;
        d->FoundElement = d->FoundLine = line;
        footX = fx;
        footY = fy;
        segment = s;
    }
    return doc && doc->FoundLine;
}

namespace {

// The searches that compare the straight distance of each document's answer.
template <class T, class Search, class Keep>
bool NearestByPosition(tafilecollection& docs, tafile*& doc, float x, float y, Search search, Keep keep) {
    float best = NoDistance;
    bool found = false;
    for (int32_t i = 0; i < docs.Count(); ++i) {
        tafile* d = docs.Doc(i);
        T* element = nullptr;
        if (!search(*d, element)) continue;
        const float distance = PointDistance(element->X, element->Y, x, y);
        if (distance >= best) continue;
        best = distance;
        doc = d;
        found = true;
        // Runs at each improvement, not just for the winner. If the first document answers at 5
        // and the second at 3, both have a found element noted, and only doc tells which one
        // counts.
        keep(*d, element);
    }
    return found;
}

} // namespace

bool tafilecollection::NearestUz(tafile*& doc, float x, float y) {
    return NearestByPosition<tuz>(
        *this, doc, x, y, [&](tafile& d, tuz*& s) { return d.NearestUz(s, x, y); },
        [](tafile& d, tuz* s) {
            // A document with a FoundCadFile keeps its found fields as they are, yet it can still
            // be the one returned in doc.
            if (!d.FoundCadFile) d.FoundElement = d.FoundUz = s;
        });
}

bool tafilecollection::NearestPhoto(tafile*& doc, float x, float y) {
    return NearestByPosition<tphoto>(
        *this, doc, x, y, [&](tafile& d, tphoto*& p) { return d.NearestPhoto(p, x, y); },
        [](tafile& d, tphoto* p) {
            if (!d.FoundCadFile) d.FoundElement = d.FoundPhoto = p;
        });
}

bool tafilecollection::TextAt(tafile*& doc, float x, float y) {
    return NearestByPosition<ttext>(
        *this, doc, x, y, [&](tafile& d, ttext*& t) { return d.TextAt(t, x, y); },
        [](tafile& d, ttext* t) { d.FoundElement = d.FoundText = t; });
}

bool tafilecollection::DrobAt(tafile*& doc, float x, float y) {
    return NearestByPosition<tdrob>(
        *this, doc, x, y, [&](tafile& d, tdrob*& f) { return d.DrobAt(f, x, y); },
        [](tafile& d, tdrob* f) { d.FoundElement = d.FoundDrob = f; });
}

// distance is both limit and result. Called with 10 and answers of 12 and 7, it returns true with
// 7; called with 5, it returns false and leaves distance at 5.
bool tafilecollection::NearestElement(trealcanvas& canvas, float& distance, tafile*& doc, float x, float y) {
    bool found = false;
    for (int32_t i = 0; i < Count(); ++i) {
        float d = NoDistance;
        if (!Doc(i)->NearestElement(canvas, d, x, y) || d >= distance) continue;
        distance = d;
        doc = Doc(i);
        found = true;
    }
    return found;
}

bool tafilecollection::NearestOtdel(tafile*& doc, float x, float y) {
    float best = NoDistance;
    bool found = false;
    for (int32_t i = 0; i < Count(); ++i) {
        totdel* otdel = nullptr;
        if (!Doc(i)->NearestOtdel(otdel, x, y)) continue;
        const float distance = PointDistance(otdel->X, otdel->Y, x, y);
        if (distance >= best) continue;
        best = distance;
        doc = Doc(i);
        doc->CurOtdel = otdel;
        found = true;
    }
    return found;
}

bool tafilecollection::NearestPod(tafile*& doc, float x, float y) {
    float best = NoDistance;
    bool found = false;
    for (int32_t i = 0; i < Count(); ++i) {
        tafile* d = Doc(i);
        tcontour* contour = nullptr;
        totdel* otdel = nullptr;
        if (!d->NearestPod(contour, otdel, x, y)) continue;
        // Documents are compared by the distance to the contour's label point, not to its border,
        // so a contour with a nearer label wins over one whose edge is closer.
        const float distance = PointDistance(contour->LabelX, contour->LabelY, x, y);
        if (distance >= best) continue;
        best = distance;
        doc = d;
        found = true;
        if (!d->FoundCadFile) {
            d->CurPod = contour;
            d->CurOtdel = otdel;
        }
    }
    return found;
}

// No distances are compared: where contours of several documents cover the point, the first
// document in collection order wins.
bool tafilecollection::PodAt(trealcanvas& canvas, tafile*& doc, float x, float y) {
    for (int32_t i = 0; i < Count(); ++i) {
        tafile* d = Doc(i);
        tcontour* contour = nullptr;
        totdel* otdel = nullptr;
        if (!d->PodAt(canvas, contour, otdel, x, y)) continue;
        doc = d;
        if (!d->FoundCadFile) {
            d->CurOtdel = otdel;
            d->CurPod = contour;
        }
        return true;
    }
    return false;
}

bool tafilecollection::NearestPodNames(std::string& otdelNo, std::string& podName, tafile*& doc, float x, float y) {
    otdelNo.clear();
    podName.clear();
    bool answered = false;
    for (int32_t i = 0; i < Count(); ++i) {
        std::string o, p;
        // Each document that answers replaces the names of the one before, so the last answer in
        // collection order remains.
        if (!Doc(i)->NearestPodNames(o, p, x, y)) continue;
        otdelNo = std::move(o);
        podName = std::move(p);
        doc = Doc(i);
        answered = true;
    }
    // Both names are needed unless the document has a FoundCadFile. doc is read only once some
    // document has answered. On false, doc and one of the names may still have been changed.
    return answered && ((!otdelNo.empty() && !podName.empty()) || doc->FoundCadFile);
}

} // namespace qm
