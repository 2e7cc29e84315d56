// The pages of ОГФ 1: the page head and the four blocks with their footer rows.
#include "reports/ogf1.h"

#include "reports/codenames.h"
#include "reports/rvrpts.h"
#include "reports/wordreports.h"

#include "platform/report/reportnumber.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/shortdate.h"

#include <memory>

namespace qm {

namespace {

// The same widths serve the printed tabs and the column layout for Word, so a change moves both. A
// row ends at 2.0 + 4.4 + 6 * 1.8 + 1.4 = 18.6.
constexpr double kLeft = 2.0;
constexpr double kNameWidth = 4.4;
constexpr double kCellWidth = 1.8;
constexpr double kShareWidth = 1.4;

// The report's functions hold this by shared pointer, so what prepare fills is still there for
// print and word after MakeOgf1Report has returned.
struct togf1state {
    std::vector<togf1line> lines;
    std::vector<togf1row> rows;           // for the Word export
    std::map<int64_t, std::string> names; // for the Word export
    ttableprinter layout;                 // the columns, for the Word exporter's table layout
};

// A tab starts where the one before it ends: the name at 2.0, the first area cell at 6.4, the
// share at 17.2.
std::vector<treporttab> RowTabs(uint8_t shade) {
    std::vector<treporttab> tabs;
    double x = kLeft;
    auto add = [&](double width, treportjust just) {
        treporttab t;
        t.pos = x;
        t.width = width;
        t.just = just;
        t.shade = shade;
        tabs.push_back(t);
        x += width;
    };
    add(kNameWidth, treportjust::Left);
    for (int k = 0; k < 6; ++k)
        add(kCellWidth, treportjust::Right);
    add(kShareWidth, treportjust::Right);
    return tabs;
}

// The order must match RowTabs, the cells of togf1line and the column loop in MakeOgf1Report,
// which counts on exactly eight headings.
const char* const kHeadings[] = {"Вид на земите",
                                 "Иглолистни",
                                 "Широкол. високостъб.",
                                 "Рекон        струкция",
                                 "Превръ    щане",
                                 "Нискостъб     лени",
                                 "Всичко",
                                 "%"};

} // namespace

void MakeOgf1Report(TfRVRPTS& catalogue, const std::string& programFolder, treportcontext& context, treportdef& def) {
    auto state = std::make_shared<togf1state>();
    def.name = "rtBalOGF1";
    def.title = W1251("Разпределение на общата площ по вид на земите и вид на горите в  ");
    for (size_t c = 0; c < 8; ++c) {
        const double width = c == 0 ? kNameWidth : c == 7 ? kShareWidth : kCellWidth;
        state->layout.columns.push_back(MakeColumn(c == 0   ? "VPNAME"
                                                   : c == 6 ? "rTotal"
                                                   : c == 7 ? ""
                                                            : "VG",
                                                   W1251(kHeadings[c]), width,
                                                   c == 0 ? treportjust::Left : treportjust::Right));
    }
    state->layout.left = kLeft;
    // A plain pointer into the state: it holds good only while one of the functions in def keeps
    // the state alive.
    def.tablePrinter = &state->layout;
    context.CurrentReportTable = programFolder + "BalOGF1.DBF";

    // The functions below keep this pointer, so the catalogue must outlive them.
    TfRVRPTS* cat = &catalogue;
    def.prepare = [cat, state, programFolder]() -> Status {
        // Once the data is marked ready, the lines of the earlier preparation are used again.
        if (cat->DataReady) return Status();
        // Zeroed first, so that a failed preparation does not leave the total of an earlier one.
        cat->Ogf1Total = 0;
        Result<std::vector<togf1row>> rows = PrepareOgf1(cat->MapFolder(), programFolder, cat->EnterpriseCode());
        if (!rows.ok()) return rows.status();
        Result<std::map<int64_t, std::string>> names = LoadCodeNames(programFolder, "NVP.DBF", "VP", "NAME");
        if (!names.ok()) return names.status();
        // A reference, so ComposeOgf1 writes the block totals straight into the shared OgfRows().
        togf1totals& totals = OgfRows().ogf1;
        state->lines = ComposeOgf1(rows.value(), names.value(), totals);
        state->rows = rows.value();
        state->names = names.value();
        cat->Ogf1Total = double(totals.grand) / 100.0;
        return Status();
    };
    // Y is set outright for each head line, and the last value, 3.6, is where the table begins on
    // the page.
    def.newPage = [cat](treportwriter& w) {
        w.font = treportfont{"MS Sans Serif", 12, true, false};
        w.Y = 2.4;
        w.PrintCenter(W1251("Разпределение на общата площ по вид на земите и вид на горите в  "), w.PageWidth() / 2);
        w.Y = 2.8;
        w.PrintCenter(cat->OrgKindLong + "  " + cat->EnterpriseName(), w.PageWidth() / 2);
        w.font = treportfont{"MS Sans Serif", 8, false, true};
        w.Y = 3.2;
        w.PrintLeft(W1251("РУГ ") + cat->DirectorateName() + W1251("  Дата: ") + TodayText(), 2.0);
        w.PrintRight(W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount),
                     w.PageWidth() - 1.8);
        w.font.italic = false;
        w.Y = 3.6;
    };
    def.print = [state](treportwriter& w) -> Status {
        const char sep = Engine().DecimalSeparator;
        w.font = treportfont{"MS Sans Serif", 8, true, false};
        w.tabs = RowTabs(20);
        for (treporttab& t : w.tabs)
            t.just = treportjust::Center;
        std::vector<std::string> heading;
        for (const char* h : kHeadings)
            heading.push_back(W1251(h));
        w.PrintTabRow(heading);
        w.font.bold = false;
        for (const togf1line& l : state->lines) {
            std::vector<std::string> cells = {l.label};
            for (int64_t h : l.cells) {
                // The test comes after the rounding, so an area as small as 0.04 ha prints as a
                // dash and not as a zero.
                const int64_t tenths = HundredthsToTenths(h);
                cells.push_back(tenths == 0 ? "-" : TenthsText(tenths, 10, sep));
            }
            cells.push_back(l.hasShare && l.shareTenths != 0 ? TenthsText(l.shareTenths, 10, sep) : "-");
            w.tabs = RowTabs(l.footer ? 10 : 0);
            // The height is taken from the filled cells before printing, so a row that does not
            // fit goes whole to the next page. The page head sets fonts of its own, hence the row
            // font is set again after it.
            if (w.Y + w.TabRowHeight(cells) > w.BottomLimit()) {
                w.NewPage();
                w.font = treportfont{"MS Sans Serif", 8, false, false};
            }
            w.PrintTabRow(cells);
        }
        return Status();
    };
    // Nothing is dropped here, because the Word export still reads the rows and names from the
    // state.
    def.release = [] {};
    // Word gets the stored table rows and names, not the composed lines, so its rows are built
    // separately from the printed ones.
    def.word = [cat, state] {
        const twordorg org{cat->OrgKindLong,      cat->OrgKindShort,      cat->EnterpriseName(),
                           cat->EnterpriseCode(), cat->DirectorateName(), {}};
        return Ogf1ToWord(Ogf1WordRows(state->rows, state->names), org);
    };
}

} // namespace qm
