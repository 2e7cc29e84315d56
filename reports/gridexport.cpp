/*
 * Writes string grids and data sets to ".xls" sheets, plain text or word-processor tables. The
 * Excel exports first write the cells to one or more files and collect their names and row counts,
 * then pass that list to the office suite for formatting, so the content exists before formatting
 * starts. The Word exports build a document in memory, save it and open it. Data-set passes move
 * the cursor of the caller's data set, so they bookmark the record and disable the controls first,
 * and undo both at the end. Failures to write are shown to the user here, and callers get only a
 * bool or a file name.
 */
#include "reports/gridexport.h"

#include "platform/dataset/dataset.h"
#include "platform/dataset/datasetfield.h"
#include "platform/office/office.h"
#include "platform/shell/runtemp.h"

#include "db/cadastre/cadbase.h"
#include "map/stringgrid.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/textutil.h"

#include <algorithm>

namespace qm {

namespace {

// Column widths of the point-register layouts 2, 3 and 4.
const std::vector<int> kPointColumnWidths[3] = {
    {40, 45, 40, 80, 55, 80, 55, 65, 55, 90, 105, 95, 90, 90},
    {40, 45, 45, 80, 60, 80, 60, 65, 60, 105, 105, 100, 100},
    {40, 50, 50, 40, 80, 55, 80, 55, 65, 55, 105, 105, 100, 100, 20},
};

// Tells how far the grid rows are pushed down in the sheet. In layout 4 the heading is written
// apart at row 3 and the notes at row 4, so the first data row (i = 1) lands on row 5.
int RowOffset(int layout) {
    if (layout == 2 || layout == 3) return 1;
    if (layout == 4) return 4;
    return 0;
}

// The width in characters of a column, by layout; -1: none.
int LayoutWidth(int layout, int c) {
    switch (layout) {
    case 1:
        return c == 0 ? 10 : (c == 2 || c == 3) ? 20 : 30;
    case 2:
    case 3:
    case 4: {
        // The table index is the layout less 2, so a new point layout needs its own entry in the
        // array as well as a case here.
        const std::vector<int>& table = kPointColumnWidths[layout - 2];
        // Columns past the table get the width of an ordinary cell.
        if (c >= static_cast<int>(table.size())) return 10;
        // The cast drops the fraction: a table width of 80 gives 11 characters in layouts 2 and 3
        // (11.6) and 12 in layout 4 (12.4).
        return static_cast<int>(table[static_cast<size_t>(c)] * (layout == 4 ? 0.155 : 0.145));
    }
    default:
        return -1;
    }
}

// The first file keeps the chosen name and later ones get the counter before the extension:
// "points.xls", then "points1.xls", "points2.xls".
std::string NumberedName(const std::string& fileName, int counter) {
    if (counter == 0) return fileName;
    const tfilenameparts p = SplitFileName(fileName);
    return p.folder + p.name + std::to_string(counter) + p.extension;
}

// One grid file: the grid rows it holds (0, the heading, first) in its sheet.
Status WriteGridFile(const tgridview& g, const std::string& fileName, std::string_view header, int layout,
                     std::string_view coordinateSystem, const std::vector<int>& gridRows) {
    Status error;
    std::unique_ptr<txlsstream> s = XlsCreate(fileName, &error);
    if (!s) return error;
    XlsWriteHeader(*s, header);
    const int offset = RowOffset(layout);
    for (int c = 0; c < g.cols; ++c) {
        for (size_t i = 0; i < gridRows.size(); ++i) {
            const int r = gridRows[i];
            const std::string text = TrimSpaces(g.grid->Cell(c, r));
            // The layout 4 heading takes the grid's own text for columns 0 to 11 and fixed
            // captions for 12 and 13. Later columns get no heading, though their data cells are
            // still written below.
            if (layout == 4 && i == 0) {
                if (c <= 11)
                    XlsWriteLabel(*s, c, 3, kXlsGeneral, text);
                else if (c == 12)
                    XlsWriteLabel(*s, c, 3, kXlsGeneral, W1251("№"));
                else if (c == 13)
                    XlsWriteLabel(*s, c, 3, kXlsGeneral, W1251("Картен лист"));
                continue;
            }
            // The row comes from the position i within this file and not from the grid row r, so
            // each file of a split grid starts at the top of its sheet.
            XlsWriteLabel(*s, c, static_cast<int>(i) + offset, kXlsGeneral, text);
        }
        const int width = LayoutWidth(layout, c);
        if (width >= 0) XlsWriteColWidth(*s, c, c + 1, width);
    }
    if (layout == 4) {
        std::string name(coordinateSystem);
        // The name is cut where this text begins; a name without it is printed whole.
        const size_t cut = name.find(W1251("осн. ме"));
        if (cut != std::string::npos) name.resize(cut);
        XlsWriteLabel(*s, 11, 0, kXlsGeneral, W1251("Координатна система: ") + name);
        XlsWriteLabel(*s, 11, 1, kXlsGeneral, W1251("Височинна система: Балтийска"));
        XlsWriteLabel(*s, 1, 4, kXlsGeneral, W1251("ДГМ, ГММП, РГО"));
        XlsWriteLabel(*s, 10, 4, kXlsGeneral, W1251("вид на знака, наличие на подземен център"));
        XlsWriteLabel(*s, 11, 4, kXlsGeneral, W1251("запазен, унищожен"));
    }
    return XlsClose(std::move(s));
}

// The cell of a field by its type; a field without a value is an empty text.
void WriteFieldCell(txlsstream& s, const tfield& f, int column, int row) {
    // Null is tested before the type, so that a missing number leaves a blank cell instead of
    // being read as a value.
    if (f.IsNull()) {
        XlsWriteLabel(s, column, row, kXlsGeneral, "");
        return;
    }
    switch (f.DataType()) {
    case ftSmallint:
    case ftInteger:
        XlsWriteInteger(s, column, row, f.AsLargeInt());
        break;
    case ftFloat:
    case ftBCD:
        XlsWriteNumber(s, column, row, f.AsFloat());
        break;
    case ftString:
        XlsWriteLabel(s, column, row, kXlsGeneral, f.AsString());
        break;
    // Field types without a case of their own go in as the text they display.
    default:
        XlsWriteLabel(s, column, row, kXlsGeneral, f.DisplayText());
        break;
    }
}

bool ShowFailure(const Status& st) {
    if (!st.ok()) ShowMsgOk(st.message());
    return st.ok();
}

// Layout 0 goes through all files, with a flag that is false only for the last. The other layouts
// stop at the first file that fails to format. Neither outcome is reported back, so an export
// counts as done once its content is written.
void FormatFiles(const txlsfiles& written, int layout, const std::string& leftHeader) {
    for (size_t i = 0; i < written.files.size(); ++i) {
        const bool last = i + 1 == written.files.size();
        if (layout == 0)
            FormatXlsByExcel(written.files[i], written.rows[i], written.cols, !last);
        else if (!FormatPointRegisterByExcel(written.files[i], written.rows[i], layout, leftHeader))
            break;
    }
}

// Writes the document where told (a temporary of the run when no file is named) and opens
// it in the word processor; the file stays when there is none.
std::string SaveForWord(const trtfdocument& doc, std::string file = {}) {
    // The name is tested twice: the first test asks for a temporary name, the second catches the
    // case where none could be had.
    if (file.empty()) file = NewRunTempFile(".rtf");
    if (file.empty()) {
        ShowMsgOk(W1251("Няма място за временния файл."));
        return {};
    }
    const Status st = WriteRtfFile(file, doc);
    if (!ShowFailure(st)) return {};
    OpenOfficeDocument(file, WordMaybeMissingMessage());
    return file;
}

trtfdocument LinesToWord(const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows,
                         std::string_view title, const std::vector<int>& widths) {
    trtftable t;
    // At least one column is kept even without headings, because the title row below writes to
    // cell 0.
    const size_t n = std::max<size_t>(headings.size(), 1);
    // Positive widths are scaled by 4/3 in whole numbers, so 60 becomes 80. A missing, zero or
    // negative width becomes 96.
    for (size_t c = 0; c < n; ++c)
        t.widths.push_back(c < widths.size() && widths[c] > 0 ? widths[c] * 4 / 3 : 96);
    trtfrow titleRow;
    titleRow.cells.resize(n);
    titleRow.cells[0].text = std::string(title);
    titleRow.cells[0].align = trtfalign::Center;
    titleRow.cells[0].colSpan = static_cast<int>(n);
    t.rows.push_back(titleRow);
    trtfrow head;
    for (const std::string& h : headings) {
        trtfcell c;
        c.text = h;
        c.align = trtfalign::Center;
        head.cells.push_back(c);
    }
    t.rows.push_back(head);
    for (const auto& cells : rows) {
        trtfrow r;
        for (const std::string& text : cells) {
            trtfcell c;
            // Only data cells have "#" replaced; the title and the headings keep theirs.
            c.text = ReplaceHashByNumero(text);
            r.cells.push_back(c);
        }
        t.rows.push_back(r);
    }
    trtfdocument d;
    d.body.push_back(std::move(t));
    return d;
}

} // namespace

// The column counter i advances only for visible fields, so hidden ones leave no gap. DBGridToXls
// selects its fields by the same test in the same order, which keeps the labels above their
// values.
void XlsWriteFieldLabels(tdataset& ds, txlsstream& s, int row) {
    int i = 0;
    for (int f = 0; f < ds.FieldCount(); ++f)
        if (ds.Field(f).Visible()) XlsWriteLabel(s, i++, row, kXlsCentred, ds.Field(f).DisplayLabel());
}

Result<txlsfiles> StringGridToXls(const tgridview& g, const std::string& fileName, std::string_view pageHeader,
                                  int layout, std::string_view coordinateSystem) {
    txlsfiles out;
    out.cols = g.cols;
    // Without a grid the result is a success with no files, and nothing is created.
    if (!g.grid) return out;
    const int offset = RowOffset(layout);
    // A sheet addresses rows 0..65535: a larger grid goes into several files, each with the
    // heading row, XlsRowsPerFile rows apiece as the data-set writer does.
    const bool split = g.rows + offset > XlsMaxRow + 1;
    int next = 1;
    int counter = 0;
    // The body runs at least once, so a grid with only a heading, or with no rows, still gives one
    // file.
    do {
        std::vector<int> rows;
        if (g.rows > 0) rows.push_back(0);
        // The heading counts towards the limit, hence the -1. If XlsRowsPerFile were 100, the
        // first file would hold rows 0 and 1 to 99, the second rows 0 and 100 to 198.
        const int end = split ? std::min(g.rows, next + XlsRowsPerFile - 1) : g.rows;
        for (int r = next; r < end; ++r)
            rows.push_back(r);
        next = end;
        const std::string name = NumberedName(fileName, counter++);
        const Status st = WriteGridFile(g, name, pageHeader, layout, coordinateSystem, rows);
        if (!st.ok()) return st;
        out.files.push_back(name);
        // The formatter needs the rows of the sheet, not of the grid: 10 grid rows in layout 4 end
        // at sheet row 13, which makes 14.
        out.rows.push_back(static_cast<int>(rows.size()) + (layout == 0 ? 0 : offset));
    } while (next < g.rows);
    return out;
}

Result<txlsfiles> DBGridToXls(tdataset& ds, const std::string& fileName, std::string_view pageHeader,
                              const std::vector<int>* selectedRecNos) {
    txlsfiles out;
    std::vector<const tfield*> fields;
    for (int f = 0; f < ds.FieldCount(); ++f)
        if (ds.Field(f).Visible()) fields.push_back(&ds.Field(f));
    out.cols = static_cast<int>(fields.size());

    int counter = 0;
    int row = 2;
    std::unique_ptr<txlsstream> s;
    // The two lambdas share s, row and counter. The counter is raised only between finish and the
    // next start, so both build the same name for one file.
    auto start = [&]() -> Status {
        Status error;
        s = XlsCreate(NumberedName(fileName, counter), &error);
        if (!s) return error;
        XlsWriteHeader(*s, pageHeader);
        XlsWriteFieldLabels(ds, *s, 1);
        for (int i = 0; i < out.cols; ++i)
            XlsWriteColWidth(*s, i, i + 1, 10);
        row = 2;
        return Status();
    };
    auto finish = [&]() -> Status {
        const std::string name = NumberedName(fileName, counter);
        const Status st = XlsClose(std::move(s));
        if (!st.ok()) return st;
        out.files.push_back(name);
        // Here row is the next free row and thus also the row count: three records fill rows 2 to
        // 4 and give 5.
        out.rows.push_back(row);
        return Status();
    };
    Status st = start();
    if (!st.ok()) return st;

    const tbookmark mark = ds.GetBookmark();
    ds.DisableControls();
    auto writeRecord = [&]() -> Status {
        for (int i = 0; i < out.cols; ++i)
            WriteFieldCell(*s, *fields[static_cast<size_t>(i)], i, row);
        // Since records begin at row 2, a full file holds XlsRowsPerFile - 2 of them; a limit of
        // 100 would mean 98.
        if (++row == XlsRowsPerFile) {
            Status closed = finish();
            if (!closed.ok()) return closed;
            ++counter;
            return start();
        }
        return Status();
    };
    if (selectedRecNos && !selectedRecNos->empty()) {
        for (const int recNo : *selectedRecNos) {
            // A record number that cannot be reached is passed over and the export goes on with
            // the next one.
            if (!ds.MoveToRecNo(recNo)) continue;
            st = writeRecord();
            if (!st.ok()) break;
        }
    } else {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            st = writeRecord();
            if (!st.ok()) break;
        }
    }
    // After a failure finish must not run, since s may be null or already handed to XlsClose. The
    // cursor and the controls are restored in either case, before the status is returned.
    if (st.ok()) st = finish();
    if (ds.BookmarkValid(mark)) ds.GotoBookmark(mark);
    ds.EnableControls();
    if (!st.ok()) return st;
    return out;
}

