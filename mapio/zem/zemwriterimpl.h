// The writer object of one ZEM export (mapio/zem/zemwriter.h): it walks the document and
// the enterprise's tables once and collects both files in memory. Private to the writer.
#pragma once

#include "mapio/zem/zemprotocol.h"
#include "mapio/zem/zemwriter.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

class tafile;
class tcontour;
class tfeedback;
class tgs;
class tline;
class totdel;

namespace zem {

class tcadfile {
public:
    tcadfile(tafile& doc, int version, tfeedback* progress);
    ~tcadfile();
    tcadfile(const tcadfile&) = delete;
    tcadfile& operator=(const tcadfile&) = delete;

    tzemoutput Write();

    // The code a line is written with: 535 / 536 for a double road of type 30 / 33, else
    // its type's ZEM code.
    static int LineCode(const tline& line);
    static int ContourCode(const tcontour&) { return 2; }
    static void ClearLineFlag(tline& line);

private:
    // --- Output (lines end with CR LF) ---
    void Put(std::string_view text) { out_.append(text); }
    void Eol() { out_.append("\r\n"); }
    void Line(std::string_view text) {
        Put(text);
        Eol();
    }
    void Warn(std::string text);
    // Once per export: texts with line breaks were written on one line.
    void JoinedWarning();
    void Progress(std::string_view caption, int32_t range);
    // One step of the gauge; false once the stop request has come (the writer then ends).
    bool Step();

    void Header();
    void Lines();
    void Otdels();
    void Texts();
    void Drobs();
    void Signs();
    void Control();

    // Tables (mapio/zem/zemwritetables.cpp).
    void Tables();
    void Podotdeli();
    void Sections();
    void Podotdeli1();
    void Woodtype();
    void Composite();
    // One warning naming the sub-compartments whose rows have no contour on the map.
    void RowsWithoutContour();
    // Whether the stand's row was deleted by another program: its contours are left out of
    // the file (noted in gone_), as a save writes no row for it.
    bool RowGone(const totdel& otdel, const tcontour& contour);
    // What the pass could not write into the project's tables, with the stands left out for
    // it, as one message (tzemoutput::Tables).
    std::string TablesText() const;
    // From 2.10, what refuses the export: the stands written as C records whose rows name a
    // land territory (not 0) that the territory table lacks, named; empty when there are none.
    std::string StandsWithoutTerritory();
    void TableStart(int kind);
    // A text value of a table in the DOS code page; a comma, which would split the value,
    // becomes ';' with one warning per field.
    std::string TableText(std::string_view ansi, std::string_view field);
    // A DOS text with its commas mended as TableText.
    std::string Mended(std::string text, std::string_view field);
    // The sub-compartment name of a contour (MIK, trimmed, commas mended as TableText).
    std::string PodName(const tcontour& contour);
    std::string Dl();

    tafile& doc_;
    tgs* gs_;                    // the document's, or empty_
    std::unique_ptr<tgs> empty_; // an enterprise without tables when the document has none
    int version_;
    tfeedback* progress_; // not owned; may be null
    std::string out_;
    std::vector<std::string> warnings_;
    int32_t textCount_ = 0;
    int32_t pointCount_ = 0; // always 0
    int32_t signCount_ = 0;
    int32_t lineCount_ = 0;
    int32_t contourCount_ = 0;
    std::string layer_ = "LESO";
    std::unordered_set<const tline*> written_;
    // The contours written as C records, in file order, with their compartments.
    struct tcontourrow {
        const totdel* Otdel;
        const tcontour* Contour;
    };
    std::vector<tcontourrow> rows_;
    std::string protocol_;
    std::set<std::string> commaFields_; // fields whose commas were mended
    std::set<int32_t> missingTerritories_;
    std::set<const tcontour*> gone_;       // the contours of stands whose rows went
    std::vector<std::string> goneStands_;  // those stands, "30/и" (Windows-1251)
    std::set<std::string> goneRefusals_;   // their areas' refusals, as the area pass reports them
    std::vector<std::string> areaReports_; // what the area pass could not write
    bool joinedWarned_ = false;
    bool stopped_ = false;
};

} // namespace zem
} // namespace qm
