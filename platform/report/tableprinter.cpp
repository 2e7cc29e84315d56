/*
 * Prints a table's rows through the writer as columns of tab stops, with headings and closing
 * sums. Print first resolves each column to a field index, then draws the heading, the rows and
 * the totals row, breaking the page when a row does not fit. PrintHeading also leaves the body
 * font and body tab stops in the writer, and the rows printed after it rely on them.
 */
#include "platform/report/tableprinter.h"

#include "core/codepage.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// With duplicate names the first one wins.
int treporttable::ColumnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (SameName(columns[i], name)) return int(i);
    return -1;
}

ttablecolumn MakeColumn(std::string field, std::string heading, double width, treportjust just, bool total) {
    ttablecolumn c;
    c.field = std::move(field);
    c.heading = std::move(heading);
    c.width = width;
    c.just = just;
    c.total = total;
    return c;
}

void ttableprinter::PrintHeading(treportwriter& writer) {
    writer.font = headingFont;
    writer.tabs.clear();
    std::vector<std::string> cells;
    std::vector<treportjust> justs;
    double x = left;
    // Edges add up from left: with left 2 and widths 2 and 3 the columns start at 2 and 4. The
    // justification is copied between the two events, so OnHeaderAfter can change it for the cells
    // without touching the heading.
    for (ttablecolumn& c : columns) {
        if (c.OnHeaderBefore) c.OnHeaderBefore(c);
        writer.tabs.push_back({x, c.width, c.just, 0.05, true, headingShade});
        cells.push_back(c.heading);
        justs.push_back(c.just);
        if (c.OnHeaderAfter) c.OnHeaderAfter(c);
        x += c.width;
    }
    writer.PrintTabRow(cells, justs);
    // Runs before the body font and tabs are set, so changes it makes to either are overwritten
    // below.
    if (OnHeadingAfter) OnHeadingAfter(writer);
    writer.font = bodyFont;
    writer.tabs.clear();
    x = left;
    for (const ttablecolumn& c : columns) {
        writer.tabs.push_back({x, c.width, c.just, 0.05, true, c.shade});
        x += c.width;
    }
}

Status ttableprinter::Print(treportwriter& writer, const treporttable& table) {
    std::vector<int> fields;
    // Every field is looked up before anything is printed, so a missing one fails with no output
    // and leaves the earlier sums as they were.
    for (const ttablecolumn& c : columns) {
        const int f = table.ColumnIndex(c.field);
        if (f < 0) return Status(1, W1251("Липсва колона ") + c.field + W1251(" на таблицата на отчета."));
        fields.push_back(f);
    }
    sums_.assign(columns.size(), thundredthsum{});

    PrintHeading(writer);
    for (const std::vector<treportvalue>& row : table.rows) {
        // A cancelled print returns success, without totals or closing footers.
        if (writer.Cancelled()) return Status();
        std::vector<std::string> cells;
        std::vector<treportjust> justs;
        for (size_t i = 0; i < columns.size(); ++i) {
            // A row too short for the field gives an empty null value, which adds nothing to the
            // sum.
            const treportvalue& v = size_t(fields[i]) < row.size() ? row[size_t(fields[i])] : treportvalue{};
            // Added before OnRowSetup, so the sum follows the table's number even when the event
            // replaces the text.
            if (columns[i].total && v.isNumber && !v.isNull) sums_[i].Add(v.number);
            ttablecell cell{v.text, columns[i].just};
            if (columns[i].OnRowSetup) columns[i].OnRowSetup(row, fields[i], cell);
            cells.push_back(std::move(cell.text));
            justs.push_back(cell.just);
        }
        writer.font = bodyFont;
        if (writer.Y + writer.TabRowHeight(cells) > writer.BottomLimit()) {
            if (OnPageFooter) OnPageFooter(writer);
            writer.NewPage();
            if (writer.Cancelled()) return Status();
            PrintHeading(writer);
        }
        writer.PrintTabRow(cells, justs);
    }
    if (footer) {
        std::vector<std::string> cells;
        std::vector<treportjust> justs;
        for (size_t i = 0; i < columns.size(); ++i) {
            ttablecell cell{"", columns[i].just};
            if (columns[i].total && !table.rows.empty()) cell.text = sums_[i].Text();
            if (columns[i].OnFooterSetup) columns[i].OnFooterSetup(sums_[i], cell);
            cells.push_back(std::move(cell.text));
            justs.push_back(cell.just);
        }
        writer.font = headingFont;
        if (writer.Y + writer.TabRowHeight(cells) > writer.BottomLimit()) {
            if (OnPageFooter) OnPageFooter(writer);
            writer.NewPage();
            if (writer.Cancelled()) return Status();
            PrintHeading(writer);
            // PrintHeading has just put the body font back.
            writer.font = headingFont;
        }
        // Saved after a possible page break, which rebuilds the tabs. The shade is only ever
        // raised: a body shade of 10 stays 10 with footerShade 0 and becomes 20 with footerShade
        // 20.
        const std::vector<treporttab> bodyTabs = writer.tabs;
        for (treporttab& tab : writer.tabs)
            tab.shade = std::max(tab.shade, footerShade);
        writer.PrintTabRow(cells, justs);
        writer.tabs = bodyTabs;
        if (OnFooterAfter) OnFooterAfter(writer);
    }
    if (OnPageFooter) OnPageFooter(writer);
    if (OnReportFooter) OnReportFooter(writer);
    return Status();
}

} // namespace qm
