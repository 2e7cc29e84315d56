/*
 * Writes a data set into an .xlsx workbook with libxlsxwriter, going on to a further sheet when
 * one is full. WriteResultWorkbook resolves the fields, walks the records and writes the cells,
 * while tsheetwriter holds the current sheet, the next free row and the running totals. Starting a
 * sheet first finishes the one before, so each sheet carries sums over its own rows; the last one
 * is finished explicitly before the workbook closes. Everything goes to a temporary file that
 * replaces the target only after a successful close.
 */
#include "forest/resultworkbook.h"

#include "platform/dataset/dataset.h"

#include "core/codepage.h"
#include "core/filehelpers.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qm {

namespace {

// Decides both how a cell is written and whether it is totalled; fields of other types go out as
// their display text.
bool IsNumber(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftFloat || type == ftBCD;
}

// Holds references to the layout and the field list, which must outlive it. The book owns the
// formats and sheets, so none of these pointers may be used after workbook_close. row is the
// 0-based index of the next row to write, and row 0 holds the captions.
struct tsheetwriter {
    lxw_workbook* book;
    const tworkbooklayout& layout;
    const std::vector<tfield*>& fields;
    lxw_format* header;
    lxw_format* cell;
    lxw_format* sum;
    lxw_worksheet* sheet = nullptr;
    lxw_row_t row = 0;
    int sheets = 0;
    // The numbers written in each column of this sheet, added as the sums under them add.
    std::vector<double> totals;

    void NewSheet() {
        // Must come first, because the sheet, row and totals it needs are replaced below. On the
        // first call there is no sheet yet and it does nothing.
        Finish();
        const std::string name = "Sheet" + std::to_string(++sheets);
        sheet = workbook_add_worksheet(book, name.c_str());
        worksheet_set_paper(sheet, 9);
        if (layout.Landscape) {
            worksheet_set_landscape(sheet);
        } else {
            worksheet_set_portrait(sheet);
        }
        // The margins are left, right, top and bottom; -1 keeps the library's default at the
        // bottom.
        worksheet_set_margins(sheet, layout.SideMargin, layout.SideMargin, layout.TopMargin, -1);
        // &C and &R start the centre and right parts of the page head; &P, &N and &D are filled in
        // as page number, page count and date when printing.
        const std::string head = "&C" + Win1251ToUtf8(layout.Title) + "&R\n\nстр &P от &N \n &D";
        worksheet_set_header(sheet, head.c_str());
        worksheet_repeat_rows(sheet, 0, 0);
        totals.assign(fields.size(), 0.0);
        for (size_t c = 0; c < fields.size(); ++c) {
            const tfield& f = *fields[c];
            const std::string caption = Win1251ToUtf8(f.DisplayLabel());
            // Width in characters, from the larger of field size and caption length, kept within 6
            // to 50: size 8 with a 12-letter caption gives 12, and 13 with the spare one. The
            // caption is measured in Windows-1251, where a letter is one byte; in UTF-8 a Cyrillic
            // letter would count twice.
            const int chars = std::clamp(std::max<int>(f.Size(), int(f.DisplayLabel().size())), 6, 50);
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), chars + 1.0, nullptr);
            worksheet_write_string(sheet, 0, lxw_col_t(c), caption.c_str(), header);
        }
        row = 1;
    }
    void Finish() {
        // A sheet with only its captions gets no sums.
        if (!sheet || row <= 1) return;
        for (int column : layout.SumColumns) {
            // Column numbers outside the written fields are passed over, which also keeps the
            // index into totals in range.
            if (column < 1 || size_t(column) > fields.size()) continue;
            const std::string letters = WorkbookColumnName(column);
            // The 0-based index of the sum row equals the 1-based number of the last data row.
            // With three records row is 4, so the formula covers rows 1 to 4 and stands in row 5.
            // Row 1 is caption text, which SUM ignores.
            const std::string formula = "=SUM(" + letters + "1:" + letters + std::to_string(row) + ")";
            // The sum goes in with its value: a reader that does not compute formulas on
            // loading shows the value, not 0.
            worksheet_write_formula_num(sheet, row, lxw_col_t(column - 1), formula.c_str(), sum,
                                        totals[size_t(column - 1)]);
        }
    }
};

} // namespace

std::string WorkbookColumnName(int column) {
    std::string name;
    // Column letters have no zero digit, hence the n - 1 in both steps: 28 gives "B", then 1 gives
    // "A", so "AB"; 52 gives "AZ". Zero or less gives an empty name.
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

Status WriteResultWorkbook(const std::string& fileName, tdataset& data, const std::vector<std::string>& fieldNames,
                           const tworkbooklayout& layout) {
    const std::string shown = MessageName(fileName);
    auto failed = [&] { return Status(1, W1251("Файлът ") + shown + W1251(" не може да бъде записан.")); };
    std::vector<tfield*> fields;
    for (const std::string& name : fieldNames) {
        // Names the data set lacks are left out without an error. The columns, and with them
        // SumColumns, count the fields found.
        if (tfield* f = data.FindField(name)) fields.push_back(f);
    }
    const std::string temp = TempFileName(fileName);
    if (temp.empty()) return failed();
    lxw_workbook* book = workbook_new(temp.c_str());
    if (!book) return failed();
    lxw_format* header = workbook_add_format(book);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_bold(header);
    lxw_format* cell = workbook_add_format(book);
    format_set_border(cell, LXW_BORDER_THIN);
    lxw_format* sum = workbook_add_format(book);
    format_set_border(sum, LXW_BORDER_THIN);

    tsheetwriter writer{book, layout, fields, header, cell, sum, nullptr, 0, 0, {}};
    writer.NewSheet();
    // A closed or empty data set still yields a workbook, with the caption row alone.
    if (data.Active() && data.RecordCount() > 0) {
        // Taken before First() moves the current row. The return to it happens before the controls
        // are enabled again.
        const tbookmark mark = data.GetBookmark();
        data.DisableControls();
        for (data.First(); !data.Eof(); data.Next()) {
            // Tested before a record is written, so a new sheet starts only when there is a record
            // for it. A full sheet has captions and 65534 records, and its sums go into row 65536.
            if (writer.row >= lxw_row_t(kWorkbookSheetRows)) writer.NewSheet();
            for (size_t c = 0; c < fields.size(); ++c) {
                const tfield& f = *fields[c];
                // Tested before the type, so a null number stays an empty bordered cell and adds
                // nothing to the total.
                if (f.IsNull()) {
                    worksheet_write_blank(writer.sheet, writer.row, lxw_col_t(c), cell);
                } else if (IsNumber(f.DataType())) {
                    const double value = f.AsFloat();
                    worksheet_write_number(writer.sheet, writer.row, lxw_col_t(c), value, cell);
                    writer.totals[c] += value;
                } else {
                    const std::string text = Win1251ToUtf8(f.DisplayText());
                    worksheet_write_string(writer.sheet, writer.row, lxw_col_t(c), text.c_str(), cell);
                }
            }
            ++writer.row;
        }
        if (mark) data.GotoBookmark(mark);
        data.EnableControls();
    }
    writer.Finish();
    // libxlsxwriter puts the file together here, so a full disk or a write error shows up now. The
    // call also frees the workbook.
    if (workbook_close(book) != LXW_NO_ERROR) {
        std::remove(temp.c_str());
        return failed();
    }
    // The old file is replaced only at this point; each failure before it leaves that file as it
    // was.
    if (!CommitTempFile(temp, fileName)) {
        std::remove(temp.c_str());
        return failed();
    }
    return Status();
}

} // namespace qm
