// The point list of the transformation dialog's last page, without a window: a table of
// text cells (7 columns, row 0 the header) with the source and target systems chosen
// beside it, the point file it came from, and the conversion of its rows between systems
// and to or from geographic coordinates. The dialog shows this table; readers and writers
// of the point files (georef/transform/pointfiles.h) fill and read it.
//
// Columns: 0 the row number, 1 the point number or name, 2 old X, 3 old Y, 4 new X, 5 new Y,
// 6 comment. X is the northing or the latitude, Y the easting or the longitude; projected
// values are numbers in metres (absolute), geographic ones texts of degrees, minutes and
// seconds with the degree sign. Cells are Windows-1251. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct tcoordtrans;

enum tpointcolumn : int { pcRow = 0, pcNumber = 1, pcOldX = 2, pcOldY = 3, pcNewX = 4, pcNewY = 5, pcComment = 6 };

class tpointgrid {
public:
    static constexpr int ColCount = 7;
    using trow = std::array<std::string, ColCount>;

    // The header row and one empty row, as an empty grid shows.
    tpointgrid();

    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    // Keeps the header; new rows are empty.
    void SetRowCount(int32_t rows);
    const std::string& Cell(int col, int32_t row) const { return rows_.at(row).at(col); }
    void SetCell(int col, int32_t row, std::string_view text) { rows_.at(row).at(col) = text; }
    const trow& Row(int32_t row) const { return rows_.at(row); }
    // "пор.номер", "Номер", "Стар X", "Стар Y", " Нов X", " Нов Y", " Коментар".
    void SetHeader();

    // Menu of the grid: old X and old Y swapped in every row; an empty row added; the new
    // coordinates copied into the old ones in every row.
    void SwapOldXY();
    void AddRow();
    void CopyNewToOld();

private:
    std::vector<trow> rows_;
};

// The grid with the dialog's choices around it.
struct tpointlist {
    tpointgrid Grid;
    int Source = 0; // system numbers -1..10 of the two lists
    int Target = 0;
    bool GeoChecked = false; // the check box "Географски координати"
    std::string PointFile;   // the file read or written last (file-system path)
    std::string FileLabel;   // the label shown under the grid, "Файл=" + ...
    std::string Caption;     // the form caption a reader sets

    // The record of the pair.
    const tcoordtrans& Record() const;
    // The pair rules of the page: a conversion of the document is possible; the check box
    // "Географски координати" may be used (target UTM 34 or 35); geographic output is on;
    // the rows may be converted.
    bool CanConvertDocument() const;
    bool GeoEnabled() const { return Target == 8 || Target == 9; }
    bool GeoOutput() const { return GeoEnabled() && GeoChecked; }
    bool CanConvertPoints() const;

    // "Трaнсформация на точките": every row converted into its new columns and comment; a
    // row that fails gets " грешка" as its comment and the next row follows.
    void ConvertPoints();
    // "копиране на новите координати в старите": also makes the target the source.
    void CopyNewToOld();
};

// Degrees of a DMS text with the degree sign, or of a plain number; false for a text that
// holds neither (no digit where the degrees must be).
bool ParseAngleCell(std::string_view text, double& degrees);
// A number cell: blanks around, '.' as separator, nothing else; false otherwise.
bool ParseNumberCell(std::string_view text, double& value);
// Whether a cell holds the degree sign (0xB0).
bool HasDegreeSign(std::string_view text);

} // namespace qm
