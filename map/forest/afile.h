// `tafile`: one forest map document in memory, the document a map window opens, draws,
// edits, checks and saves. It owns every element of the map, chained by kind and type,
// the compartments with their sub-compartment contours, the vertex store of its lines,
// its undo history, its block definitions and references, its rasters and the cadastral
// maps attached to it (map/afilelinks.h).
//
// Ownership: every element reachable from a chain, every compartment (and through it its
// contours) and every collection below marked owned. CurOtdel, CurPod, the Found... fields
// and FoundCadFile never own. An element taken out of its chain belongs to whoever took it
// out (an undo record, a caller that links it again, or a destructor).
//
// Coordinates: every stored coordinate is a single holding the offset from Origin (two
// doubles); world = stored + Origin. x grows to the east, y to the north. Texts, numbers
// and names are MIK bytes. Main thread only.
#pragma once

#include "core/collection.h"
#include "core/geometry.h"
#include "core/keyedcollection.h"
#include "core/result.h"
#include "map/elements/block.h"
#include "map/elements/otdel.h"
#include "map/forest/deletecount.h"
#include "map/geometry/postree.h"
#include "map/sheet/ramka.h"
#include "map/tablelinks.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class tmapwindow;
class Terrdbfile;
class tafilec;
class tcadattachments;
class tcontour;
class tdrob;
class tfeedback;
class tgs;
class tgstables;
class tline;
class tmaprasters;
class tmapobject;
class tphoto;
class tphototable;
class tpointregistry;
class trealcanvas;
class ttext;
class tundogroup;
class tundohistory;
class tuz;
struct tdevicerect;
struct tgrebenparams;

// Key of a compartment number or sub-compartment name: the first 10 characters,
// right-aligned in 10 with blanks.
std::string RightKey10(std::string_view text);

// The order of compartment numbers: their RightKey10 keys compared as bytes.
struct trightkey10order {
    int operator()(const std::string& a, const std::string& b) const { return RightKey10(a).compare(RightKey10(b)); }
};

// The compartments of a document, ordered by their number right-aligned in 10 characters
// and compared as bytes; equal keys are refused. The order is the index the lookups by
// number search. Owns its compartments.
class totdelcollection : public tkeyedcollection<totdel, &totdel::Number, trightkey10order> {
public:
    totdelcollection() : tkeyedcollection(2, 2) {}
    totdel* At(int32_t index) const { return Item(index); }
    // Grows by half its size at least, so that a map of many compartments is filled in
    // linear time (by its delta alone, every few insertions would copy the whole array).
    void SetLimit(int32_t n) override {
        tkeyedcollection::SetLimit(n > Limit() ? std::max(n, Limit() + Limit() / 2) : n);
    }
};

// Order of two lines by their Number (the line's number in the map file), ascending.
int CompareLineNumbers(const tline& a, const tline& b);

class tafile : public tbaseobject, public tpodtablelink {
public:
    struct tlinechain {
        tline* Head = nullptr;
        tline* Tail = nullptr; // kept by the file reader only
    };
    struct tphotochain {
        tphoto* Head = nullptr;
        std::unique_ptr<tpostree<tphoto>> Tree; // the same photo points ordered by x, then y
        // Made and freed where the photo point is complete, which the tree's destructor needs
        // (also in the members' clean-up of an initialisation).
        tphotochain();
        ~tphotochain();
        tphotochain(const tphotochain&) = delete;
        tphotochain& operator=(const tphotochain&) = delete;
    };
    struct tpoint2 {
        float x = 0;
        float y = 0;
    };
    struct tdoublepoint {
        double X = 0;
        double Y = 0;
    };

    // An empty document of the window (none in tests): name "noname", bounds and corners
    // of a 5000 x 5000 square at the origin, coordinate system -1, saved.
    explicit tafile(tmapwindow* owner);
    // Writes the map's settings file (named documents only), then frees everything.
    ~tafile() override;
    tafile(const tafile&) = delete;
    tafile& operator=(const tafile&) = delete;

