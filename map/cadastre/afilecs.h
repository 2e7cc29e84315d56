// `tafilecs`: the cadastral documents attached to one forest map document, ordered by
// their full file names (byte order, each name held once). A document is read from its
// file on first use: when it is first drawn (only while visible) or when its contours are
// first collected, and read again (as a new document) once another program has written its
// file (FollowFiles, at the start of each drawing). The forest document owns the set (as its
// tcadattachments); the set owns its documents.
//
// The attached documents share the forest document's reference point: searches and
// drawing take the forest document's stored coordinates as they are. A document whose file
// lies far from that point holds its points coarser than the file (tafilec::HeldCoarsely);
// the coordinates it lists come from the file.
//
// Main thread only; reading a document pumps window events through its progress window.
#pragma once

#include "core/keyedcollection.h"
#include "core/result.h"
#include "map/afilelinks.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contourgroup.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class trealcanvas;

// The documents by full file name; owns them.
class tafileclist : public tkeyedcollection<tafilec, &tafilec::FileName> {
public:
    tafileclist() : tkeyedcollection(2, 2) {}
};

class tafilecs : public tcadattachments {
public:
    tafileclist Docs;

    // Expands the document's file name to a full path, then inserts it in order; false,
    // with the document left to the caller, when a document of that file is held.
    [[nodiscard]] bool Insert(tafilec* document);
    int32_t Count() const { return Docs.Count(); }
    tafilec* Item(int32_t index) const { return Docs.Item(index); }

    // Reads the document when it was not read yet (in a progress window when the map
    // window layer gives one). A file that fails to read leaves the document empty, is read
    // once all the same, and its failure is recorded in the document's DrawErrors (this runs
    // inside a drawing) as well as returned.
    static Status LoadOnFirstUse(tafilec& document);
    // The parcels with a blank DATATYPE letter of group n of every territory of every
    // document (read first when needed, visible or not), in a new tree.
    void CollectContours(int32_t n, std::unique_ptr<tcontourtree>& tree);

    // --- tcadattachments ---
    void DrawOrdinalMaps(bool& stop, trealcanvas& canvas) override;
    // Every visible document with its items, read first when needed.
    void Draw(bool& stop, trealcanvas& canvas) override;
    // The DrawErrors of every document, in document order.
    std::vector<std::string> TakeDrawErrors() override;
    // The drawn tables of every territory of every document, and the document kinds of the
    // owner labels. LookAtTables first follows the files (FollowFiles).
    uint64_t TablesGeneration() const override;
    void LookAtTables() override;
    // Every read document whose file another program has written or replaced since
    // (tafilec::FileChanged) gives way to a new document of that file, with its visibility
    // and current territory, read on its next use. The old one is kept, unchanged and
    // silent, for as long as the set lives: whoever still holds it or its elements (a card,
    // a search under way) goes on safely with what it had. Answers the number replaced.
    int32_t FollowFiles();
    tafilec* Find(std::string_view name) override;
    bool Visible(const tafilec& map) const override;
    void SetVisible(tafilec& map, bool visible) override;
    void Remove(tafilec& map) override;
    // The contours of CollectContours in tree order (a list that does not own them).
    std::unique_ptr<tcollection> CollectObjects(int32_t kind) override;
    tafilec* NearestLine(trealcanvas& canvas, float x, float y, float& distance, tsinglepoint& foot, int32_t& segment,
                         tline*& line) override;
    tafilec* NearestSign(float x, float y, float& distance, tuz*& sign) override;
    tafilec* NearestText(float x, float y, float& distance, ttext*& text) override;
    tafilec* NearestContour(float x, float y, float& distance, tcontour*& contour) override;
    tafilec* NearestElement(trealcanvas& canvas, float x, float y, float& distance, tmapobject*& element) override;
    tafilec* ContourAtPoint(trealcanvas& canvas, float x, float y, tcontour*& contour) override;

private:
    // The documents FollowFiles replaced (see there); owned.
    std::vector<std::unique_ptr<tafilec>> replaced_;
};

} // namespace qm
