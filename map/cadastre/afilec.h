// `tafilec`: one cadastral map document in memory. It holds the cadastral map of one or
// more land territories: lines, texts, conventional signs and survey points filed into
// chains per type, and per land territory (tzeml, map/cadastre/zeml.h) six groups of cadastral
// contours (map/cadastre/cadgroup.h). A document is shown in a map window on its own or attached to
// a forest map document (map/cadastre/afilecs.h).
//
// Coordinates: every stored coordinate is an offset from the reference point (OriginX,
// OriginY); world = stored + origin. x grows to the east, y to the north; metres. Names and
// texts of the map are MIK bytes.
//
// The binary cadastral map file is read and written by the map-file layer (mapio/cadmap),
// which installs its routines in CadFileLinks() at start-up; LoadFromFile and SaveToFile go
// through them, and without them report that the format cannot be read or written.
//
// Drawing never opens a dialog: what fails while the document is drawn goes into
// DrawErrors (map/cadastre/drawerrors.h), which the window shows after the drawing.
//
// Main thread only. Nothing is drawn while Ready is 0.
#pragma once

#include "core/geometry.h"
#include "core/result.h"
#include "map/afilelinks.h"
#include "map/cadastre/drawerrors.h"
#include "map/elements/contourgroup.h"
#include "platform/dbase/dbfgeneration.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class tmapwindow;
class tafile;
class tcaditems;
class tcadgroup;
class tcontour;
class tfeedback;
class tline;
class MemIniFile;
class tmapobject;
class tpnt;
class tpnttree;
class tramka;
class trealcanvas;
class tstringgrid;
class ttext;
class tundohistory;
class tuz;
class tzeml;
class tzemlcollection;
struct tcoordtrans;
template <class T> class tpostree;

// What reading or saving a cadastral map file left out or mended, one text each
// (Windows-1251).
struct tcadfilereport {
    std::vector<std::string> Warnings;
};

// The codes of a failed cadastral file operation: its message belongs in the shared
// message dialog, or in the confirmation box with an OK button.
inline constexpr int CadFileShared = 1;
inline constexpr int CadFileConfirm = 2;

// Shows what a cadastral file operation answered: a failure's message in the dialog its
// code names, a success's warnings in the shared dialog; nothing for a failure without a
// message or a success without warnings. Never called while a map is drawn.
void ShowCadFileOutcome(const Result<tcadfilereport>& outcome);

// The nearest vertex data of a line search: the distance, the foot on the line and the
// point number at which the nearest segment starts.
struct tlinehit {
    float Distance = 1e30f;
    tsinglepoint Foot{0, 0};
    int32_t Segment = -1;
};

class tafilec : public tlinefile {
public:
    struct tuzchain {
        tuz* Head = nullptr;
        std::unique_ptr<tpostree<tuz>> Tree; // the signs of the type ordered by position
        // Made and freed where the sign is complete, which the tree's destructor needs (also
        // in the members' clean-up of an initialisation).
        tuzchain();
        ~tuzchain();
        tuzchain(const tuzchain&) = delete;
        tuzchain& operator=(const tuzchain&) = delete;
    };
    struct tpntkind {
        tpnt* Head = nullptr;
        std::unique_ptr<tpnttree> Tree; // the points of the kind in the order of ComparePnt
    };

    // An empty document owned by the window (which may be none), with the extent given as
    // its bounds and home extent.
    tafilec(tmapwindow* owner, const tsinglerect& extent);
    // Writes the plan kinds of the territories and the sketch setting into the map's
    // settings file (file name with ".ini"), unless that file is locked or read-only; then
    // frees every element, territory and item.
    ~tafilec() override;
    tafilec(const tafilec&) = delete;
    tafilec& operator=(const tafilec&) = delete;