    tmapwindow* Owner = nullptr;
    std::string FileName = "noname"; // file-system path (UTF-8), expanded by SetFileName
    // Nothing has been read into the document from its file and it was never saved: a new
    // document, whatever name it was given ("noname", a new window's "NONAME2.a"). A plain
    // read and a save clear it; a merge does not.
    bool Untitled = true;
    tsinglerect Bounds{0, 0, 5000, 5000};
    tdoublepoint Origin;
    std::array<tpoint2, 4> Corners{{{0, 0}, {5000, 5000}, {0, 5000}, {5000, 0}}};
    std::array<std::string, 4> Titles; // at most 80 characters each
    std::string ZemFile, ZemFirm, ZemDate, ZemProgram;
    // Blocks: the named definitions and the block references placed on the map (drawn
    // last). Filled only by the forest map file reader.
    std::unique_ptr<tblockdefs> BlockDefs = std::make_unique<tblockdefs>();
    std::unique_ptr<tblockmembers> BlockRefs = std::make_unique<tblockmembers>();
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
    // The points the point imports placed in Points on their own, no line holding them: the
    // vertex dots show them with the vertices of the lines.
    std::vector<int32_t> FreePoints;
    uint8_t Saved = 1;
    tnadpis Nadpis{1};     // the map's title block, drawn near the end of a paint when PlotLabel is on
    uint8_t SheetKind = 0; // 0..4: "K-0", "K-3", "K-5", "K-7", "K-9"
    uint8_t DrawReady = 1;
    tmapobject* FoundElement = nullptr;
    tline* FoundLine = nullptr;
    tuz* FoundUz = nullptr;
    tphoto* FoundPhoto = nullptr;
    tdrob* FoundDrob = nullptr;
    ttext* FoundText = nullptr;
    std::unique_ptr<tmaprasters> Rasters; // none when the map has no rasters
    tsinglerect LastBox{0, 0, 5000, 5000};
    int32_t CoordSystem = -1;
    std::unique_ptr<tcadattachments> CadFiles; // none when no cadastral map is attached
    tafilec* FoundCadFile = nullptr;
    uint8_t FoundInCad = 0;
    // 1 while the project register names the map's project a working one (STATUS 2), and the
    // project's id there: copies of the register's row, read at the generation kept beside
    // them (0: set by hand, kept).
    uint8_t ProjectFlag = 0;
    uint64_t ProjectFlagGeneration = 0;
    int32_t ProjectId = 0;
    // The forest-enterprise data set of the map: enterprise code "  " until the map file
    // reader opens it with the real one. Owned.
    std::unique_ptr<tgs> Gs;
    // The project's tables behind the map as the map model reads them: Gs's tables unless a
    // caller points them elsewhere (not owned). PodTable comes from tpodtablelink.
    tphototable* PhotoTable = nullptr;
    std::unique_ptr<tgstables> GsTables; // owned; reads through Gs

    // --- Name, extent, settings ---

    // FileName := the absolute path of name.
    void SetFileName(const std::string& name);
    // Whether the document has been given a file name.
    bool Named() const;
    // The settings file beside the map: FileName with the extension ".ini".
    std::string SettingsFileName() const;
    // Rewrites the rasters' section of the settings file (through a temporary file renamed
    // into place). Nothing for a document that was never named or whose rasters' list was
    // never read or changed; a write that fails leaves the file as it was and says why
    // (Windows-1251), the map itself untouched. The map's save and its freeing write it.
    [[nodiscard]] Status SaveSettings();
    // Bounds := the union of every text and sign position and every line vertex; inverted
    // (1e30, 1e30, -1e30, -1e30) without any.
    void RecalcBounds();
    // Type-0 texts carry their own style: their scaled sizes := base sizes x scale / 1000.
    void ScaleOwnTextTypes(float scale);

    // --- Attached cadastral maps (map/forest/afilecad.cpp; none without CadFiles) ---

    // The map's key in the project register: its path relative to the data folder
    // (Windows-1251, folders separated by "\\").
    std::string ProjectPath() const;
    // Reads ProjectFlag and ProjectId from the register again when the register was written
    // since they were read (a project accepted, deleted, made working or registered again, by
    // this program or another).
    void FollowProject();
    // Attaches the cadastral maps the project register lists for the map's project (each
    // visible or not as the register says, with its land territory selected). A map already
    // attached takes the register's visibility and territory.
    void OpenCadFiles();
    // Attaches the cadastral map of the path relative to the data folder (Windows-1251,
    // either separator) without reading it; a map of that file already attached keeps its
    // place and takes the visibility. The attached map; none when CadFiles holds maps of
    // another kind.
    tafilec* AttachCadFile(std::string_view path, bool visible);
    // The attached maps as the map file lists them, in the order held: each one's path
    // relative to the data folder (as ProjectPath) and its visibility.
    std::vector<std::pair<std::string, bool>> CadFileList() const;

