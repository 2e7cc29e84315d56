// The reader of a cadastral exchange file (".CAD"): it turns the file into one land
// territory of a cadastral map document: survey points, lines, texts, signs and contours,
// the rows of the territory's cadastre tables, and the reading protocol beside the map.
//
// A reader lives for one file: made over the file's bytes, OpenText (which refuses a file
// whose block frame is damaged before anything is touched), ReadBlocks once, CloseText.
// The HEADER block is read here (cadheader.cpp), the LAYER and CONTROL blocks in
// cadlayer.cpp, the TABLE blocks in cadtables.cpp and cadrows.cpp, the passes after the
// end of the file in cadfinish.cpp.
//
// Questions go to the dialogs of core and to the prompts the shell installs
// (CadPrompts()); the protocol is opened through CadProtocolOpener.
//
// Texts of the document are MIK, table values and messages Windows-1251, paths UTF-8.
// Main thread only.
#pragma once

#include "cadastre/cadfile/cadbefore.h"
#include "cadastre/cadfile/cadsource.h"
#include "core/result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

class tafilec;
class tcontour;
class tfeedback;
class tintcodemap;
class tline;
class tstrcodemap;
class tzeml;

// The choice dialog the shell serves: the question, its answers, the preselected one; the
// index chosen, -1 when the dialog is closed.
class tcadprompts {
public:
    virtual ~tcadprompts() = default;
    virtual int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) = 0;
};
// The installed prompts; none (the choice counts as closed) until the shell sets them.
tcadprompts*& CadPrompts();

// Opens the protocol file (UTF-8 path) in the program the system associates with it. Does
// nothing until the shell's launcher is installed here.
using tcadprotocolopener = void (*)(const std::string& path);
extern tcadprotocolopener CadProtocolOpener;

// The name a "PROGRAM" header line must carry for the particular producing program's
// conventions; none is known, so no file is read by them.
inline constexpr std::string_view SpecialProducerName = "";

// The largest number a contour or a table key keeps (ten characters).
inline constexpr int64_t MaxCadNumber = 9999999999;

// A label position given by a reference text, applied to its contour at the end.
struct tcadlabel {
    enum Kind { SI, AN, NU } kind = NU;
    std::string key; // the contour's number as text, trimmed
    int32_t layerKind = 0;
    float x = 0, y = 0, angle = 0;
};

class TinCadfile {
public:
    enum class Variant { Cad, ByExt, Zem };

    // The reader over the bytes of the file (which must outlive it); the code page is
    // detected when asked, else the lines are taken as they are.
    TinCadfile(Variant variant, std::string fileName, std::string_view bytes, bool detectCodePage, tfeedback* progress,
               tafilec* document);
    virtual ~TinCadfile();
    TinCadfile(const TinCadfile&) = delete;
    TinCadfile& operator=(const TinCadfile&) = delete;

    // Splits and counts the lines and checks the frame of the blocks; a damaged file is
    // refused with a message naming the block and the line.
    Status OpenText();
    // The blocks of the file; false when the HEADER failed, a table could not be written or
    // the progress was asked to stop. Writes the protocol. The tables of every territory the
    // file names are kept as they were before (TablesBefore) and put back unless the reading
    // ends well, with one message for a failure or a stop.
    bool ReadBlocks();
    void CloseText() {}

    // --- Settings the caller may change before ReadBlocks ---
    bool ForestMode = false;
    bool Silent = false;
    bool ShowProtocol = true;
    double OffsetX = 0, OffsetY = 0;
    // Where the tables as they were before are kept: the caller's, when the reading is one
    // step of its own (its map still to be saved); the reader's own otherwise.
    void KeepTablesIn(tcadtablesbefore& before) { before_ = &before; }
    tcadtablesbefore& TablesBefore() { return *before_; }
    // The land territories the file names (EKATTE codes, five digits), known after
    // OpenText: those whose tables the reading may write.
    std::vector<std::string> Territories() const;
    // Whether the ".CAD" file has its HEADER and no LAYER, CONTROL or TABLE block: nothing
    // of a territory to read.
    bool HeaderOnly() const;

    // --- State, read by tests and callers ---
    const Variant Kind;
    int32_t Version = 100;
    bool Merge = false;
    bool DottedIds = true;
    bool SpecialProducer = false;
    // The COORDTYPE as the file gives it (Windows-1251) when it names no system the program
    // knows; empty otherwise.
    std::string UnknownSystem;
    uint16_t LevelMask = 0xFFFF;
    int CodePage = 0;
    size_t LineCount = 0;
    size_t LineNo = 0;
    // The protocol lines written so far (Windows-1251) and where they are saved.
    const std::vector<std::string>& Protocol() const { return protocol_; }
    std::string ProtocolPath() const;

