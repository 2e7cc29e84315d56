// `tafilecollection`: the forest map documents of one map window, ordered by file name
// (full paths compared as bytes; two documents of one name may both be held). A document
// is found by identity, never by its name, so one renamed in place (Save as, a conversion
// into another coordinate system, an import) is still found and taken out; the next
// insertion or Refile puts the order right again. It owns its
// documents, paints them in order, tells whether all are saved, gives their common extent
// and answers the window's questions about what lies under the cursor. Each search asks
// every document in order; a candidate wins only when strictly nearer than the best so far,
// so the first met wins among equal distances. The answers are left in the winning
// document's found fields and current compartment and sub-compartment.
//
// x, y are stored coordinates of the documents. Main thread only.
#pragma once

#include "core/geometry.h"
#include "core/keyedcollection.h"
#include "map/forest/afile.h"

#include <string>

namespace qm {

class trealcanvas;

class tafilecollection : public tkeyedcollection<tafile, &tafile::FileName> {
public:
    explicit tafilecollection(std::string name);

    std::string Name;

    tafile* Doc(int32_t index) const { return Item(index); }
    // The document's FileName is expanded to a full path, then it is inserted in order.
    int32_t Insert(tbaseobject* item) override;
    // By identity; -1 when the document is not held.
    int32_t IndexOf(tbaseobject* item) override;
    // Orders the documents by their present names again (after one was renamed).
    void Refile();

    // Each document's Draw in order while stop is clear.
    void Draw(bool& stop, trealcanvas& canvas);
    bool AllSaved() const;
    // The union of the documents' Bounds; (0, 0, 1000, 1000) without documents.
    tsinglerect GetBounds() const;

    // doc: in the searches that take it in, the document whose found field is cleared first
    // (never none); out, the document of the winner.
    bool NearestLine(trealcanvas& canvas, tafile*& doc, float& footX, float& footY, int32_t& segment, float x, float y);
    bool NearestUz(tafile*& doc, float x, float y);
    bool NearestPhoto(tafile*& doc, float x, float y);
    bool TextAt(tafile*& doc, float x, float y);
    bool DrobAt(tafile*& doc, float x, float y);
    // distance: in, the best so far (the caller starts it at 1e30); out, the winner's.
    bool NearestElement(trealcanvas& canvas, float& distance, tafile*& doc, float x, float y);
    bool NearestOtdel(tafile*& doc, float x, float y);
    bool NearestPod(tafile*& doc, float x, float y);
    bool PodAt(trealcanvas& canvas, tafile*& doc, float x, float y);
    // The numbers of the sub-compartment with the nearest label point in the last document
    // (collection order) that finds one.
    bool NearestPodNames(std::string& otdelNo, std::string& podName, tafile*& doc, float x, float y);
};

} // namespace qm