bool ExportGridToExcelLe(const tgridview& grid, const texcelexport& what, const std::string& enterpriseCode,
                         const std::string& enterpriseName) {
    if (TrimSpaces(what.fileName).empty()) return false;
    // No coordinate system is passed, so layout 4 would print its caption with no name after it.
    Result<txlsfiles> written = StringGridToXls(grid, what.fileName, what.pageHeader, what.layout);
    if (!ShowFailure(written.status())) return false;
    FormatFiles(written.value(), what.layout, W1251("ДГС/ДЛС ") + enterpriseCode + " " + enterpriseName);
    return true;
}

bool ExportGridToExcel(const tgridview& grid, const texcelexport& what, const std::string& regionName) {
    if (TrimSpaces(what.fileName).empty()) return false;
    // The region line is put before the caller's page header, with a carriage return between them.
    const std::string header = W1251("Служба по кадастъра област ") + regionName + "\r" + what.pageHeader;
    Result<txlsfiles> written = StringGridToXls(grid, what.fileName, header, what.layout, what.coordinateSystem);
    if (!ShowFailure(written.status())) return false;
    FormatFiles(written.value(), what.layout, W1251("Служба по кадастъра") + "\r" + W1251(" област ") + regionName);
    return true;
}

bool ExportDataSetToExcel(tdataset& ds, const texcelexport& what, const std::vector<int>* selectedRecNos) {
    if (TrimSpaces(what.fileName).empty()) return false;
    Result<txlsfiles> written = DBGridToXls(ds, what.fileName, what.pageHeader, selectedRecNos);
    if (!ShowFailure(written.status())) return false;
    // The layout is fixed at 0 whatever the caller set, because DBGridToXls writes just one
    // arrangement.
    FormatFiles(written.value(), 0, {});
    return true;
}

