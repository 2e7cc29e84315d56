// What a forest map document reaches through other parts of the system: the raster images
// under the map and the cadastral map documents attached to it. The document owns one
// object of each kind when the map has them and draws and searches through these
// interfaces; a document without them has no rasters and no attached maps.
//
// Coordinates are the forest document's stored coordinates (offsets from its reference
// point); distances are world units. Main thread only.
#pragma once

#include "core/baseobject.h"
#include "core/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class MemIniFile;
class tafilec;
class tcollection;
class tcontour;
class tline;
class tmapobject;
class trealcanvas;
class ttext;
class tuz;

// The raster images of one map (owned by the document).
class tmaprasters : public tbaseobject {
public:
    // Draws every raster image; returns when stop is set.
    virtual void Draw(bool& stop, trealcanvas& canvas) = 0;
    // Rewrites the section "bitmaps" of the map's settings file: erased, then one key per
    // raster, "bitmap" followed by its position from 0, valued "<file name>,<0|1>".
    virtual void SaveIni(MemIniFile& ini) = 0;
    // Whether the section must be written: the rasters were read from it or changed since
    // the map was read. A document whose rasters came only from its map file and were left
    // alone writes nothing.
    virtual bool NeedsSaveIni() const { return true; }
    // Appends the collection's record of the binary cadastral map file.
    virtual void Store(std::string& out) {}
    // What failed while the rasters were drawn (Windows-1251 texts, each once), for the
    // window to show after the drawing; none afterwards.
    virtual std::vector<std::string> TakeDrawErrors() { return {}; }
};

// The cadastral documents attached to one forest document (owned by it; they own their
// documents). Each search looks only into the attached documents whose visibility is set,
// starts from the distance it is given, and answers the document in which it found an
// element strictly nearer than that distance (lowering the distance), or none.
class tcadattachments : public tbaseobject {
public:
    // The thematic fills of the attached documents.
    virtual void DrawOrdinalMaps(bool& stop, trealcanvas& canvas) = 0;
    // The attached documents themselves, each read on its first drawing.
    virtual void Draw(bool& stop, trealcanvas& canvas) = 0;
    // What failed while they were drawn (Windows-1251 texts, each once), for the window to
    // show after the drawing; none afterwards.
    virtual std::vector<std::string> TakeDrawErrors() { return {}; }
    // The write generations of the tables their drawing reads, summed (each only grows):
    // the forest document's TablesGeneration includes it, so that the window draws again
    // after whoever wrote one. LookAtTables first looks at their files for another
    // program's writes.
    virtual uint64_t TablesGeneration() const { return 0; }
    virtual void LookAtTables() {}

    // The first attached document whose file name, upper-cased, equals name trimmed of
    // blanks and upper-cased; none when absent.
    virtual tafilec* Find(std::string_view name) = 0;
    virtual bool Visible(const tafilec& map) const = 0;
    virtual void SetVisible(tafilec& map, bool visible) = 0;
    // Takes the document out of the set and frees it.
    virtual void Remove(tafilec& map) = 0;
    // A new list of the contours of one kind from all attached documents, reading any not
    // yet loaded.
    virtual std::unique_ptr<tcollection> CollectObjects(int32_t kind) = 0;

    virtual tafilec* NearestLine(trealcanvas& canvas, float x, float y, float& distance, tsinglepoint& foot,
                                 int32_t& segment, tline*& line) = 0;
    virtual tafilec* NearestSign(float x, float y, float& distance, tuz*& sign) = 0;
    virtual tafilec* NearestText(float x, float y, float& distance, ttext*& text) = 0;
    virtual tafilec* NearestContour(float x, float y, float& distance, tcontour*& contour) = 0;
    virtual tafilec* NearestElement(trealcanvas& canvas, float x, float y, float& distance, tmapobject*& element) = 0;
    // The first visible document with a contour whose area holds the point.
    virtual tafilec* ContourAtPoint(trealcanvas& canvas, float x, float y, tcontour*& contour) = 0;
};

} // namespace qm