    tafilec* FindCadFile(std::string_view name);
    // Sets the visibility of the named map; repaints the window when it changed. Returns
    // the old visibility, false when no map has that name.
    bool ShowCadFile(std::string_view name, bool visible);
    // Frees the named map (nothing when absent) and repaints the window.
    void RemoveCadFile(std::string_view name);
    // The other attached maps (another file than the map's) that lie beside the map (in its
    // folder, so over the same tables) and show one of its land territories (each read first
    // when needed): what drew the territory before the map was read. File names, in order.
    std::vector<std::string> CadFilesReplacedBy(const tafilec& map);
    // Frees the maps of CadFilesReplacedBy: they drew what a reading that replaced the
    // territory has emptied, or what one that merged it has taken into the map. Their file
    // names, in order.
    std::vector<std::string> RemoveCadFilesReplacedBy(const tafilec& map);
    // A new list of the contours of the kind from every attached map; none without any.
    std::unique_ptr<tcollection> CollectCadObjects(int32_t kind);

    // --- Element chains (each returns whether the element is linked afterwards) ---

    // The line takes the type and goes to the head of its chain; Bounds grows over it.
    bool InsertLine(tline* line, uint8_t type);
    // Takes the line out of its chain (when there); it is marked unlinked either way.
    void UnlinkLine(tline* line);
    // Refused for a type above 250. A text of a type other than 0 takes that type's style.
    bool InsertText(ttext* text, uint8_t type);
    void UnlinkText(ttext* text);
    // Refused outside 0..1510 and for a sign within 0.5 in x and y of one of that type.
    bool InsertUz(tuz* sign, int32_t type);
    void UnlinkUz(tuz* sign);
    // Refused above 10 and for a label of equal texts within 0.5 in x and y of one of that type.
    bool InsertDrob(tdrob* fraction, int32_t type);
    void UnlinkDrob(tdrob* fraction);
    // Refused outside 0..10 and within 0.1 in x and y of a point of that kind.
    bool InsertPhoto(tphoto* photo, int32_t kind);
    void UnlinkPhoto(tphoto* photo);
    // The last photo point (kinds 0..10) that carries the photo number.
    bool FindPhoto(int32_t photoId, tphoto*& photo);
    // Whether the chain of that type would take the element (type range and duplicates),
    // the element itself not counting as a duplicate.
    bool UzAccepted(const tuz& sign, int32_t type) const;
    bool DrobAccepted(const tdrob& fraction, int32_t type) const;
    // Links an element of any kind where it belongs: signs, texts, lines and fraction
    // labels under their own type, a contour into its own compartment (which must be one
    // of the document's) with its lines' back-references, a compartment into Otdels with
    // its contours' back-references.
    bool InsertElement(tmapobject* element);
    // Unlinks an element of any kind; returns whether it was linked. A contour and a
    // compartment (with its contours) leave their lines' contour lists, so that whoever
    // owns them afterwards may free them; current and found fields that point into what
    // was taken out are cleared.
    bool RemoveElement(tmapobject* element);
    // Whether the element is linked in the document (in its chain, or for a contour in one
    // of the document's compartments).
    bool Holds(const tmapobject* element) const;
    // The number of lines in the 256 line chains.
    int32_t LineCount() const;
    // Clears every current and found field that points to element or, for a compartment,
    // into it, and has the owner window let go of it. Every path that takes an element off
    // the map calls it before the element may be freed.
    void ForgetElement(const tmapobject* element);

    // --- Selection ---

    bool AnySelected() const;
    void SetSelection(bool value);
    void InvertSelection();
    void SelectAll() { SetSelection(true); }
    void DeselectAll() { SetSelection(false); }
    // Every selected sub-compartment contour selects its lines and the lines, signs and
    // texts inside it or on its border.
    void RecalcAll();
    // A selected contour of the document selects its lines and, with inside set, the lines,
    // signs and texts inside it or on its border.
    void SelectContents(tcontour& contour, bool inside);

    // --- Bulk edits (group: the caller's undo group, or none to file one in Undo) ---

    void ChangeLineType(uint8_t from, uint8_t to, tundogroup* group);
    void ChangeTextType(uint8_t from, uint8_t to, tundogroup* group);
    void ChangeUzType(int32_t from, int32_t to, tundogroup* group);
    void DeleteFreeLinesOfType(uint8_t type, tundogroup* group);
    void DeleteTextsOfType(uint8_t type, tundogroup* group);
    void DeleteUzOfType(int32_t type, tundogroup* group);
    // Deletes the selected compartments, sub-compartment contours, free lines, signs and
    // texts as one undo step.
    void DeleteSelected();
    // Deletes everything inside the rectangle (deleteInside) or outside it, lines being cut
    // at its edges first. Cannot be undone: the undo history is cleared.
    void ClipToRect(const tsinglerect& rect, bool deleteInside, tfeedback* progress);
    // What ClipToRect would take, the document left as it is.
    tdeletecount CountClipToRect(const tsinglerect& rect, bool deleteInside) const;
    // Rebuilds the photo points from the project's photo table.
    void LoadPhotos();
    // A WGS84 point (degrees) in the document's stored coordinates; false, with (0, 0),
    // when the document's coordinate system has no conversion.
    bool GeoToMap(float& x, float& y, double longitude, double latitude) const;
    // A document point (stored coordinates) as WGS84 latitude and longitude (degrees),
    // through UTM zone 35, or zone 34 when the point lies west of 24 E; both 0 when the
    // document's system has no conversion or the point falls outside 22..29 E. The zone
    // switches at most once.
    void MapToGeo(float x, float y, double& latitude, double& longitude) const;

