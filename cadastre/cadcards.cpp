/*
 * Backs the cadastral cards and forms with plain functions that turn typed or stored text into
 * numbers, display texts, messages and SQL. Bad input is answered with an empty result, a message
 * or the old value. Parcel and building numbers share one packed integer, built by the identifier
 * reader and relied on by the buildings query. The vertex functions work on a grid passed in,
 * whose data rows start at 1. The state kept between calls is the two history lists, each created
 * on first use and shared by its callers.
 */
#include "cadastre/cadcards.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "geo/coordsys.h"
#include "georef/transform/pointgrid.h"
#include "map/stringgrid.h"
#include "platform/sql/sqlquery.h"

#include <charconv>
#include <limits>
#include <vector>

namespace qm {

namespace {

// Reads the whole trimmed part as one number. A partial read such as "12a" fails the end test, and
// from_chars accepts a minus sign, hence the test for values below zero.
std::optional<int64_t> DigitsOf(std::string_view part) {
    const std::string t = TrimSpaces(part);
    if (t.empty()) return std::nullopt;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v < 0) return std::nullopt;
    return v;
}

// The code is pasted into a quoted table name, so anything but five digits is replaced before it
// can alter the statement.
std::string EkatteOrNothing(std::string_view ekatte) {
    return IsEkatteCode(ekatte) ? std::string(ekatte) : std::string("00000");
}

} // namespace

