/*
 * Reads points from text files of GPS and surveying programs into a grid and writes the grid's new
 * coordinates back in such formats. ReadPointText cuts the bytes into lines, lets the chosen
 * reader fill a fresh grid and replaces the caller's list only when a point was found; lines that
 * are no points are collected by number for a notice. In the cells X is the northing or latitude
 * and Y the easting or longitude, and a degree sign tells angles from metres. SavePointFile
 * chooses a writer, which returns the bytes and a message for each row it leaves out, and then
 * stores them.
 */
#include "georef/transform/pointfiles.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/replacefile.h"
#include "core/textbytes.h"
#include "core/textutil.h"
#include "geo/coordsys.h"
#include "geo/dms.h"
#include "geo/ellipsoid.h"
#include "georef/transform/pointgrid.h"

#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>

namespace qm {

namespace {

// The degree sign as its single Windows-1251 byte, the coding of the cells. The Garmin grid names
// are compared using this byte too.
const std::string kDeg = "\xB0";
const char* const kCrLf = "\r\n";

// The lines without their ends, and without a UTF-8 byte-order mark a GPS program may put
// before the first or the end-of-file byte a DOS instrument program puts after the last:
// neither is part of a point.
std::vector<std::string> SplitLines(std::string_view bytes) {
    bytes = WithoutEndOfFileMark(WithoutByteOrderMark(bytes));
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string line(bytes.substr(pos, end - pos));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are kept, so an index plus 1 is the line number the user sees. A line end at
        // the very end of the text adds no further line.
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::string FileText(const std::string& fileName) {
    return MessageName(fileName);
}

std::string LabelOf(const std::string& fileName) {
    return W1251("Файл=") + FileText(fileName);
}

void ClearNew(tpointgrid& grid, int32_t row) {
    grid.SetCell(pcNewX, row, "");
    grid.SetCell(pcNewY, row, "");
}

// The fields of a line cut at every separator: an empty field keeps its place.
std::vector<std::string> SplitFields(std::string_view line, char separator) {
    std::vector<std::string> fields;
    size_t pos = 0;
    // Runs at least once, so there is a first field even for an empty line and callers may read
    // fields[0] untested. "a,,b" gives "a", "" and "b".
    while (true) {
        const size_t end = line.find(separator, pos);
        fields.emplace_back(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return fields;
}

// The blank-separated words of a text.
std::vector<std::string> Words(std::string text) {
    ReplaceChar(text, '\t', ' ');
    std::vector<std::string> words;
    while (!TrimSpaces(text).empty())
        words.push_back(CutFieldSkipRepeats(text, ' '));
    // Leading blanks can leave an empty first word; without dropping it every later word would sit
    // one place too far.
    if (!words.empty() && words.front().empty()) words.erase(words.begin());
    return words;
}

bool IsNumber(std::string_view text) {
    double value = 0;
    return ParseNumberCell(text, value);
}

// A coordinate cell: a number, or an angle with the degree sign.
bool IsCoordinate(std::string_view text) {
    double value = 0;
    // The degree sign alone picks the parser, so a number and an angle may stand side by side in
    // one line.
    return HasDegreeSign(text) ? ParseAngleCell(text, value) : ParseNumberCell(text, value);
}

// What a reader gives: the grid, and the numbers (from 1) of the lines it could not read.
struct tread {
    tpointgrid grid;
    std::vector<size_t> unread;

    // The header occupies row 0. A row count of 1 therefore means no points, which ReadPointText
    // tests for.
    tread() {
        grid.SetRowCount(1);
        grid.SetHeader();
    }
    // A new row numbered in the given width; its new cells empty.
    int32_t AddRow(int width) {
        grid.AddRow();
        // With the header at row 0, the index of a row is also its number.
        const int32_t row = grid.RowCount() - 1;
        grid.SetCell(pcRow, row, IntToStrW(row, width));
        ClearNew(grid, row);
        return row;
    }
};

// A point of a file read line by line: its number, X and Y cells.
using tpointcells = std::array<std::string, 3>;

// Reads a file whose lines before the first point are its header: from there every line is
// a point that rowOf reads, or a line named as not read.
void ReadPointLines(tread& read, const std::vector<std::string>& lines,
                    bool (*rowOf)(std::string_view line, tpointcells& cells)) {
    tpointcells cells;
    size_t first = 0;
    // The row reader itself serves as the test for the end of the header. If no line is a point,
    // the loop runs to the end and no line is listed as unread.
    while (first < lines.size() && !rowOf(lines[first], cells))
        ++first;
    for (size_t i = first; i < lines.size(); ++i) {
        if (IsBlankStr(lines[i])) continue;
        if (!rowOf(lines[i], cells)) {
            // Lines are counted from 1 for the user.
            read.unread.push_back(i + 1);
            continue;
        }
        // The cells are used only after rowOf has answered true; a refused line may leave them
        // partly filled.
        const int32_t row = read.AddRow(6);
        read.grid.SetCell(pcNumber, row, cells[0]);
        read.grid.SetCell(pcOldX, row, cells[1]);
        read.grid.SetCell(pcOldY, row, cells[2]);
    }
}

// The point table: "N X Y", KPT, "N Lat Long" and COO files; the program's own have one to
// four header lines.
bool TableRow(std::string_view line, tpointcells& cells) {
    const std::vector<std::string> fields = Words(std::string(line));
    // Words after the third are ignored, so the KPT line "12 4700000 300000 0" gives number 12 and
    // its two coordinates.
    if (fields.size() < 3 || !IsCoordinate(fields[1]) || !IsCoordinate(fields[2])) return false;
    cells = {fields[0], fields[1], fields[2]};
    return true;
}

void ReadTable(tread& read, const std::vector<std::string>& lines) {
    ReadPointLines(read, lines, TableRow);
    // A file that gives the easting first: northings of the country lie below 5 000 000.
    tpointgrid& grid = read.grid;
    // The first point decides for the whole grid: 8500000 in X swaps all rows, 4700000 swaps none.
    // Angles are never swapped, and the row count is tested first because row 1 may not exist.
    if (grid.RowCount() > 1 && !HasDegreeSign(grid.Cell(pcOldX, 1)) && ValRealTrim(grid.Cell(pcOldX, 1)) > 5000000)
        grid.SwapOldXY();
}

// The part of a position text after its hemisphere letter; false when it does not begin with
// a letter or what follows is no number.
bool AfterLetter(std::string_view part, std::string& value) {
    // "N42" gives "42". "42", "-42" and a lone "N" are refused, so a position without its letter
    // does not lose its first digit.
    if (part.size() < 2 || IsDigit(part.front()) || part.front() == '-' || part.front() == '+' || part.front() == '.')
        return false;
    value = std::string(part.substr(1));
    return IsNumber(value);
}

Status ReadGarmin(tread& read, tpointlist& list, const std::vector<std::string>& lines, const std::string& fileName) {
    std::string gridName, datum;
    // Grid and datum are looked for in the first five lines only; the points are read from the
    // sixth on.
    for (size_t i = 0; i < lines.size() && i < 5; ++i) {
        const std::vector<std::string> fields = SplitFields(lines[i], '\t');
        if (fields.size() > 1 && fields[0] == "Grid") gridName = TrimSpaces(fields[1]);
        if (fields.size() > 1 && fields[0] == "Datum") datum = TrimSpaces(fields[1]);
    }
    enum { Utm, Dms, Dm, D, Unknown } form = Unknown;
    // The grid name has to match exactly, including the degree byte. It fixes the form for the
    // whole file, so an unknown name refuses the file before a row is read.
    if (gridName == "UTM") form = Utm;
    if (gridName == "Lat/Lon ddd" + kDeg + "mm'ss.s\"") form = Dms;
    if (gridName == "Lat/Lon hddd" + kDeg + "mm.mmm'") form = Dm;
    if (gridName == "Lat/Lon hddd.ddddd" + kDeg) form = D;
    if (form == Unknown) return {1, W1251("Непознат формат на координатите: ") + gridName};
    int firstZone = 0;
    // Words expected in a position, indexed by form in the order of the enum; the two must be
    // changed together. Unknown has already returned and never serves as an index.
    static constexpr size_t kParts[] = {4, 6, 4, 2};
    for (size_t i = 5; i < lines.size(); ++i) {
        if (IsBlankStr(lines[i])) continue;
        // Tab-separated: an empty field (a waypoint without description) keeps its column.
        const std::vector<std::string> fields = SplitFields(lines[i], '\t');
        if (TrimSpaces(fields[0]) == "Header") continue; // the column titles of a section
        // The position is in the fifth field. A shorter line gives no words, fails the count and
        // is listed as unread.
        const std::vector<std::string> parts = fields.size() > 4 ? Words(fields[4]) : std::vector<std::string>();
        std::string x, y;
        bool ok = parts.size() == kParts[form];
        // Hemisphere letters are dropped with the first character; the degrees are every
        // digit after it, so three-digit longitudes ("E023") keep their value.
        switch (form) {
        case Utm:
            // The word count in ok has to be tested first in each case, since the parts may be
            // indexed only when it holds. "35 T 300000 4700000" gives x = 4700000 and y = 300000;
            // the second word is not looked at.
            ok = ok && IsNumber(parts[0]) && ValIntTrim(parts[0]) >= 1 && ValIntTrim(parts[0]) <= 60 &&
                 IsNumber(parts[2]) && IsNumber(parts[3]);
            if (ok) {
                x = parts[3];
                y = parts[2];
            }
            break;
        case Dms: {
            std::string latD, lonD;
            // "N42 30 15.5 E023 20 10.0" becomes 42°30'15.5" and 023°20'10.0".
            ok = ok && AfterLetter(parts[0], latD) && IsNumber(parts[1]) && IsNumber(parts[2]) &&
                 AfterLetter(parts[3], lonD) && IsNumber(parts[4]) && IsNumber(parts[5]);
            if (ok) {
                x = latD + kDeg + parts[1] + "'" + parts[2] + "\"";
                y = lonD + kDeg + parts[4] + "'" + parts[5] + "\"";
            }
            break;
        }
        case Dm: {
            std::string latD, lonD;
            ok = ok && AfterLetter(parts[0], latD) && IsNumber(parts[1]) && AfterLetter(parts[2], lonD) &&
                 IsNumber(parts[3]);
            if (ok) {
                x = latD + kDeg + parts[1] + "'";
                y = lonD + kDeg + parts[3] + "'";
            }
            break;
        }
        case D: {
            std::string lat, lon;
            ok = ok && AfterLetter(parts[0], lat) && AfterLetter(parts[1], lon);
            if (ok) {
                // Ten characters are kept: "42.1234567890" becomes 42.1234567°.
                x = lat.substr(0, 10) + kDeg;
                y = lon.substr(0, 10) + kDeg;
            }
            break;
        }
        default:
            ok = false;
            break;
        }
        if (!ok) {
            read.unread.push_back(i + 1);
            continue;
        }
        // The first point read sets the zone for the file; later zones do not change it.
        if (form == Utm && firstZone == 0) firstZone = ValIntTrim(parts[0]);
        const int32_t row = read.AddRow(4);
        // The second field is sure to exist: ok needs at least two words, and words come only from
        // a line with more than four fields.
        read.grid.SetCell(pcNumber, row, TrimSpaces(fields[1]));
        read.grid.SetCell(pcOldX, row, x);
        read.grid.SetCell(pcOldY, row, y);
    }
    // Zone 34 selects system 8 and anything else system 9, including files in degrees, where
    // firstZone stays 0.
    list.Source = firstZone == 34 ? 8 : 9;
    list.Target = list.Source;
    list.FileLabel = LabelOf(fileName) + " " + gridName + " " + datum;
    return {};
}

// An angle of the Waypoint+ forms "D", "DM", "DMS": whole degrees up to the first ".".
double WaypointAngle(std::string_view form, std::string_view text) {
    const std::string t = TrimSpaces(text);
    const size_t dot = t.find('.');
    // Without a dot the position is npos and the whole text is taken as degrees.
    const double degrees = ValRealTrim(t.substr(0, dot));
    const std::string rest = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    double minutes = 0, seconds = 0, fraction = 0;
    // The digits after the dot mean different things by form. Here they are an ordinary decimal
    // fraction: "42.5" is 42.5 degrees.
    if (form == "D") fraction = ValRealTrim("." + rest);
    // Two digits of minutes, then their decimals: "42.30250" is 42 degrees 30.25 minutes, or
    // 42.504167. The limit by size keeps substr from throwing when fewer than two digits follow
    // the dot.
    if (form == "DM") minutes = ValRealTrim(rest.substr(0, 2) + "." + rest.substr(std::min<size_t>(2, rest.size())));
    if (form == "DMS") {
        // Two digits of minutes, two of seconds, then decimals: "42.301550" is 42 degrees, 30
        // minutes, 15.5 seconds, or 42.504306.
        minutes = ValRealTrim(rest.substr(0, 2));
        const std::string s = rest.size() > 2 ? rest.substr(2) : std::string();
        seconds = ValRealTrim(s.substr(0, 2) + "." + s.substr(std::min<size_t>(2, s.size())));
    }
    // The sign comes from the text because a number cannot show it for zero degrees: "-0.3000" in
    // the form "DM" must give -0.5, not 0.5.
    const double sign = !t.empty() && t.front() == '-' ? -1 : 1;
    return degrees + sign * (fraction + minutes / 60 + seconds / 3600);
}

Status ReadWaypointPlus(tread& read, tpointlist& list, const std::vector<std::string>& lines,
                        const std::string& fileName) {
    // An empty file becomes an empty line, whose single empty field fails the next test, so
    // head[0] is there to read.
    const std::vector<std::string> head = SplitFields(lines.empty() ? std::string() : lines[0], ',');
    if (head[0] != "Datum") return {1, W1251("Грешен формат на файла")};
    const std::string datum = head.size() > 1 ? head[1] : std::string();
    if (datum != "WGS84") return {1, W1251("Грешен елипсоид ") + datum + "\n" + W1251("Трябва да е WGS84")};
    int lastZone = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (IsBlankStr(lines[i])) continue;
        // Comma-separated: an empty field keeps its place.
        const std::vector<std::string> fields = SplitFields(lines[i], ',');
        // A missing field reads as empty, so a short line fails the tests below and nothing is
        // read past its end.
        auto field = [&](size_t k) { return k < fields.size() ? TrimSpaces(fields[k]) : std::string(); };
        const std::string form = field(1);
        std::string x, y;
        int zone = 0;
        bool ok = false;
        if (form == "UTM") {
            // Only the first two characters hold the zone, so "35T" gives 35. A one-digit zone
            // followed by its letter is no number and is refused.
            zone = ValIntTrim(field(3).substr(0, 2));
            ok = IsNumber(field(3).substr(0, 2)) && zone >= 1 && zone <= 60 && IsNumber(field(4)) && IsNumber(field(5));
            if (ok) {
                // The file puts the easting before the northing, the reverse of the grid's X and
                // Y.
                y = DoubleToStrW(ValRealTrim(field(4)), 10, 3);
                x = DoubleToStrW(ValRealTrim(field(5)), 10, 3);
            }
        } else if (form == "D" || form == "DM" || form == "DMS") {
            ok = IsNumber(field(3)) && IsNumber(field(4));
            if (ok) {
                // The angle is in degrees, while FormatDms is given radians.
                x = FormatDms(4, WaypointAngle(form, field(3)) * std::numbers::pi / 180);
                y = FormatDms(4, WaypointAngle(form, field(4)) * std::numbers::pi / 180);
            }
        }
        if (!ok) {
            read.unread.push_back(i + 1);
            continue;
        }
        // Each UTM point overwrites the zone, so the last one decides, whereas ReadGarmin goes by
        // the first.
        if (form == "UTM") lastZone = zone;
        const int32_t row = read.AddRow(4);
        read.grid.SetCell(pcNumber, row, field(2));
        read.grid.SetCell(pcOldX, row, x);
        read.grid.SetCell(pcOldY, row, y);
    }
    // Only zones 34 and 35 change the system. Points in degrees, or in another zone, leave the one
    // the list already had.
    if (lastZone == 34) list.Source = 8;
    if (lastZone == 35) list.Source = 9;
    list.Target = list.Source;
    list.FileLabel = LabelOf(fileName) + "  WGS84";
    return {};
}

// "d m s" of a Leica field as a DMS text; anything after the third part (the hemisphere
// letter) is dropped. False when the three parts are not numbers.
bool LeicaAngle(const std::string& field, std::string& angle) {
    // "42 30 15.5 N" gives 42°30'15.5".
    const std::vector<std::string> parts = Words(field);
    if (parts.size() < 3 || !IsNumber(parts[0]) || !IsNumber(parts[1]) || !IsNumber(parts[2])) return false;
    angle = parts[0] + kDeg + parts[1] + "'" + parts[2] + "\"";
    return true;
}

// A point of a Leica file: number, latitude and longitude. The program's own files have no
// header line.
bool LeicaRow(std::string_view line, tpointcells& cells) {
    const std::vector<std::string> fields = SplitFields(TrimSpaces(line), ',');
    if (fields.size() < 3) return false;
    // Set before the angles are tested, so a refused line can still have changed it;
    // ReadPointLines uses the cells only on true.
    cells[0] = fields[0];
    return LeicaAngle(fields[1], cells[1]) && LeicaAngle(fields[2], cells[2]);
}

// A BOIF field: trimmed, its last character (the comma) removed.
std::string BoifField(std::string& line) {
    // The field is cut from the caller's line, so repeated calls walk from column to column.
    // "LAT.," gives "LAT.".
    std::string field = TrimSpaces(CutFieldSkipRepeats(line, '\t'));
    if (!field.empty()) field.pop_back();
    return field;
}

Status ReadBoif(tread& read, const std::vector<std::string>& lines) {
    if (lines.empty()) return {1, W1251("Грешен формат на файла")};
    std::vector<std::string> names;
    std::string head = lines[0];
    // The first line names the columns, and six of them are taken. The data are matched by these
    // names, so their order may differ between files.
    for (int i = 0; i < 6; ++i)
        names.push_back(BoifField(head));
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (IsBlankStr(line)) continue;
        std::string number, x, y;
        for (const std::string& name : names) {
            // A field is taken for every name, wanted or not; skipping one would put all later
            // values under the wrong column.
            const std::string field = BoifField(line);
            // The instrument writes its angles in the DOS code page; a degree sign already
            // in Windows-1251 (as the writer below puts it) stays.
            auto angle = [&] { return HasDegreeSign(field) ? field : OemToCharStr(field); };
            if (name == "Name") number = field;
            if (name == "LAT.") x = angle();
            if (name == "LONG.") y = angle();
            if (name == "North") x = field;
            if (name == "East") y = field;
        }
        // One test serves both kinds of file, those with LAT. and LONG. and those with North and
        // East, as either pair ends up in x and y.
        if (!IsCoordinate(x) || !IsCoordinate(y)) {
            read.unread.push_back(i + 1);
            continue;
        }
        const int32_t row = read.AddRow(4);
        read.grid.SetCell(pcNumber, row, number);
        read.grid.SetCell(pcOldX, row, x);
        read.grid.SetCell(pcOldY, row, y);
    }
    return {};
}

// The lines a reader passed over, for the user: their numbers, the first ten of them.
std::string UnreadText(const std::vector<size_t>& unread) {
    if (unread.size() == 1)
        return W1251("Ред ") + std::to_string(unread[0]) + W1251(" на файла не е точка и не е прочетен.");
    std::string numbers;
    // Twelve unread lines are shown as ten numbers followed by a remainder of 2, which keeps the
    // message short for a file of the wrong kind.
    for (size_t k = 0; k < unread.size() && k < 10; ++k)
        numbers += (k ? ", " : "") + std::to_string(unread[k]);
    if (unread.size() > 10) numbers += W1251(" и още ") + std::to_string(unread.size() - 10);
    return W1251("Редове ") + numbers + W1251(" на файла не са точки и не са прочетени.");
}

// --- Writers --------------------------------------------------------------------------

// Empty point numbers become the row number in 3, in the grid too.
void NumberRows(tpointgrid& grid) {
    // Starts after the header row. The writers call it before they use the numbers, so what is
    // written also shows in the grid.
    for (int32_t row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(pcNumber, row).empty()) grid.SetCell(pcNumber, row, IntToStrW(row, 3));
}

std::string TargetName(const tpointlist& list) {
    return ValidCoordSys(list.Target) ? CoordSystem(list.Target).longName : std::string();
}

// The extension decides the layout: .TXT gets a label, column titles and comments, .KPT a closing
// 0 on each row, .GEO a trailer, and others the plain rows. The new cells are copied as text,
// without a test of their values.
std::string WriteTable(tpointlist& list, std::string ext) {
    // Upper case makes the comparisons below independent of how the extension was typed.
    ext = AnsiUpperCase(ext);
    std::string out;
    // The label shows the file's name whole; the file keeps Windows-1251 text.
    if (ext == ".TXT") out += W1251("Изходен ") + Utf8ToWin1251(Win1251ToUtf8(list.FileLabel)) + kCrLf;
    out += (list.GeoOutput() ? W1251("георафски координати в ") : W1251("Kоординати в ")) + TargetName(list) + kCrLf;
    if (ext == ".TXT") out += std::string(kCrLf) + W1251("  Номер          X          Y  Забележка ") + kCrLf;
    tpointgrid& grid = list.Grid;
    NumberRows(grid);
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        const std::string& number = grid.Cell(pcNumber, row);
        const std::string& x = grid.Cell(pcNewX, row);
        const std::string& y = grid.Cell(pcNewY, row);
        if (ext == ".TXT")
            out += PadRightSpaces(number, 8) + "  " + x + "  " + y + "  " + grid.Cell(pcComment, row);
        else
            out += number + "  " + x + "  " + y + (ext == ".KPT" ? " 0" : "");
        out += kCrLf;
    }
    if (ext == ".GEO") {
        out += std::string("99999 0 0") + kCrLf + "40" + kCrLf;
        // The trailer names the first and last point as a range: points 1 to 25 give "1:25,0".
        out += TrimSpaces(grid.Cell(pcNumber, 1)) + ":" + TrimSpaces(grid.Cell(pcNumber, grid.RowCount() - 1)) + ",0" +
               kCrLf;
        out += std::string("-1") + kCrLf + "-1" + kCrLf;
    }
    return out;
}

// Whether the grid holds no point to write: the header and one row without new values.
bool NoPoints(const tpointgrid& grid) {
    // The cells are looked at only for a grid with a single point row; with more rows it counts as
    // filled.
    if (grid.RowCount() < 2) return true;
    if (grid.RowCount() > 2) return false;
    return IsBlankStr(grid.Cell(pcNewX, 1)) && IsBlankStr(grid.Cell(pcNewY, 1));
}

Status CheckWgs(const tpointlist& list) {
    if (NoPoints(list.Grid)) return {1, W1251("Липсват точки")};
    // Only systems 8 and 9 pass, the two that the readers above choose for zones 34 and 35.
    if (list.Target != 8 && list.Target != 9) return {1, W1251("Грешна координатна система")};
    return {};
}

struct tlatlon {
    double lat = 0, lon = 0; // degrees
};

std::string RowError(std::string_view cell, int32_t row) {
    return W1251("Невалидна стойност \"") + std::string(cell) + "\"" + IntToStrW(row, 5);
}

// A latitude past the poles or a longitude past the date line is a bad cell: the writers
// split the degrees into integer parts, which such a value does not fit.
bool InRange(const tlatlon& ll, const std::string& x, const std::string& y, int32_t row, std::string& error) {
    // Written as a negated comparison so that a value that is not a number is refused too; "> 90"
    // would let it through. The comma sets the message and then returns false.
    if (!(std::fabs(ll.lat) <= 90)) return error = RowError(x, row), false;
    if (!(std::fabs(ll.lon) <= 180)) return error = RowError(y, row), false;
    return true;
}

// Latitude and longitude of a row from its new cells: DMS texts, or a UTM point in the zone
// of the comment. False with the message of the bad cell.
bool RowLatLon(const tpointgrid& grid, int32_t row, bool dms, tlatlon& out, std::string& error) {
    const std::string& x = grid.Cell(pcNewX, row);
    const std::string& y = grid.Cell(pcNewY, row);
    // The caller says how the cells are to be read. A number where an angle is expected, or the
    // reverse, is left to the parser to refuse, and the message then names that cell.
    if (dms) {
        if (!ParseAngleCell(x, out.lat)) return error = RowError(x, row), false;
        if (!ParseAngleCell(y, out.lon)) return error = RowError(y, row), false;
        return InRange(out, x, y, row, error);
    }
    double northing = 0, easting = 0;
    if (!ParseNumberCell(x, northing)) return error = RowError(x, row), false;
    if (!ParseNumberCell(y, easting)) return error = RowError(y, row), false;
    // A row in metres can be turned into degrees only with its zone, which must stand in the
    // comment cell; the message shows that cell when it does not.
    const int zone = ValIntTrim(grid.Cell(pcComment, row));
    if (zone < 1 || zone > 60) return error = RowError(grid.Cell(pcComment, row), row), false;
    // The cells hold northing first, the call takes easting first. 0.9996 is the UTM scale on the
    // central meridian.
    const GeoPoint geo = UtmToGeo(Ellipsoids()[EllWgs84], zone, easting, northing, 0.9996L);
    out.lat = geo.latitude;
    out.lon = geo.longitude;
    return InRange(out, x, y, row, error);
}

struct tdmsparts {
    int d = 0, m = 0;
    // Kept beside the whole minutes because the WPT rows need minutes with decimals, while the
    // other writers need minutes and seconds.
    double minutes = 0; // with fraction
    double s = 0;
};

// 42.5043 gives 42 degrees, 30.258 minutes, so 30 whole minutes and 15.48 seconds. The parts are
// cut and not rounded, so what is left over passes on to the next smaller unit.
tdmsparts Split(double degrees) {
    tdmsparts p;
    const double a = std::fabs(degrees);
    p.d = static_cast<int>(std::trunc(a));
    p.minutes = (a - p.d) * 60;
    p.m = static_cast<int>(std::trunc(p.minutes));
    p.s = (p.minutes - p.m) * 60;
    return p;
}

// Fixed text that closes each waypoint line; it does not give the time of writing.
const char* const kWaypointTail = ",12/31/1989,00:00:00,13-MAY-06 11:35";

Result<tpointwrite> WriteWaypointPlus(tpointlist& list) {
    // The header written below declares WGS84, so a list in another system has to be refused
    // before it.
    Status checked = CheckWgs(list);
    if (!checked.ok()) return checked;
    tpointwrite w;
    w.bytes = std::string("Datum,WGS84,WGS84,0,0,0,0,0") + kCrLf;
    tpointgrid& grid = list.Grid;
    // The first point decides the form for all rows. In a list that begins with angles, a row that
    // cannot be read as angles gets a message and is left out.
    const bool dms = HasDegreeSign(grid.Cell(pcNewX, 1));
    NumberRows(grid);
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        const std::string number = PadLeftSpaces(Left(grid.Cell(pcNumber, row), 6), 6);
        if (dms) {
            tlatlon ll;
            std::string error;
            if (!RowLatLon(grid, row, true, ll, error)) {
                // A bad cell costs its own row only; the message travels with the bytes and the
                // rest is still written.
                w.messages.push_back(error);
                continue;
            }
            auto part = [](double degrees) {
                // Packs an angle as degrees, a dot, two digits of minutes and seconds times 100000
                // in seven digits: 42 degrees 30 minutes 15.5 seconds gives 42.301550000, which
                // WaypointAngle reads back to the same value.
                const tdmsparts p = Split(degrees);
                return PadLeftSpaces(std::to_string(p.d), 2) + "." + IntToStrZ(p.m, 2) +
                       IntToStrZ(static_cast<int32_t>(std::nearbyint(p.s * 100000)), 7);
            };
            w.bytes += "WP,DMS," + number + "," + part(ll.lat) + "," + part(ll.lon) + kWaypointTail + kCrLf;
        } else {
            // The zone follows from the target system, which CheckWgs has limited to 8 and 9.
            // Easting goes before northing, the order ReadWaypointPlus expects.
            const std::string zone = list.Target == 8 ? "34" : "35";
            w.bytes += "WP,UTM," + number + "," + zone + "T ," + TrimSpaces(grid.Cell(pcNewY, row)) + "," +
                       TrimSpaces(grid.Cell(pcNewX, row)) + kWaypointTail + kCrLf;
        }
    }
    return w;
}

std::string PlainSeconds(double s) {
    return TrimSpaces(DoubleToStrW(s, 0, 4));
}

Result<tpointwrite> WriteLeica(tpointlist& list) {
    Status checked = CheckWgs(list);
    if (!checked.ok()) return checked;
    tpointwrite w;
    tpointgrid& grid = list.Grid;
    const bool dms = HasDegreeSign(grid.Cell(pcNewX, 1));
    NumberRows(grid);
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        tlatlon ll;
        std::string error;
        // Rows in metres are converted to degrees here, so the output is in degrees whichever form
        // the grid has.
        if (!RowLatLon(grid, row, dms, ll, error)) {
            w.messages.push_back(error);
            continue;
        }
        const tdmsparts lat = Split(ll.lat), lon = Split(ll.lon);
        // Gives "42 30 15.5000 N" for a latitude, a form LeicaAngle reads back. Point numbers are
        // cut to six characters.
        w.bytes += TrimSpaces(Left(grid.Cell(pcNumber, row), 6)) + "," + std::to_string(lat.d) + " " +
                   std::to_string(lat.m) + " " + PlainSeconds(lat.s) + " N," + std::to_string(lon.d) + " " +
                   std::to_string(lon.m) + " " + PlainSeconds(lon.s) + " E, 0.0" + kCrLf;
    }
    return w;
}