    tmapwindow* Owner = nullptr;
    double ShiftX = 0, ShiftY = 0;   // reference point of a file less the one held before
    double OriginX = 0, OriginY = 0; // reference point
    std::array<float, 4> CornerX{};  // the four sheet corners
    std::array<float, 4> CornerY{};
    int32_t HeaderValue = 1; // kept as read, not used
    std::array<tline*, 256> LineChains{};
    std::array<tuzchain, 1511> UzChains{};
    std::array<ttext*, 251> TextChains{};
    std::unique_ptr<std::array<tpntkind, 53>> PntKinds;
    // The layout of the file read: V6.11 or older, V6.17 and later, V6.21 and later, V6.22
    // and later (1 each when true).
    std::array<uint8_t, 4> VersionFlags{};
    std::string Version;                    // such as "V6.23"
    std::array<std::string, 4> HeaderTexts; // texts A to D of the file, MIK, kept as read
    std::unique_ptr<tundohistory> Undo;
    std::unique_ptr<tzemlcollection> Zemls;
    // The map frame and title block; its box (world y growing upwards) places the sheet
    // items and the labels of contours cut by it. The file reader sets the box to the
    // document's extent.
    std::unique_ptr<tramka> Frame;
    tzeml* CurZeml = nullptr;
    // Search state: the last contour found by number (FindContourCached), the contour last
    // picked in the map window, and the group number of the contour a point search found.
    tcontour* FoundContour = nullptr;
    tcontour* PickedContour = nullptr;
    int32_t FoundGroup = 0;
    uint8_t Ready = 0;
    // The extent the map had when it was made or imported; the file keeps it.
    tsinglerect HomeExtent{0, 0, 0, 0};
    float Scale = 0; // map-scale denominator when the file was written
    // The file cannot be written: in use, write-protected, or read only in part.
    uint8_t ReadOnly = 0;
    uint8_t Saved = 1; // no unsaved changes
    int32_t CoordSystem = -1;
    std::chrono::system_clock::time_point Date; // modification time of the file read or written
    uint8_t SpareFlag = 1;
    std::unique_ptr<tcaditems> Items;
    float ItemScale = 1.0f; // scale factor of the file's header, kept as read
    // The file's raster collection as it was read, written back unchanged while the
    // document holds no raster collection of its own; empty for a new document.
    std::string RasterBytes;
    // The raster images under the map, drawn first; none when the map has no rasters.
    std::unique_ptr<tmaprasters> Rasters;
    // Two one-byte settings of the file's header (0 and 2 for a new document), kept as read.
    std::array<uint8_t, 2> HeaderBytes{0, 2};
    tafile* Forest = nullptr; // the forest document it is attached to, if any
    // That document's reference point (x, y), onto which the map is read when it is first
    // used; set by the forest document, which outlives the maps attached to it.
    std::function<std::pair<double, double>()> ForestOrigin;
    uint8_t Visible = 1;
    uint8_t Loaded = 0;
    // Whether the document holds its points coarser than its file does: read onto a
    // reference point (an attached map onto its forest map's) so far from them that their
    // offsets step by about a millimetre or more. Set when an attached map is read, kept
    // while it is converted; the contours' coordinate lists then come from the file
    // (FillContourGrid).
    bool HeldCoarsely = false;
    // Whether the territories' plan kinds in memory are the map's own (read from its file or
    // made in this run). A map attached by name and never read holds only defaults, and
    // writing those into its ".ini" on closing would overwrite the user's saved ones.
    bool SettingsKnown = true;
    // The sketch template this map was read with: an index into the templates of the
    // compartment sketch, kept in its ".ini" (section "SKICA", key "скица"); -1 while it has
    // none.
    int32_t SketchTemplate = -1;
    // What failed while the document, its thematic maps or its linked maps were drawn, or
    // while it was read on first use; the window takes the texts after the drawing.
    tdrawerrors DrawErrors;

    // --- Land territories ---
    // Makes the territory of the EKATTE code current, making it when the document has none.
    void SelectZeml(std::string_view code);
    // Selects the territory of the name's first five characters and returns the group the
    // file reader fills (see the .cpp).
    tcadgroup* NewGroup(std::string_view name);
    // The expanded path; every territory whose tables were never made opens them (a
    // failure is kept in the territory's TablesStatus).
    void SetFileName(const std::string& path);
    // The group of that name in any territory: its 1-based position, its territory current.
    bool FindGroupName(std::string_view name, int32_t& position);
    void TestTerritoryTables(tfeedback* progress);
    void CalcTerritoryAreas(bool store);
    // Records in DrawErrors the failure of every territory whose tables could not be
    // opened: a drawing shows the map without their data.
    void RecordTerritoryFailures();

    // --- Filing (each clears BoundsValid) ---
    void InsertLine(tline* line, uint8_t type);
    void InsertText(ttext* text, int32_t type);
    // False, with the sign left to the caller, when the type's tree holds one at its place.
    bool InsertUz(tuz* sign, int32_t type);
    // False, with the point left to the caller, when the kind's tree holds an equal point.
    bool InsertPoint(tpnt* point, int32_t kind);
    void UnlinkText(ttext* text);
    // Appends the contour to group n (1..6) of the current territory; false, with the
    // contour left to the caller, when there is no current territory or n is out of range.
    bool InsertContour(int32_t n, tcontour* contour);
    void RemoveContour(tcontour* contour);