// Packs the parts as R * 1000000 + P * 100 + B, with a missing P or B counting as 0: "12.3.4"
// gives 12000304 and "12.3" gives 12000300.
std::optional<int64_t> ReadTypedCadId(std::string_view text) {
    std::vector<int64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::optional<int64_t> v =
            DigitsOf(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        // Tested before the push, so a fourth part is refused. An empty text fails here too, which
        // guarantees parts[0] below.
        if (!v || parts.size() == 3) return std::nullopt;
        parts.push_back(*v);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    const int64_t r = parts[0];
    const int64_t p = parts.size() > 1 ? parts[1] : 0;
    const int64_t b = parts.size() > 2 ? parts[2] : 0;
    // With these limits P * 100 + B is at most 999999, so it never runs into the digits of R.
    if (p > 9999 || b > 99) return std::nullopt;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The limit is divided rather than R multiplied, because the product itself could overflow.
    if (r > (kMax - p * 100 - b) / 1000000) return std::nullopt;
    return r * 1000000 + p * 100 + b;
}

std::string CalcPlosht(double plost, double a2, double a3) {
    // Square metres until the division by 1000: 2500 less 300 and 200 leaves 2000, shown as 2
    // decares.
    const double a = plost - (a2 + a3);
    return a > 0 ? DoubleToStrHalfAway(a / 1000, 7, 3) : std::string();
}

tcadkind CadKindOf(std::string_view datatype) {
    const std::string t = TrimSpaces(datatype);
    if (t == "1") return tcadkind::Project;
    if (t == "5") return tcadkind::Historic;
    return tcadkind::Normal;
}

std::string ParcelKindText(tcadkind kind) {
    switch (kind) {
    case tcadkind::Project:
        return W1251("Проектен имот");
    case tcadkind::Historic:
        return W1251("Исторически имот");
    default:
        return W1251("Нормален имот");
    }
}

std::string BuildingKindText(tcadkind kind) {
    switch (kind) {
    case tcadkind::Project:
        return W1251("Проектна сграда");
    case tcadkind::Historic:
        return W1251("Историческа сграда");
    default:
        return W1251("Нормална сграда");
    }
}

uint32_t CadKindColour(tcadkind kind) {
    switch (kind) {
    case tcadkind::Project:
        return 0x008000; // clGreen
    case tcadkind::Historic:
        return 0x0000FF; // clRed
    default:
        return 0;
    }
}

bool IsEkatteCode(std::string_view ekatte) {
    if (ekatte.size() != 5) return false;
    for (char c : ekatte)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string ParcelBuildingsSql(std::string_view ekatte, int64_t parcel, std::string_view datatype) {
    const std::string e = EkatteOrNothing(ekatte);
    // The last two digits of NOMKE are the building part, so parcel 12000300 owns 12000301 to
    // 12000399. The strict lower bound leaves out the parcel's own row.
    return "SELECT tIM.*, tSGR.* FROM \"" + e + "ke.dbf\" tIM,\"" + e +
           "sg.dbf\" tSGR WHERE tIM.NOMKE = TSGR.NOMKE and (tIM.NOMKE>" + std::to_string(parcel) +
           " and tIM.NOMKE<=" + std::to_string(parcel + 99) + " and tIM.DATATYPE=" + SqlQuote(TrimSpaces(datatype)) +
           ")";
}

std::string ParcelForestSql(std::string_view ekatte, int64_t parcel) {
    const std::string e = EkatteOrNothing(ekatte);
    // The GI row holds both numbers: NOMKE selects the parcel, and NOMLE leads to the forest row,
    // whose own key is also called NOMKE.
    return "SELECT tIMLES.*, tLE.* FROM \"" + e + "gi.dbf\" tIMLES,\"" + e +
           "le.dbf\" tLE WHERE tIMLES.NOMLE = TLE.NOMKE and tIMLES.NOMKE=" + std::to_string(parcel);
}

std::string FoundBuildingsText(int count) {
    return W1251("Намерени са ") + std::to_string(count) + W1251(count == 1 ? " запис " : " записа ") +
           W1251("за сгради");
}

std::string VertexClipboardText(const tstringgrid& grid, int32_t rowCount) {
    std::string text;
    for (int32_t row = 1; row < rowCount; ++row) {
        for (int32_t col = 1; col <= 4; ++col) {
            if (col > 1) text += '\t';
            // Column 4 is not read, but its tab is already written, so every line ends with a tab
            // before CR LF.
            if (col < 4) text += grid.Cell(col, row);
        }
        text += "\r\n";
    }
    return text;
}

// Converts in a separate point list with the same row numbers, then copies the results back over
// columns 2 and 3.
bool VertexGridToGeo(tstringgrid& grid, int32_t rowCount, int32_t coordSys) {
    if (!ValidCoordSys(coordSys) || coordSys < 0 || rowCount < 2) return false;
    tpointlist list;
    list.Source = coordSys;
    list.Target = 9;
    list.GeoChecked = true;
    // The last refusal comes before the caller's grid is written, so false means it is unchanged.
    if (!list.CanConvertPoints()) return false;
    list.Grid.SetRowCount(rowCount);
    for (int32_t row = 1; row < rowCount; ++row) {
        list.Grid.SetCell(pcOldX, row, TrimSpaces(grid.Cell(2, row)));
        list.Grid.SetCell(pcOldY, row, TrimSpaces(grid.Cell(3, row)));
    }
    list.ConvertPoints();
    for (int32_t row = 1; row < rowCount; ++row) {
        // A row with a blank column 2 keeps its texts, whatever column 3 holds.
        if (TrimSpaces(grid.Cell(2, row)).empty()) continue;
        grid.SetCell(2, row, list.Grid.Cell(pcNewX, row));
        grid.SetCell(3, row, list.Grid.Cell(pcNewY, row));
    }
    return true;
}

int32_t checkvs(std::string_view vid, int32_t vids) {
    const std::string s = TrimSpaces(vid);
    // Must precede the general number reading, which would otherwise store -1 as the new kind.
    if (s == "-1") return vids;
    if (s == "2") {
        // These kinds already agree with "2" and stay: 12 remains 12, while 3 becomes 2.
        for (int32_t keep : {1, 2, 12, 97, 98})
            if (vids == keep) return vids;
        return 2;
    }
    if (s == "4") {
        for (int32_t keep : {3, 4, 99})
            if (vids == keep) return vids;
        return 4;
    }
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too large for 32 bits also counts as unreadable and leaves the row's kind alone.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return vids;
    return v;
}

void thistorylist::addelement(const std::string& text) {
    if (text.empty()) return;
    // A repeated text keeps its old place; it is not moved to the top.
    for (const std::string& e : entries_)
        if (e == text) return;
    if (entries_.size() >= kMaxEntries) entries_.pop_back();
    entries_.push_front(text);
}

void thistorylist::Assign(std::deque<std::string> entries) {
    entries_.clear();
    // The order is kept and entries past the fifteenth are dropped, so the caller passes the
    // newest first.
    for (std::string& e : entries)
        if (entries_.size() < kMaxEntries) entries_.push_back(std::move(e));
}

thistorylist& DocHistory() {
    static thistorylist list;
    return list;
}

thistorylist& EgnHistory() {
    static thistorylist list;
    return list;
}

// Writes eleven separators whatever the number of fields, so positions survive the round trip;
// fields past the twelfth are dropped.
std::string JoinDocEntry(const std::vector<std::string>& fields) {
    std::string text;
    for (size_t i = 0; i < 12; ++i) {
        if (i) text += ';';
        if (i < fields.size()) text += fields[i];
    }
    return text;
}

// Returns exactly twelve fields: "a;b" gives "a", "b" and ten empty ones.
std::vector<std::string> SplitDocEntry(std::string_view entry) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 12) {
        const size_t semi = entry.find(';', start);
        if (semi == std::string_view::npos) {
            fields.emplace_back(start <= entry.size() ? entry.substr(start) : std::string_view());
            // One past the end marks the entry as used up. Later searches find nothing, and the
            // size test above then yields empty fields instead of letting substr throw.
            start = entry.size() + 1;
        } else {
            fields.emplace_back(entry.substr(start, semi - start));
            start = semi + 1;
        }
    }
    return fields;
}

std::string CheckIdealPart(int mode, std::string_view text) {
    const std::string t = TrimSpaces(text);
    if (t.empty()) return {};
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be consumed, so "12,5" is refused: reading stops at the comma.
    const bool readable = ec == std::errc() && end == t.data() + t.size();
    if (mode == 1) {
        if (!readable || v < 0 || v > 100) return W1251("Моля въведете стойност в интервала (0-100)");
        return {};
    }
    // Modes other than 1 have no upper limit.
    if (!readable || v < 0) return W1251("Моля въведете стойност >=0");
    return {};
}

} // namespace qm