    // --- Used by the table readers ---
    void WriteProtocol(std::string text);
    // A table of the territory could not be written (a put that failed, or what the
    // database layer reports while the file is read): the first failure stops the reading,
    // nothing is written after it, and it is the one message shown. Later ones add nothing.
    void WriteFailed(const std::string& message);
    // A table could not be written, or the progress was asked to stop.
    bool Stopped() const;
    // A message of a record (naming its line) shown once with the file's name, the progress
    // window aside meanwhile; it goes to the protocol as it is, every time.
    void ShowOnce(const std::string& key, const std::string& text);
    // Why the file is not read, shown as an error: the progress window goes first, since
    // nothing more is read and it stays on top of the message.
    void ShowRefusal(const std::string& text);
    bool NextLine(std::string& line);
    tafilec& Doc() { return *doc_; }
    tzeml* Zeml() const;
    std::unique_ptr<tintcodemap> MestnostMap, IzdatelMap, ZapovedMap;
    std::unique_ptr<tstrcodemap> UlicaMap;
    std::set<std::string> PersonList;
    std::vector<tcadlabel> LabelList;
    // The contours read, by number, per index (cadastre, regulation, forest).
    using tcontourindex = std::unordered_multimap<int64_t, tcontour*>;
    tcontourindex CadIndex, RegIndex, LesoIndex;
    tcontourindex* CurrentIndex = &CadIndex;
    int32_t LayerKind = 1;
    std::string LayerName;
    uint8_t Floor = 127;
    // Provisional references resolved at the end, kept here and never in table columns:
    // the address codes of parcels (by key), of persons (by identifier), and the rights
    // waiting for their document (written at the end).
    std::map<std::string, int64_t> ParcelAddress;
    std::map<std::string, int64_t> PersonAddress;
    struct tpendingright;
    std::vector<std::unique_ptr<tpendingright>> PendingRights;
    // The rows of the rights table this reading wrote: none of them is overwritten by a
    // later right of the same reading.
    std::set<uint32_t> RightsWritten;
    std::string DocFolder; // the territory's folder, with its separator
    bool HaveDocs = false, HaveAddresses = false;
    std::string TableName; // of the block being read, for messages

    // The scale the file was made at (VERSION 3.00 and later: 1:1000; "SCALE 1:n"): the
    // sizes of its texts where a label position depends on them. 0 while the file names
    // none: the program's scale then. The program's own scale is never changed by a file.
    float FileScale = 0;
    float LabelScale() const;

    // Conversions of the file's texts.
    std::string ToMik(std::string_view line) const { return CadLineToMik(line, CodePage); }

protected:
    tfeedback* progress() const { return progress_; }
    virtual bool RecogniseLayer(const std::string& name);
    bool ReadHeader();
    virtual void ReadTable(std::string rest);
    virtual void FinishImport();
    void ResolveStreets();
    void ResolveInnerContours();
    void ResolveDocuments();
    void ResolveAddresses();
    void ResolveLocalities();
    void DeriveOwnershipKinds();
    void PlaceLabels();
    // Deletes the reading's temporary tables of documents and addresses that are left.
    void DropScratchTables();

    void ReadLayer(std::string rest);
    void ReadControl(std::string name);
    void ReadRelation(std::string outer, std::string inner, bool surround);
    void SkipUntil(std::string_view endWord);
    void BuildCodeTables();

private:
    struct tlinekey {
        int32_t number;
        uint8_t floor;
        bool operator<(const tlinekey& o) const { return number != o.number ? number < o.number : floor < o.floor; }
    };
    // Records of a layer; each leaves the next unread line in line_ (have_ false at the end).
    void ReadPoint(std::string rest);
    void ReadLineRecord(std::string rest);
    void ReadText(std::string rest);
    void ReadSign(std::string rest);
    void ReadContour(std::string rest);
    void Advance();
    int32_t LineType(int32_t code);
    int32_t TextType(int32_t code);
    int32_t SignType(int32_t code);
    int32_t PointKind(int32_t code);
    int64_t ContourNumber(const std::string& word, int32_t& objectNo, bool cadLayer);
    int64_t DecodeNumber(const std::string& word, int32_t& objectNo, bool cadLayer);

public:
    // A position of the file (X northing, Y easting) in the document's frame: x east, y north,
    // offsets from the document's reference point, as read (doubles).
    struct tposition {
        double x = 0, y = 0;
    };
    // The position of (north, east). An empty document whose reference point lies more than
    // 8 km from the first position takes the whole kilometre nearest it, so that its singles
    // keep the file's precision.
    tposition Position(double north, double east);
    // The area of a contour from its vertices as read, square metres; false when a vertex
    // was not read here.
    bool AreaAsRead(const tcontour& contour, double& area) const;

private:
    // Keeps the position of vertex n of the document's point registry as read.
    void KeepAsRead(int32_t n, const tposition& at);

    bool originChecked_ = false;
    // The vertices added by this reading as read, from point number asReadFirst_ on.
    int32_t asReadFirst_ = -1;
    std::vector<tposition> asRead_;

    std::string fileName_;
    std::string_view bytes_;
    bool detect_ = false;
    tfeedback* progress_ = nullptr;
    tafilec* doc_ = nullptr;
    std::unique_ptr<tcadlines> lines_;
    std::vector<std::string> protocol_;
    std::set<std::string> shown_;
    std::string line_;
    bool have_ = false;
    bool shemi_ = false;
    std::map<tlinekey, tline*> lineIndex_;
    // Exchange code -> type (point kind), the first type of the nomenclature with the code.
    std::unordered_map<int32_t, int32_t> lineCodes_, textCodes_, signCodes_, pointCodes_;
    bool referenceSeen_ = false, versionSeen_ = false;
    // The file is a ".CAD" of its HEADER alone: the header names its territory and selects
    // none, and the reading is refused once the header has been checked.
    bool headerOnly_ = false;
    bool territoryNamed_ = false;     // a territory code was read while headerOnly_
    bool finishing_ = false;          // the passes after the end of the file run
    std::optional<std::string> stop_; // why the reading stopped (Windows-1251)
    tcadtablesbefore ownBefore_;
    tcadtablesbefore* before_ = &ownBefore_; // not owned when the caller's
};

// The settings object "CAD" of the cadastre, registered once (the reading does not consult
// its keys).
void RegisterCadSettings();

} // namespace qm
