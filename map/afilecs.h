// `tafilecs`: the cadastral documents attached to one forest map document, ordered by
// their full file names (byte order, each name held once). A document is read from its
// file on first use: when it is first drawn (only while visible) or when its contours are
// first collected. The forest document owns the set; the set owns its documents.
//
// Main thread only; reading a document pumps window events through its progress window.
#pragma once

#include "core/collection.h"
#include "map/contourgroup.h"

#include <cstdint>
#include <memory>

namespace qm {

class tafilec;
class trealcanvas;

class tafilecs : public tsortedcollection {
public:
    tafilecs();
    ~tafilecs() override;
    const void* KeyOf(tbaseobject* item) override;
    int Compare(const void* key1, const void* key2) override;
    // Expands the document's file name to a full path, then inserts it in order; -1, with
    // the document left to the caller, when a document of that file is held.
    int32_t Insert(tbaseobject* item) override;
    tafilec* Item(int32_t index) const { return reinterpret_cast<tafilec*>(At(index)); }

    // Reads the document when it was not read yet (in a progress window when the map
    // window gives one).
    static void LoadOnFirstUse(tafilec& document);
    // The parcels with a blank DATATYPE letter of group n of every territory of every
    // document (read first when needed, visible or not), in a new tree.
    void CollectContours(int32_t n, std::unique_ptr<tcontourtree>& tree);
    // Every visible document with its items, read first when needed.
    void Draw(bool& stop, trealcanvas& canvas);
    // The active cadastral thematic maps over every visible document.
    void DrawOrdinalMaps(bool& stop, trealcanvas& canvas);
};

} // namespace qm