std::string StringGridText(const tgridview& g, const std::vector<int>& columns, std::string_view title) {
    std::string out(title);
    out += "\r\n";
    // Row 0 is left out, so the text has no column headings. Chosen cells "12" and "5.0" give the
    // line " 12 5.0"; without a grid only the title line remains.
    for (int r = 1; g.grid && r < g.rows; ++r) {
        for (const int c : columns) {
            out += ' ';
            out += g.grid->Cell(c, r);
        }
        out += "\r\n";
    }
    return out;
}

bool StringGridToTextFile(const std::string& fileName, const tgridview& grid, const std::vector<int>& columns,
                          std::string_view title) {
    if (TrimSpaces(fileName).empty()) return false;
    return ShowFailure(WriteTextFileAtomically(fileName, StringGridText(grid, columns, title)));
}

trtfdocument StringGridWordDocument(const tgridview& g, std::string_view title) {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    // The grid test in both loop conditions lets a missing grid through, and the document then has
    // just the title and an empty heading row.
    for (int c = 0; g.grid && c < g.cols; ++c)
        headings.push_back(g.grid->Cell(c, 0));
    for (int r = 1; g.grid && r < g.rows; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < g.cols; ++c)
            cells.push_back(g.grid->Cell(c, r));
        rows.push_back(std::move(cells));
    }
    return LinesToWord(headings, rows, title, g.colWidths);
}

trtfdocument DataSetWordDocument(tdataset& ds, std::string_view title) {
    std::vector<const tfield*> fields;
    std::vector<std::string> headings;
    for (int f = 0; f < ds.FieldCount(); ++f)
        if (ds.Field(f).Visible()) {
            fields.push_back(&ds.Field(f));
            headings.push_back(ds.Field(f).DisplayLabel());
        }
    std::vector<std::vector<std::string>> rows;
    const tbookmark mark = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::vector<std::string> cells;
        // The field pointers are collected once and read again after each move, as a field gives
        // the value of the current record.
        for (const tfield* f : fields)
            cells.push_back(f->Text());
        rows.push_back(std::move(cells));
    }
    if (ds.BookmarkValid(mark)) ds.GotoBookmark(mark);
    ds.EnableControls();
    return LinesToWord(headings, rows, title, {});
}

std::string StringGridToWord(const std::string& fileName, const tgridview& grid, std::string_view title) {
    return SaveForWord(StringGridWordDocument(grid, title), fileName);
}

std::string DataSetGridToWord(tdataset& ds, std::string_view title) {
    return SaveForWord(DataSetWordDocument(ds, title));
}

} // namespace qm