    // --- Drawing (map/forest/afiledraw.cpp); stop: the caller's cancel flag ---

    // The generation of the project's tables that the drawing reads (tpodtable::Generation,
    // and the attached cadastral maps' tcadattachments::TablesGeneration; 0 without
    // tables): a picture of the map is stale once it moved. LookAtTables first looks at
    // their files on disk, for another program's writes; Draw does so itself.
    uint64_t TablesGeneration() const;
    void LookAtTables();
    void Draw(bool& stop, trealcanvas& canvas);
    void DrawSelection(bool& stop, trealcanvas& canvas);
    void DrawLinesOfType(bool& stop, trealcanvas& canvas, uint8_t type);
    void DrawNumbers(bool& stop, trealcanvas& canvas);
    void DrawTexts(bool& stop, trealcanvas& canvas);
    void DrawUz(bool& stop, trealcanvas& canvas);
    void DrawDrobs(bool& stop, trealcanvas& canvas);
    void DrawPhotos(bool& stop, trealcanvas& canvas);
    void DrawPoints(bool& stop, trealcanvas& canvas);
    void DrawBlockRefs(bool& stop, trealcanvas& canvas);
    // The compartment, or with a name its sub-compartment (all its parts), centred in a
    // device rectangle at the current map scale, for a printed sketch; with fill only what
    // the sketch is of is shaded; rx, ry: device units per inch. Nothing for one that is
    // absent.
    void DrawOtdelSketch(bool& stop, trealcanvas& canvas, const tdevicerect& rect, std::string_view otdelNo, double rx,
                         double ry, bool fill, std::string_view podName = {});
    // The paper size (centimetres) of the sketch of the compartment, or with a name of its
    // sub-compartment: its bounds grown by factor of their size on each side; both 0 when
    // it is absent.
    void OtdelSketchSize(std::string_view otdelNo, std::string_view podName, double factor, double& width,
                         double& height);

    // --- Nearest-element searches (map/forest/afilesearch.cpp); x, y stored coordinates ---

    bool NearestLine(trealcanvas& canvas, float& footX, float& footY, int32_t& segment, float& distance, tline*& line,
                     float x, float y);
    bool NearestLineIn(trealcanvas& canvas, float& footX, float& footY, int32_t& segment, float& distance, tline*& line,
                       float x, float y);
    bool NearestUz(tuz*& sign, float x, float y);
    bool NearestPhoto(tphoto*& photo, float x, float y);
    bool TextAt(ttext*& text, float x, float y);
    bool DrobAt(tdrob*& fraction, float x, float y);
    bool NearestOtdel(totdel*& otdel, float x, float y);
    bool NearestPod(tcontour*& contour, totdel*& otdel, float x, float y);
    bool PodAt(trealcanvas& canvas, tcontour*& contour, totdel*& otdel, float x, float y);
    bool NearestPodNames(std::string& otdelNo, std::string& podName, float x, float y);
    bool NearestElement(trealcanvas& canvas, float& distance, float x, float y);

    // --- Compartments: the chain operations the element chains rely on ---

    // A new compartment of that number, unless one with an equal key is held.
    totdel* NewOtdel(std::string_view number);
    // Inserts the compartment into Otdels; false (the caller keeps it) for an equal key.
    bool AddOtdel(totdel* otdel);
    // Links the contour into the compartment's chain after every contour of an equal or
    // smaller name key. from: a contour of that chain to look for the place from (a reader
    // linking a compartment's contours in their order passes the one it linked last); it
    // is used only when its key is not above the new one's.
    void InsertPodInOtdel(totdel* otdel, tcontour* contour, tcontour* from = nullptr);
    // The first compartment whose Number equals the first 10 characters of number; it
    // becomes CurOtdel. A binary search of Otdels.
    bool FindOtdel(std::string_view number, totdel*& otdel);
    // The position of this very compartment in Otdels; -1 when the document does not hold it.
    // Compares addresses only, so a compartment already freed may be asked about.
    int32_t OtdelIndex(const totdel* otdel) const;
    // The compartment whose chain holds the contour (its Owner's first); none when no
    // compartment does.
    totdel* OtdelOfPod(const tcontour* contour) const;
    // Takes the contour out of its compartment's chain, and with backRefs out of its
    // lines' contour lists; false when no compartment holds it.
    bool UnlinkPod(tcontour* contour, bool backRefs);

