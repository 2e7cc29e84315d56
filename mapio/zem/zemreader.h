// The reader of one ZEM file (mapio/zem/zemimport.h ReadZemBlocks): it walks the lines
// once, files the elements of the layer blocks into the document, keeps the contours by
// their numbers for the control block and the tables, and hands each table block to its
// table reader (mapio/zem/zemtable.h). Private to the ZEM reader.
//
// Ownership: lines, texts and signs go to the document as they are read. A contour
// belongs to the reader until a table row links it into a compartment; the contours no row
// linked are taken out of their lines and freed when the reader ends.
//
// Coordinates of the file are absolute northing and easting less its REFERENCE; the
// document's are easting (x) and northing (y) less its own reference point; the offset
// between the two is added to every position read. Main thread only.
#pragma once

#include "mapio/zem/zemcodes.h"
#include "mapio/zem/zemimport.h"
#include "mapio/zem/zemtext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qm {

class tafile;
class tcontour;
class tline;
class totdel;
class tuz;

namespace zem {

// The contours of a layer with one number: the first read, then the others.
struct tcontournode {
    tcontour* First = nullptr;
    std::vector<tcontour*> More;
};
using tcontourtree = std::map<int64_t, tcontournode>;

class tzemreader {
public:
    tzemreader(tafile& doc, std::string_view bytes, const tzemreadcontext& context);
    ~tzemreader();
    tzemreader(const tzemreader&) = delete;
    tzemreader& operator=(const tzemreader&) = delete;

    bool ReadBlocks();

    // --- What the table readers use ---
    tafile& Doc() { return doc_; }
    const tzemreadcontext& Context() const { return context_; }
    int Version() const { return version_; }
    const std::string& HeaderEknm() const { return eknm_; }
    tcontourtree& ForestTree() { return forest_; }
    tcontourtree& CadastreTree() { return cadastre_; }
    // The next line of the file (stepping the progress); false at its end, once the
    // progress's stop request has come and once a table write has failed.
    bool NextLine(std::string_view& line);
    int32_t LineNumber() const { return lines_.Number(); }
    // An error row of table kind 0 at the line (0: the current one).
    void AddError(int code, int64_t ipara, int32_t line = 0);
    void AddRow(const terrrec& rec);
    // The two lines of the progress window (Windows-1251); the second alone keeps the first.
    void ShowLabels(std::string_view first, std::string_view second);
    void ShowSecondLabel(std::string_view text);
    // The compartment of that number (MIK), made when the document has none.
    totdel* OtdelOf(const std::string& number, bool& made);
    // Whether a table row has named the contour.
    bool Named(const tcontour* contour) const { return named_.count(contour) != 0; }
    void MarkNamed(const tcontour* contour) { named_.insert(contour); }
    // Names the contour (MIK) and links it into the compartment.
    void LinkContour(tcontour* contour, totdel* otdel, const std::string& name);
    // True the first time a stand (its OTDEL and PODOTDEL texts) is asked about: a name not
    // in Cyrillic (223) is one error of the stand, as the data test finds it, not one of
    // each of its rows in the four tables.
    bool FirstNameError(std::string_view otdel, std::string_view pod) {
        return nameErrors_.emplace(std::string(otdel), std::string(pod)).second;
    }

private:
    // The line just read is read again by the next NextLine.
    void Unread() { pending_ = true; }

    bool ReadHeader();
    void ReadLayer(std::string_view rest);
    void ReadControl();
    void ReadTable(std::string_view rest);
    void SkipTo(std::string_view endWord);

    // Layer records (mapio/zem/zemlayer.cpp); each leaves the line after its record unread.
    void ReadPoint(std::string_view rest);
    void ReadSign(std::string_view rest);
    void ReadText(std::string_view rest);
    void ReadLine(std::string_view rest);
    void ReadContour(std::string_view rest);
    void ReadSides(tcontour& contour);
    // A position of the file (northing, easting words) in the document; false, with an
    // error row, when either is not a number of the map's range.
    bool ReadPosition(std::string_view northing, std::string_view easting, float& x, float& y);
    tcontournode* FindContour(int64_t number);
    // Links the sign into the chain of the type unless one of that type stands within 0.5
    // in x and y; false (the caller frees it) then.
    bool PlaceSign(tuz* sign, int type);

    // After the end of the file.
    void Finish();
    void FreeUnlinkedContours();

    tafile& doc_;
    tzemlines lines_;
    tzemreadcontext context_;
    tzemcodemaps codes_;
    std::string_view line_; // the line read last
    bool pending_ = false;
    int version_;
    std::string eknm_;
    double offsetX_ = 0, offsetY_ = 0;
    tcontourtree forest_, cadastre_;
    tcontourtree* current_ = nullptr; // the tree of the layer read last
    std::unordered_map<int32_t, tline*> layerLines_;
    std::unordered_map<const tcontour*, double> controlAreas_;
    std::unordered_map<tcontour*, std::string> outerNumbers_;
    std::unordered_set<const tcontour*> named_;
    std::set<std::pair<std::string, std::string>> nameErrors_; // stands given a 223
    std::vector<tcontour*> created_;
    std::unordered_map<std::string, totdel*> otdels_;
    std::unordered_map<uint64_t, std::vector<tuz*>> signCells_; // signs by type and half-metre cell
    bool signCellsFilled_ = false;
    int32_t progressStep_ = 0;
    bool stopped_ = false; // the progress's stop request came: no line is read any more
    bool failed_ = false;  // a table write failed: no line is read any more
    bool ended_ = false;   // the lines ran out (not stopped, not failed)
    std::string firstLabel_;
};

} // namespace zem
} // namespace qm
