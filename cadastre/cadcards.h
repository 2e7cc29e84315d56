// The headless side of the parcel and building cards, the number search and the ownership
// form: the typed identifier, the basic-category area, the record-kind texts, the detail
// statements of a parcel, the clipboard text of a vertex list, the ownership-kind rule and
// the short history lists of recent entries.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tstringgrid;

// A typed cadastral identifier "R", "R.P" or "R.P.B": every part digits only (blanks around
// a part allowed), P at most 9 999, B at most 99, the number within 64 bits. None for an
// empty part ("12."), more than three parts, other characters, or an overflow.
std::optional<int64_t> ReadTypedCadId(std::string_view text);

// The area of the basic category: PLOST less A2 and A3 (square metres), shown in decares
// "%7.3f"; empty when that is not above 0.
std::string CalcPlosht(double plost, double a2, double a3);

// The record kind of a DATATYPE text: "1" project, "5" historic, anything else normal.
enum class tcadkind : uint8_t { Normal, Project, Historic };
tcadkind CadKindOf(std::string_view datatype);
// "Нормален имот", "Проектен имот", "Исторически имот".
std::string ParcelKindText(tcadkind kind);
// "Нормална сграда", "Проектна сграда", "Историческа сграда".
std::string BuildingKindText(tcadkind kind);
// Black, green or red as 0x00BBGGRR.
uint32_t CadKindColour(tcadkind kind);

// A territory code fit for a table name: five digits.
bool IsEkatteCode(std::string_view ekatte);

// The buildings of a parcel: KE rows numbered parcel + 1 to parcel + 99 with a building row
// in SG and the parcel's record kind (quoted).
std::string ParcelBuildingsSql(std::string_view ekatte, int64_t parcel, std::string_view datatype);
// The forest parcels crossing a parcel (GI joined with LE).
std::string ParcelForestSql(std::string_view ekatte, int64_t parcel);
// "Намерени са N запис за сгради" (count 1) or "... записа за сгради".
std::string FoundBuildingsText(int count);

// The rows 1 .. RowCount-1 of a vertex grid as lines of columns 1 to 4 joined by tabs and
// ended by CR LF (column 4 lies outside the grid: an empty last field).
std::string VertexClipboardText(const tstringgrid& grid, int32_t rowCount);

// Rewrites the coordinates of rows 1 .. RowCount-1 (columns 2 and 3, absolute metres in the
// system coordSys) as geographic latitude and longitude texts. False, with the grid as it
// was, when the system cannot be converted.
bool VertexGridToGeo(tstringgrid& grid, int32_t rowCount, int32_t coordSys);

// The ownership-kind rule: the person's kind vid (as text) and the row's VIDS give the new
// VIDS. "-1" keeps it; "2" keeps 1, 2, 12, 97, 98 and sets 2 otherwise; "4" keeps 3, 4, 99
// and sets 4 otherwise; any other kind that reads as a whole number becomes VIDS; one that
// does not read keeps it.
int32_t checkvs(std::string_view vid, int32_t vids);

// A list of recent entries: at most 15, newest first, each once.
class thistorylist {
public:
    static constexpr size_t kMaxEntries = 15;
    // Puts a non-empty text at the top unless it is already listed; at 15 entries the last
    // is dropped first.
    void addelement(const std::string& text);
    const std::deque<std::string>& Entries() const { return entries_; }
    void Assign(std::deque<std::string> entries);
    void Clear() { entries_.clear(); }

private:
    std::deque<std::string> entries_;
};

// The program-wide histories of the ownership form: document entries and person numbers.
thistorylist& DocHistory();
thistorylist& EgnHistory();

// The twelve fields of a document entry joined by ";" and split again (missing fields read
// empty).
std::string JoinDocEntry(const std::vector<std::string>& fields);
std::vector<std::string> SplitDocEntry(std::string_view entry);

// The ideal-part check of IDP2 when it is left: mode 0 "Дроб", 1 "%", 2 "Площ". Empty when
// the text is acceptable (or empty); otherwise the message to show.
std::string CheckIdealPart(int mode, std::string_view text);

} // namespace qm