Result<tpointwrite> WriteBoif(tpointlist& list) {
    tpointwrite w;
    // ReadBoif finds its columns by these names, so a change here has to be made there too.
    w.bytes = std::string("NO.,\tName,\tCode,\tLAT.,\tLONG.,\tHeight(WGS84)") + kCrLf;
    tpointgrid& grid = list.Grid;
    const bool dms = HasDegreeSign(grid.Cell(pcNewX, 1));
    NumberRows(grid);
    auto angle = [](double degrees) {
        const tdmsparts p = Split(degrees);
        // Gives 42°30'15.50000" with the Windows-1251 degree byte, which ReadBoif recognises and
        // then leaves out of its code page conversion.
        return PadLeftSpaces(std::to_string(p.d), 2) + kDeg + IntToStrZ(p.m, 2) + "'" + DoubleToStrW(p.s, 8, 5) + "\"";
    };
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        tlatlon ll;
        std::string error;
        if (!RowLatLon(grid, row, dms, ll, error)) {
            w.messages.push_back(error);
            continue;
        }
        // The first column counts the rows from 0, apart from the point number. Each value ends in
        // a comma before the tab, because BoifField removes one character from every field.
        w.bytes += std::to_string(row - 1) + ",\t" + PadLeftSpaces(TrimSpaces(Left(grid.Cell(pcNumber, row), 6)), 5) +
                   ",\t z,\t" + angle(ll.lat) + ",\t" + angle(ll.lon) + ",\t" + "    0.0," + kCrLf;
    }
    return w;
}