    // --- Lookups and counts ---
    bool FindContour(std::string_view number, int32_t n, int32_t objectNo, tcontour*& contour);
    bool FindContourCached(int32_t n, std::string_view number, int32_t objectNo);
    int32_t CountLines() const;
    int32_t CountTexts() const;
    int32_t CountContours() const;
    void DetermineLevels(bool fromTypes, tfeedback* progress);
    void LinkInnerContours();
    // Every group of every territory, territory by territory, group 1 first.
    void ForEachGroup(const std::function<void(tzeml&, tcadgroup&)>& visit) const;

    // --- Searches (map/cadastre/afilecsearch.cpp); a smaller distance wins, ties keep the first ---
    bool NearestContour(const tsinglerect& rect, tcontour*& contour, float& distance, float x, float y);
    bool NearestSign(tuz*& sign, float& distance, float x, float y);
    bool NearestText(ttext*& text, float& distance, float x, float y);
    bool NearestPoint(tpnt*& point, float& distance, float x, float y);
    bool NearestLine(trealcanvas& canvas, tlinehit& hit, tline*& line, float x, float y);
    bool NearestElement(trealcanvas& canvas, tmapobject*& element, float& distance, float x, float y);
    bool ContourAtPoint(const tsinglerect& rect, tcontour*& contour, tline*& line, int32_t& group, float x, float y);
    bool ContourAtPointAll(tcontour*& contour, int32_t& group, float x, float y);

    // --- Drawing passes (map/cadastre/afilecdraw.cpp) ---
    // Each pass records a failure in DrawErrors and ends where it got; none opens a dialog.
    void Draw(bool& stop, trealcanvas& canvas, bool withItems);
    void DrawColor(bool& stop, trealcanvas& canvas, bool withItems, uint32_t colour);
    void DrawPen(bool& stop, trealcanvas& canvas, bool withItems);

    // --- Coordinate systems (map/cadastre/afilectransform.cpp) ---
    // Converts the map from system `from` into system `to` (-1..10) through the record of
    // the pair. False, with the map left as it was, when a number is out of range or the
    // pair has no conversion; true (nothing to do) for the same system on both sides.
    [[nodiscard]] bool ChangeCoordSystem(int from, int to, bool roundOrigin, double originX, double originY);
    void TransformCoords(const tcoordtrans& record, bool roundOrigin, double originX, double originY);

    // --- Contour tables and showing a contour ---
    // The vertices of the contour with that number in the grid, absolute; from the file read
    // on its own (ReadAlone, once for each name and date of the file) when the document holds
    // them coarsely, and as held when that file cannot be read or lacks the contour.
    void FillContourGrid(int32_t n, tstringgrid& grid, bool all, int32_t objectNo, int64_t number);
    bool ShowContour(int32_t n, bool select, int32_t objectNo, int64_t number);
    bool ShowContourByText(int32_t n, std::string_view number, int32_t objectNo, bool select);