    // Compartments and their lookups (map/forest/afile_otdel.cpp). Numbers and names are MIK texts;
    // keys are their first 10 characters.
    int32_t OtdelCount() const;
    int32_t PodCount() const;
    // The first compartment whose trimmed number equals the key (the first 10 characters of
    // number); CurOtdel unchanged. A few binary searches of Otdels.
    bool FindOtdelTrimmed(std::string_view number, totdel*& otdel);
    // The first contour of the compartment whose trimmed name equals the trimmed name.
    bool FindPodInOtdel(std::string_view name, const totdel& otdel, tcontour*& contour);
    // FindOtdel (trimmed number; it becomes CurOtdel), then FindPodInOtdel.
    bool FindPod(std::string_view otdelNo, std::string_view podName, tcontour*& contour);
    // FindOtdelTrimmed, then FindPodInOtdel.
    bool FindPodTrimmed(std::string_view otdelNo, std::string_view podName, tcontour*& contour);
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
    // While a cadastral thematic map is active, adds every cut-out contour to the inner
    // contours of the sub-compartment its cut-out link names (once).
    void LinkInnerPods();
    // The lists of inner contours are emptied and every sub-compartment that a cut-out names
    // has one (the others none), then LinkInnerPods fills them; CurOtdel stays as it was
    // unless LinkInnerPods moves it.
    void RebuildInnerPods();
    // A contour leaving the document: it is taken out of the inner-contour lists of the
    // contours the document holds, which must not keep it once it may be freed.
    void DropInnerRefs(const tcontour* contour);
    // Contours back in the document (the one given, and with chain the contours after it in
    // its chain): their inner-contour lists keep only contours the document holds (one
    // freed while they were out must not stay there), then LinkInnerPods links the cut-outs
    // again; CurOtdel stays as it was.
    void RelinkInnerPods(tcontour* contour, bool chain);
    // Map and net areas of every contour (cut-outs and linear objects taken off); with write
    // on and an enterprise code, changed areas and split origins go to the inventory.
    void CalcAreas(bool write);
    // Every contour recomputes its bounds and inner point, pending events processed first.
    void CalcContourShapes();

    // Checks of the map against itself and the inventory (map/forest/afile_checks.cpp). Each check
    // first deletes the error codes it writes, then adds a row per problem to the map's
    // error table; progress (or none) names the check and the compartment.
    // The five checks in order, then the composition areas, into the error table named
    // after ZemFile (the map's bare name when ZemFile is empty), beside the map.
    // Returns the number of live rows the error table holds afterwards.
    int32_t CheckMap(tfeedback* progress);
    // The five checks of CheckMap in order; at progress's stop request the check running
    // ends before its next compartment and the rest do not run: false then.
    bool RunChecks(tfeedback* progress, Terrdbfile& errors);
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
    // 213 for the AREA of COMPOSITE: future-composition rows whose area is over their
    // sub-compartment's project area, which the exchange-file import would refuse. Rows the
    // import wrote (they carry a line of the file) are left alone.
    void CheckCompositionAreas(tfeedback* progress, Terrdbfile& errors);
    // 221, 223 and 220 for the values the exchange-file import would find missing or wrong
    // (a name not in Cyrillic, an unknown EKATTE), by its own rule
    // (db/checks/zemrequired.h), with the table and field of the file. Rows the import
    // wrote are left alone.
    void CheckExchangeValues(tfeedback* progress, Terrdbfile& errors);
    // The contour's running number over the compartments in order, from 1 (the number the
    // exchange files give it); 0 when the document does not hold it.
    int32_t ContourNumber(const tcontour* contour) const;

    // Generated lines (map/forest/greben.cpp): the comb along the line as lines of p.LineType (kind
    // 2: one continuous line), filed in Undo as one group, which is returned; none when
    // nothing was made.
    tundogroup* MakeGreben(const tline& line, const tgrebenparams& p);

    // Forest map file
    // "BITMAP" values of the map file, kept as read while the document holds no rasters
    // of its own, so that saving writes them back.
    std::vector<std::string> BitmapLines;
};

} // namespace qm