Result<tpointwrite> WriteWpt(tpointlist& list) {
    tpointwrite w;
    // The coordinate system line announces latitude and longitude in degrees and minutes, and the
    // rows below have to keep to that form.
    for (const char* line :
         {"H  SOFTWARE NAME & VERSION", "I  pryxwin 1.00 ", "",
          "H  R DATUM                IDX DA            DF            DX            DY            DZ",
          "M  G WGS 84               100 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00", "",
          "H  COORDINATE SYSTEM", "U  LAT LON DM", "",
          "H  IDNT   LATITUDE    LONGITUDE    DATE      TIME     ALT   DESCRIPTION                              "
          "PROXIMITY"})
        w.bytes += std::string(line) + kCrLf;
    tpointgrid& grid = list.Grid;
    // The format holds latitudes and longitudes only: a row in metres (plain numbers, the
    // grid's projected form) has no place in it.
    auto projected = [&](int32_t row) { return IsNumber(grid.Cell(pcNewX, row)) && IsNumber(grid.Cell(pcNewY, row)); };
    // Rows with no new values are not counted, so they cannot hide that all the others are in
    // metres.
    int32_t rows = 0, inMetres = 0;
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        if (IsBlankStr(grid.Cell(pcNewX, row)) && IsBlankStr(grid.Cell(pcNewY, row))) continue;
        ++rows;
        if (projected(row)) ++inMetres;
    }
    // Refused only when every filled row is in metres. With one such row among three the other two
    // are written and that one gets a message. Without any filled row the refusal does not apply.
    if (rows > 0 && inMetres == rows)
        return Status{1, W1251("Файлът .wpt приема само географски координати. Изберете \"Географски координати\" и "
                               "трансформирайте точките.")};
    NumberRows(grid);
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        tlatlon ll;
        std::string error;
        // Tested before RowLatLon, so a row in metres gets a message that says what is wrong with
        // it and not that a value is invalid.
        if (projected(row)) {
            w.messages.push_back(W1251("Не са географски координати \"") + grid.Cell(pcNewX, row) + " " +
                                 grid.Cell(pcNewY, row) + "\"" + IntToStrW(row, 5));
            continue;
        }
        if (!RowLatLon(grid, row, true, ll, error)) {
            w.messages.push_back(error);
            continue;
        }
        const tdmsparts lat = Split(ll.lat), lon = Split(ll.lon);
        // 42.5 north and 23.25 east give "N4230.0000" and "E02315.0000": the zero after E fills
        // the longitude up to three digits of degrees.
        w.bytes += "W  " + PadLeftSpaces(Left(grid.Cell(pcNumber, row), 6), 6) + " N" +
                   PadLeftSpaces(std::to_string(lat.d), 2) + DoubleToStrW(lat.minutes, 7, 4) + " E0" +
                   IntToStrZ(lon.d, 2) + DoubleToStrW(lon.minutes, 7, 4) +
                   "   07-NOV-00 00:00:00 -9999 28-OCT-00 16-01                          0.00000e+00" + kCrLf;
    }
    return w;
}

} // namespace