    // --- Reading, saving and extent ---
    // They stay silent: a failure (a message in Windows-1251 naming the file or its
    // extension) and the warnings of a success are for the caller to show.
    // Reads a binary cadastral map file into the document (an empty one, or one whose
    // reference point is set: the file's coordinates are then moved onto it). A file read
    // only in part fails and leaves the document holding that part, read-only. Every caller
    // passes the option 0.
    [[nodiscard]] Result<tcadfilereport> LoadFromFile(const std::string& fileName, tfeedback* progress, int option);
    // Reads by extension: ".A", ".BAK" and ".REC" as binary cadastral map files; ".CAD"
    // through ImportCad (a saved ".a" beside it); ".ZEM" through ImportZem; ".DXF"
    // only names the document after the file with ".a" and fails; any other fails with
    // "Грешен файл <extension>". Ready is 0 while it runs and 1 afterwards.
    [[nodiscard]] Result<tcadfilereport> OpenByExt(const std::string& fileName, tfeedback* progress, int option);
    // Reads a cadastral exchange file (".CAD"); unless silent the document is named after it
    // with ".a" and saved there when the reading succeeded. Without the exchange reader
    // installed it fails with a message.
    [[nodiscard]] Result<tcadfilereport> ImportCad(const std::string& fileName, tfeedback* progress, bool silent,
                                                   int option);
    // Reads the cadastre of a ZEM file; the document is named after it with ".a" and left
    // unsaved. Without the reader installed it fails with a message.
    [[nodiscard]] Result<tcadfilereport> ImportZem(const std::string& fileName, tfeedback* progress, int option);
    // Opens the tables of every territory.
    void OpenZemls(tfeedback* progress);
    // Writes the document as a binary cadastral map file under the name; with backup the
    // previous file becomes the ".BAK". A read-only document, or one that cannot be
    // written, leaves the file, its backup and the saved flag as they were.
    [[nodiscard]] Result<tcadfilereport> SaveToFile(const std::string& fileName, bool backup = true);
    // The extent from the elements that pass the filter (all without one): the lines'
    // bounds and the positions of points, texts and signs, or with expanded their whole
    // bounds, and the label points of the contours; (0, 0, 1000, 1000) when nothing counts.
    void RecalcBounds(const std::function<bool(const tmapobject&)>& filter = {}, bool expanded = false);
    // The map's sketch template from its settings, which the sketch then uses; a map whose
    // settings name none takes the sketch's current one as its own.
    void ReadSketchTemplate(const MemIniFile& ini);
    // The sketch template in force into the map's settings: the sketch's current one, which
    // the user may have changed while the map was open (without the sketch, the one read;
    // nothing while there is none).
    void WriteSketchTemplate(MemIniFile& ini) const;
    // Notes how the file FileName looks now (identity, size and time), as the document was
    // just read from it or written to it; FileChanged then says whether another program has
    // written or replaced it since. Unknown (never changed) before the first note, and while
    // the file cannot be looked at.
    void NoteFileLook();
    bool FileChanged() const;

private:
    // The file read on its own for FillContourGrid, and the name, date and size it was read
    // at; FileCopy reads it again when any of them changed.
    tafilec* FileCopy();
    std::unique_ptr<tafilec> fileCopy_;
    std::string fileCopyKey_;
    std::optional<DbfDiskLook> fileLook_;
};

// The 1970 zone (3, 5, 7, 9) of the extent's first corner (left, top) with the reference
// point added; when that gives none, of the opposite corner; 0 when neither lies in a zone.
int Zone1970OfRect(const tsinglerect& extent, double refX, double refY);

// Whether the point lies in the box of the text (see the .cpp); false for a text without
// characters or on another layer than the current one.
bool TextBoxContains(const ttext& text, float x, float y);

// What the cadastral documents ask of the map windows. The window layer sets the routines
// at start-up; without them nothing is shown.
struct tcadwindowlinks {
    // A progress window with the caption, shown until it is destroyed, with the busy cursor.
    std::function<std::unique_ptr<tfeedback>(std::string_view caption)> MakeProgress;
};
tcadwindowlinks& CadWindowLinks();

// The compartment sketch's current template, which a cadastral map takes over when it is
// read and keeps when it closes. The report layer sets the routines when it makes its
// sketch settings; without them a map keeps its template to itself.
struct tcadsketchlinks {
    std::function<int32_t()> CurrentTemplate;
    std::function<void(int32_t)> UseTemplate;
};
tcadsketchlinks& CadSketchLinks();

// The binary cadastral map file (mapio/cadmap). The map-file layer sets the routines at
// start-up; without them a document can neither be read nor saved.
struct tcadfilelinks {
    // Reads the file into the document (silently, as tafilec::LoadFromFile).
    std::function<Result<tcadfilereport>(tafilec& doc, const std::string& fileName, tfeedback* progress)> Load;
    // Writes the document under the name, with or without the ".BAK" backup (silently).
    std::function<Result<tcadfilereport>(tafilec& doc, const std::string& fileName, bool backup)> Save;
    // Reads the file into an empty document that does not take its name: no territory's
    // tables, no settings, the file's own reference point (silently).
    std::function<Result<tcadfilereport>(tafilec& doc, const std::string& fileName)> ReadAlone;
    // Reads a cadastral exchange file (".CAD") into the document (the cadastre layer,
    // cadastre/cadfile, sets it); as tafilec::ImportCad.
    std::function<Result<tcadfilereport>(tafilec& doc, const std::string& fileName, tfeedback* progress, bool silent,
                                         int option)>
        ImportCad;
    // Reads the cadastre of a ZEM file into the document; as tafilec::ImportZem.
    std::function<Result<tcadfilereport>(tafilec& doc, const std::string& fileName, tfeedback* progress, int option)>
        ImportZem;
};
tcadfilelinks& CadFileLinks();

} // namespace qm
