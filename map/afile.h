// `tafile`: one forest map document in memory. It owns every element of the map, chained
// by kind and type, the compartments with their sub-compartment contours, the vertex store
// of its lines and its undo history.
//
// Coordinates: every stored coordinate is a single holding the offset from Origin (two
// doubles); world = stored + Origin. x grows to the east, y to the north.
//
// This is the part of the document that the elements use: fields, construction and
// destruction, the line chains and the compartment chain of contours. Main thread only.
#pragma once

#include "core/collection.h"
#include "core/geometry.h"
#include "map/block.h"
#include "map/postree.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TMDIChild;
class tcontour;
class tdrob;
class tline;
class totdel;
class tphoto;
class tpointregistry;
class ttext;
class tpodtable;
class tundohistory;
class tuz;
class tmapobject;

// The compartments of a document, ordered by their number right-aligned in 10 characters
// and compared as bytes; equal keys are refused. Owns its compartments.
class totdelcollection : public tsortedcollection {
public:
    totdelcollection();
    ~totdelcollection() override;
    const void* KeyOf(tbaseobject* item) override;
    int Compare(const void* key1, const void* key2) override;
    totdel* At(int32_t index) const { return reinterpret_cast<totdel*>(tcollection::At(index)); }
};

// Key of a compartment number or sub-compartment name: the first 10 characters,
// right-aligned in 10 with blanks.
std::string RightKey10(std::string_view text);

class tafile : public tbaseobject {
public:
    struct tlinechain {
        tline* Head = nullptr;
        tline* Tail = nullptr; // kept by the file reader only
    };
    struct tphotochain {
        tphoto* Head = nullptr;
        tpostree<tphoto>* Tree = nullptr; // owned; the same photo points ordered by x, then y
    };
    struct tpoint2 {
        float x = 0;
        float y = 0;
    };

    explicit tafile(TMDIChild* owner);
    ~tafile() override;
    tafile(const tafile&) = delete;
    tafile& operator=(const tafile&) = delete;

    TMDIChild* Owner = nullptr;
    std::string FileName = "noname";
    tsinglerect Bounds{0, 0, 5000, 5000};
    double OriginX = 0, OriginY = 0;
    std::array<tpoint2, 4> Corners{{{0, 0}, {5000, 5000}, {0, 5000}, {5000, 0}}};
    std::array<std::string, 4> Titles;
    std::string ZemFile, ZemFirm, ZemDate, ZemProgram;
    std::array<tlinechain, 256> LineChains{};
    std::array<ttext*, 251> TextChains{};
    std::array<tuz*, 1511> UzChains{};
    std::array<tphotochain, 11> PhotoChains{};
    std::array<tdrob*, 11> DrobChains{};
    std::unique_ptr<totdelcollection> Otdels;
    totdel* CurOtdel = nullptr;
    tcontour* CurPod = nullptr;
    std::unique_ptr<tundohistory> Undo;
    std::unique_ptr<tpointregistry> Points;
    uint8_t Saved = 1;
    uint8_t SheetKind = 0;
    uint8_t DrawReady = 1;
    tmapobject* FoundElement = nullptr;
    tline* FoundLine = nullptr;
    tuz* FoundUz = nullptr;
    tphoto* FoundPhoto = nullptr;
    tdrob* FoundDrob = nullptr;
    ttext* FoundText = nullptr;
    tsinglerect LastBox{0, 0, 5000, 5000};
    int32_t CoordSystem = -1;
    uint8_t FoundInCad = 0;
    uint8_t ProjectFlag = 0;
    int32_t ProjectId = 0;
    // The sub-compartment table of the map's inventory (not owned); none until the
    // project's tables are opened for the document.
    tpodtable* PodTable = nullptr;

    // FileName := the absolute path of name.
    void SetFileName(const std::string& name);

    // The line takes the type and goes to the head of its chain; Bounds grows over it.
    void InsertLine(tline* line, uint8_t type);
    // Takes the line out of its chain (when there); it is marked unlinked either way.
    void UnlinkLine(tline* line);

    // A new compartment of that number, unless one with an equal key is held.
    totdel* NewOtdel(std::string_view number);
    void AddOtdel(totdel* otdel);
    // Links the contour into the compartment's chain after every contour of an equal or
    // smaller name key.
    void InsertPodInOtdel(totdel* otdel, tcontour* contour);

    // Blocks: the named definitions and the block references placed on the map (drawn
    // last). Filled only by the forest map file reader.
    std::unique_ptr<tblockdefs> BlockDefs = std::make_unique<tblockdefs>();
    std::unique_ptr<tblockmembers> BlockRefs = std::make_unique<tblockmembers>();
    // "BITMAP" values of the map file, kept as read while the document holds no rasters
    // of its own, so that saving writes them back.
    std::vector<std::string> BitmapLines;
};

} // namespace qm