// The index is the place, from 1, of an entry in PointOpenFilter. Places 1, 2, 3 and 7 share the
// table reader; an entry added or moved there has to be followed here.
tpointreader ReaderOfFilter(int filterIndex) {
    switch (filterIndex) {
    case 4:
        return prGarmin;
    case 5:
        return prWaypointPlus;
    case 6:
        return prLeica;
    case 8:
        return prBoif;
    default:
        return prTable;
    }
}

std::string PointOpenFilter() {
    return "N X Y (*.txt)|*.txt|KPT (*.kpt)|*.kpt|N Lat Long (*.txt)|*.txt|GARMIN 60csx WGS 84(*.txt)|*.txt|"
           "Waypoint+ comma delimited text(*.txt)|*.txt|LEICA text file(*.txt)|*.txt|*.COO(*.coo)|*.coo|"
           "BOIF(*.cod)|*.cod";
}

// SavePointFile picks extension and writer by the place of an entry, so the order here is bound to
// its table and its tests for 5, 6 and 7.
std::string PointSaveFilter() {
    return "N X Y (*.txt)|*.txt|GARMIN WPT (*.wpt)|*.wpt|GEO (*.geo)|*.geo|KPT (*.kpt)|*.kpt|"
           "Waypoint+ comma delimited text file(*.txt)|*.txt|LEICA text file(*.txt)|*.txt|BOIF(*.cod)|*.cod";
}

