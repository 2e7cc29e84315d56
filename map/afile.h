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
#include "map/postree.h"

#include <array>
#include <memory>
#include <string>

namespace qm {

class TMDIChild;
class Terrdbfile;
class tcontour;
class tdrob;
class tfeedback;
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

    // Compartments and their lookups (map/afile_otdel.cpp). Numbers and names are MIK texts;
    // keys are their first 10 characters.
    int32_t OtdelCount() const;
    int32_t PodCount() const;
    // The first compartment whose number equals the key exactly (untrimmed); it becomes
    // CurOtdel. False, with otdel unchanged, when none does.
    bool FindOtdel(std::string_view number, totdel*& otdel);
    // The first compartment whose trimmed number equals the key; CurOtdel unchanged.
    bool FindOtdelTrimmed(std::string_view number, totdel*& otdel);
    // The first contour of the compartment whose trimmed name equals the trimmed name.
    bool FindPodInOtdel(std::string_view name, const totdel& otdel, tcontour*& contour);
    // FindOtdel (trimmed number; it becomes CurOtdel), then FindPodInOtdel.
    bool FindPod(std::string_view otdelNo, std::string_view podName, tcontour*& contour);
    // FindOtdelTrimmed, then FindPodInOtdel.
    bool FindPodTrimmed(std::string_view otdelNo, std::string_view podName, tcontour*& contour);
    // The first compartment whose chain holds the contour; none when no chain does.
    totdel* OtdelOfPod(const tcontour* contour) const;
    // Takes the contour out of its compartment's chain; with backRefs its lines no longer
    // list it. Nothing when no chain holds it.
    void UnlinkPod(tcontour* contour, bool backRefs);
    // Takes the compartment of the trimmed number out of Otdels and hands it to the caller:
    // its contours leave the contour lists of their lines, and CurOtdel, CurPod and the
    // found fields no longer point into it. Null when no compartment has the number.
    std::unique_ptr<totdel> DeleteOtdel(std::string_view number);
    // Puts a compartment taken out by DeleteOtdel back: into Otdels, its contours into the
    // contour lists of their lines. False, with the compartment handed back, when Otdels
    // holds one of an equal key.
    bool RestoreOtdel(std::unique_ptr<totdel>& otdel);
    // Gives the compartment of the old number (untrimmed) the new number (trimmed, at most
    // 10 characters) and re-sorts it; its contours, and the cut-out links and line links that
    // name it, take the new number; the window repaints. False when there is no such
    // compartment or another one already has the new number.
    bool RenameOtdel(std::string_view oldNumber, std::string_view newNumber);
    // Gives the contour found by FindPod the new name (trimmed, at most 10 characters) and
    // re-links it in its compartment's chain; the window repaints. The contour stays in its
    // compartment.
    bool RenamePod(std::string_view otdelNo, std::string_view oldName, std::string_view newName,
                   std::string_view newOtdelNo);
    // Makes the compartment, and the sub-compartment when a name is given, current (looking
    // them up only when the current ones differ) and has the window show it.
    void GotoOtdelPod(std::string_view otdelNo, std::string_view podName, bool force);
    // Adds every cut-out contour to the inner contours of the sub-compartment its cut-out
    // link names (once). The cadastral thematic fills call it when one of them is active.
    void LinkInnerPods();
    // Map and net areas of every contour (cut-outs and linear objects taken off); with write
    // on and an enterprise code, changed areas and split origins go to the inventory.
    void CalcAreas(bool write);
    // Every contour recomputes its bounds and inner point, pending events processed first.
    void CalcContourShapes();

    // Checks of the map against itself and the inventory (map/afile_checks.cpp). Each check
    // first deletes the error codes it writes, then adds a row per problem to the map's
    // error table; progress (or none) names the check and the compartment.
    // The five checks in order, into the error table named after ZemFile (the map's bare
    // name when ZemFile is empty), beside the map.
    void CheckMap(tfeedback* progress);
    // 117, 118: cut-out parts that their enclosing sub-compartment does not hold, or whose
    // enclosing sub-compartment is missing.
    void CheckInnerContours(tfeedback* progress, Terrdbfile& errors);
    // 112 contours that do not close; 222 map areas that differ from the project area, 116
    // lettered sub-compartments above MaxPodArea. The sums go to the rows that exist.
    void CheckContoursAndAreas(tfeedback* progress, Terrdbfile& errors);
    // 227 compartments and 228 sub-compartments of the inventory that the map lacks.
    void CheckDatabase(tfeedback* progress, Terrdbfile& errors);
    // 113 parts of a sub-compartment farther than DopuskSame from every other part.
    void CheckDistantParts(tfeedback* progress, Terrdbfile& errors);
    // 111 sub-compartments that overlap by more than MinCrossArea.
    void CheckPodIntersections(tfeedback* progress, Terrdbfile& errors);
    // The contour's running number over the compartments in order, from 1 (the number the
    // exchange files give it); 0 when the document does not hold it.
    int32_t ContourNumber(const tcontour* contour) const;
};

} // namespace qm