// On success the text is empty when every line was understood, otherwise a notice about the lines
// passed over. A partly read file thus counts as a success.
Result<std::string> ReadPointText(tpointlist& list, tpointreader reader, std::string_view bytes,
                                  const std::string& fileName) {
    const std::vector<std::string> lines = SplitLines(bytes);
    tpointlist result = list; // a failing reader leaves the list as it was
    // A label for the readers that set none; the Garmin and Waypoint+ readers replace it with one
    // that names the datum.
    result.FileLabel = LabelOf(fileName);
    tread read;
    Status status;
    switch (reader) {
    case prTable:
        ReadTable(read, lines);
        break;
    case prGarmin:
        status = ReadGarmin(read, result, lines, fileName);
        break;
    case prWaypointPlus:
        status = ReadWaypointPlus(read, result, lines, fileName);
        break;
    case prLeica:
        ReadPointLines(read, lines, LeicaRow);
        break;
    case prBoif:
        status = ReadBoif(read, lines);
        break;
    }
    if (!status.ok()) return status;
    // A file without a point would only empty the grid.
    if (read.grid.RowCount() == 1) {
        std::string message =
            W1251("Във файла ") + FileText(fileName) + W1251(" няма точки, които да бъдат прочетени.");
        // Without points the unread lines are the best hint that the wrong format was chosen, so
        // they join the refusal.
        if (!read.unread.empty()) message += "\n" + UnreadText(read.unread);
        return Status{1, message};
    }
    result.Grid = std::move(read.grid);
    result.PointFile = fileName;
    result.Caption = FileText(fileName);
    // The only change to the caller's list, made after every way of failing is past.
    list = std::move(result);
    return read.unread.empty() ? std::string() : UnreadText(read.unread);
}

Result<std::string> ReadPointFile(tpointlist& list, tpointreader reader, const std::string& fileName) {
    const std::optional<std::string> found = FindFileNoCase(fileName);
    // If the search finds nothing, the given name is tried, so a missing file ends in the same
    // message as one that cannot be opened.
    std::ifstream in(found ? *found : fileName, std::ios::binary);
    if (!in) return Status{1, W1251("Файлът не може да бъде отворен: ") + FileText(fileName)};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ReadPointText(list, reader, bytes.str(), fileName);
}

// The list is not const because the writers fill in empty point numbers in its grid. The extension
// matters to the table writer only.
Result<tpointwrite> WritePointText(tpointlist& list, tpointwriter writer, std::string_view extension) {
    switch (writer) {
    case pwWaypointPlus:
        return WriteWaypointPlus(list);
    case pwLeica:
        return WriteLeica(list);
    case pwBoif:
        return WriteBoif(list);
    case pwWpt:
        return WriteWpt(list);
    case pwTable:
        break;
    }
    return tpointwrite{WriteTable(list, std::string(extension)), {}};
}

Result<std::vector<std::string>> SavePointFile(tpointlist& list, std::string fileName, int filterIndex) {
    static const char* const extensions[] = {".txt", ".wpt", ".geo", ".kpt", ".txt", ".txt", ".cod"};
    // The chosen filter overrides the typed extension: "a.dat" with filter 4 is saved as "a.kpt".
    // An index outside 1 to 7 leaves the name alone.
    if (filterIndex >= 1 && filterIndex <= 7) {
        const tfilenameparts parts = SplitFileName(fileName);
        fileName = parts.folder + parts.name + extensions[filterIndex - 1];
    }
    const std::string ext = AnsiUpperCase(SplitFileName(fileName).extension);
    tpointwriter writer = pwTable;
    // The extension is tested first, so a .wpt name gets its format even without a matching
    // filter. Filters 1, 5 and 6 all end in .txt, so for those only the index can tell the formats
    // apart.
    if (ext == ".WPT")
        writer = pwWpt;
    else if (filterIndex == 5)
        writer = pwWaypointPlus;
    else if (filterIndex == 6)
        writer = pwLeica;
    else if (filterIndex == 7)
        writer = pwBoif;
    Result<tpointwrite> written = WritePointText(list, writer, ext);
    // The bytes are complete before the disk is touched, so a refused list leaves an existing file
    // as it was.
    if (!written.ok()) return written.status();
    Status saved = WriteFileReplacing(fileName, written.value().bytes);
    if (!saved.ok()) return Status{1, W1251("Грешка при запис на файла: ") + saved.message()};
    // Set only after the file has been written, so a failed save keeps the earlier name.
    list.PointFile = fileName;
    // A save can succeed and still bring messages: they name the rows that are not in the file,
    // and the caller has to show them.
    return written.value().messages;
}

} // namespace qm
