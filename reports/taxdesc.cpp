/*
 * Prints the taxation description of the current sub-compartment and builds the same content for
 * the word processor. MakeTaksOpisReport fills a report definition whose steps share one state:
 * prepare reads the tables of the data module into it, print lays out the head, the species table
 * and the closing blocks, and release drops the name tables. Print and word both use those name
 * tables, so they must run after prepare and before release. The writer's Y carries the position
 * from block to block, and rows go through a helper that breaks the page when needed. Printed
 * column totals are summed from the cell texts, so they agree with what the reader sees.
 */
#include "reports/taxdesc.h"

#include "reports/catalogueheads.h"
#include "reports/reportcontext.h"
#include "reports/reportwork.h"
#include "reports/rvrpts.h"
#include "reports/taxdesctexts.h"
#include "reports/wordexport.h"

#include "db/forest/dmdata.h"
#include "platform/report/reportnumber.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"

#include <cmath>
#include <memory>

namespace qm {

namespace {

constexpr double kLeft = 2.0;
// The inner margin of the cells: small, so that the closing blocks fit below their place.
constexpr double kMargin = 0.02;

// One column of the species table: its place and the field it shows.
struct tspeciescol {
    // The name also selects the special cases in Prepare, so renaming a field here can change how
    // its cell is formatted.
    const char* field;
    double pos;
    double width;
    treportjust just;
};

// Each column starts where the one before ends: 2.0 + 1.3 = 3.3, then 3.3 + 2.764 = 6.064. The
// order matters beyond the layout, since PrintSpecies addresses the totals by index 10 to 13 and
// WordDescription copies the cells by position.
const tspeciescol kSpeciesCols[] = {
    {"etname", 2.0, 1.3, treportjust::Left},        {"dvname", 3.3, 2.764, treportjust::Left},
    {"U", 6.064, 0.762, treportjust::Center},       {"DAMRANGE", 6.826, 1.524, treportjust::Center},
    {"prname", 8.35, 2.54, treportjust::Left},      {"W", 10.89, 0.762, treportjust::Center},
    {"P", 11.652, 0.762, treportjust::Center},      {"H", 12.414, 0.762, treportjust::Center},
    {"B", 13.176, 0.762, treportjust::Center},      {"D", 13.938, 0.762, treportjust::Center},
    {"HOARDH", 14.7, 1.27, treportjust::Right},     {"HOARD", 15.97, 1.27, treportjust::Right},
    {"procent", 17.24, 0.762, treportjust::Center}, {"USAGE", 18.002, 1.27, treportjust::Right},
};
constexpr size_t kSpeciesColCount = std::size(kSpeciesCols);

// Everything the printing steps need, copied out of the datasets by Prepare, so that later steps
// don't move a cursor.
struct ttaxstate {
    ttaxrecord po;
    std::vector<ttaxcomposition> composition;
    std::vector<std::string> damages;
    // Each row holds its cells in the order of kSpeciesCols, already formatted for print.
    std::vector<std::vector<std::string>> species; // cells per row
    // Sums of the field values themselves, not of the printed cells; the column totals come from
    // ColumnTotal instead.
    double stockTotal = 0, usageTotal = 0;         // for the usage share
    // Names of the head block.
    std::string otdel, pod, vp, klas, zeml, vg, vs, stroej, status, mesto, nasoka, tuCode, tuName;
    double larea = 0;
    // Made in Prepare and dropped by the release step; the blocks dereference it without a test.
    std::unique_ptr<tfoldernomnames> names;
};

// Gives the text in the field's display form, while FieldText below takes the plain string. In all
// four readers a field the dataset lacks yields an empty or zero value instead of an error.
std::string FieldDisplay(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->DisplayText() : std::string();
}

double FieldNumber(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->AsFloat() : 0;
}

std::string FieldText(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->AsString() : std::string();
}

DbfValue FieldValue(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->Value() : DbfValue{};
}

// Sets the tabs: (position, width, justification); lines only where asked.
void Tabs(treportwriter& w, std::initializer_list<std::tuple<double, double, treportjust>> tabs, bool box = false) {
    // The tabs stay on the writer, and Row prints against whichever set was laid last, so the old
    // set is dropped first.
    w.tabs.clear();
    for (const auto& [pos, width, just] : tabs) {
        treporttab t;
        t.pos = pos;
        t.width = width;
        t.just = just;
        t.margin = kMargin;
        t.box = box;
        w.tabs.push_back(t);
    }
}

// A row of the current tabs; a row that does not fit goes to the next page.
void Row(treportwriter& w, const std::vector<std::string>& cells) {
    // The height is measured from the cells about to be printed, so the check has to use the same
    // tabs and font as the printing.
    if (w.Y + w.TabRowHeight(cells) > w.BottomLimit()) w.NewPage();
    w.PrintTabRow(cells);
}

// A caption at the left edge and its value wrapped in the tab at 4.5 cm (12.5 cm wide); the
// caption is not wrapped, as a text too wide for its tab runs on.
void Item(treportwriter& w, const std::string& caption, const std::string& value) {
    w.tabs = {treporttab{4.5, 12.5, treportjust::Left, kMargin, false, 0}};
    // At least one line with its margins is reserved, so an empty value still leaves room for the
    // caption.
    const double height = std::max(w.TabRowHeight({value}), w.LineHeight() + 2 * kMargin);
    if (w.Y + height > w.BottomLimit()) w.NewPage();
    const double top = w.Y;
    // The caption is printed on its baseline, hence the ascent; Y then goes back to the top so
    // that the value's first line stands beside it.
    w.Y = top + kMargin + w.Metrics().Ascent(w.font);
    w.PrintLeft(caption, kLeft + kMargin);
    w.Y = top;
    w.PrintTabRow({value});
    // Printing the value moves Y by the value's height alone; the larger of the two keeps the next
    // item clear of the caption.
    w.Y = std::max(w.Y, top + height);
}

void EmptyLine(treportwriter& w) {
    w.NewLine();
}

std::string Ownership(const DbfValue& vs, const std::string& name) {
    const std::string code = NomKeyText(vs);
    if (code == "1" || code == "2") return W1251("Държавна собственост");
    if (code == "3" || code == "4") return W1251("Общинска собственост");
    // An unknown code without a name gives an empty text rather than the bare suffix.
    return name.empty() ? std::string() : name + W1251(" собственост");
}

std::string Structure(const std::string& s1, const std::string& s2) {
    // Blanks count as empty for the choice, but the texts are joined untrimmed.
    const bool b1 = !TrimSpaces(s1).empty(), b2 = !TrimSpaces(s2).empty();
    if (b1 && b2) return s1 + ",  " + s2 + W1251(" състояние");
    if (b1) return s1;
    if (b2) return s2 + W1251(" състояние");
    return {};
}

// The total of column c of the species rows, "-" for none.
std::string ColumnTotal(const std::vector<std::vector<std::string>>& rows, size_t c) {
    std::vector<std::string> cells;
    for (const std::vector<std::string>& row : rows)
        cells.push_back(c < row.size() ? row[c] : std::string());
    // A row too short for the column gives an empty cell, which the sum passes over. A sum of
    // exactly 0 prints as "-", like an empty column.
    const tprintedsum sum = SumAsPrinted(cells);
    return sum.units == 0 ? std::string("-") : PrintedSumText(sum);
}

Status Prepare(ttaxstate& s) {
    // The report works on the record the table stands on; without one it ends here with a message,
    // before anything is read.
    if (!_DMData || !_DMData->tpo.Active() || !_DMData->tpo.HasRecord())
        return Status(1, W1251("Няма избран подотдел."));
    tdataset& po = _DMData->tpo;
    s.names = std::make_unique<tfoldernomnames>(Engine().ProgramFolder);
    const tnomnames& names = *s.names;
    s.po = TaxRecordOf(po);
    s.otdel = TrimSpaces(FieldText(po, "OTDEL"));
    s.pod = TrimSpaces(FieldText(po, "POD"));
    s.larea = FieldNumber(po, "LAREA");
    s.vp = names.Name("NVP.DBF", FieldValue(po, "VP"));
    s.klas = names.Name("NKLAS.DBF", FieldValue(po, "KLAS"));
    if (_DMData->tZE.Active()) {
        const DbfValue zeml = _DMData->tZE.Lookup("ZEML", {FieldValue(po, "ZEML")}, "NAME");
        // A lookup that gives no string leaves the name empty.
        if (const auto* t = std::get_if<std::string>(&zeml)) s.zeml = TrimSpaces(*t);
    }
    s.vg = names.Name("NVG.DBF", FieldValue(po, "VG"));
    s.vs = Ownership(FieldValue(po, "VS"), names.Name("NVS.DBF", FieldValue(po, "VS")));
    s.stroej = names.Name("NSTROEJ.DBF", FieldValue(po, "STROEJ"));
    s.status = names.Name("NSAST.DBF", FieldValue(po, "STATUS"));
    s.mesto = names.Name("NMESTO.dbf", FieldValue(po, "MESTORASTE"));
    s.nasoka = names.Name("NCELZA.dbf", FieldValue(po, "NASOKA"));
    const DbfValue tu = FieldValue(po, "TUcod");
    // An empty field has to be caught before it is turned into key text, so that the code stays
    // empty.
    s.tuCode = std::holds_alternative<std::monostate>(tu) ? std::string() : NomKeyText(tu);
    s.tuName = TrimSpaces(FieldText(po, "tehnuna"));

    s.composition = TaxCompositionOf(_DMData->qCO);
    s.damages = DamageCodesOf(_DMData->qDV);
    tdataset& dv = _DMData->qDV;
    if (dv.Active()) {
        // The loop walks the shared dataset itself, so the cursor moves for other users of it as
        // well until First puts it back on the first row.
        for (dv.First(); !dv.Eof(); dv.Next()) {
            std::vector<std::string> cells;
            for (const tspeciescol& c : kSpeciesCols) {
                const std::string field = c.field;
                if (field == "etname") {
                    // Only an ET holding the number 2 blanks the cell: the comparison is with a
                    // double, so the same digit stored as text would not match.
                    cells.push_back(FieldValue(dv, "ET") == DbfValue(2.0) ? std::string()
                                                                          : TrimSpaces(FieldDisplay(dv, "etname")));
                } else if (field == "dvname") {
                    cells.push_back(TrimSpaces(FieldDisplay(dv, "dvname")));
                } else if (field == "DAMRANGE") {
                    const std::string d = TrimSpaces(FieldText(dv, "DAMRANGE"));
                    // "0" and an empty text both show as "-", so a cell without a value reads as
                    // filled in.
                    cells.push_back(d.empty() || d == "0" ? std::string("-") : d);
                } else if (field == "P") {
                    const std::string p = FieldDisplay(dv, "P");
                    cells.push_back(TrimSpaces(p) == "0" ? std::string("-") : TrimSpaces(p));
                } else if (field == "procent") {
                    // The share is worked out only for the whole table, in the totals row; each
                    // species row shows a dash.
                    cells.push_back("-");
                } else {
                    cells.push_back(SpeciesValueText(FieldDisplay(dv, c.field)));
                }
            }
            // These take the full field values, before units are cut or zeros turned into dashes,
            // and serve the usage share.
            s.stockTotal += FieldNumber(dv, "HOARD");
            s.usageTotal += FieldNumber(dv, "USAGE");
            s.species.push_back(std::move(cells));
        }
        // Leaves the dataset on its first row rather than at the end.
        dv.First();
    }
    return Status();
}

void PrintSpeciesHeading(treportwriter& w) {
    // The first heading row uses width and the second width2. A width of 0 means that the head to
    // its left spans this column in the first row: "запас" is 2.54 wide and covers the two 1.27
    // columns at 14.7 and 15.97.
    struct thead {
        double pos, width, width2;
        const char *line1, *line2;
    };
    const thead heads[] = {{2, 4.064, 4.064, "Сегашен състав", ""},
                           {6.064, 0.762, 0.762, "уч", "-"},
                           {6.826, 1.524, 1.524, "повре", "ди"},
                           {8.35, 2.54, 2.54, "произход", ""},
                           {10.89, 0.762, 0.762, "възр", "год"},
                           {11.652, 0.762, 0.762, "пълн", "-"},
                           {12.414, 0.762, 0.762, "вис", "м"},
                           {13.176, 0.762, 0.762, "бон", "-"},
                           {13.938, 0.762, 0.762, "диам", "см"},
                           {14.7, 2.54, 1.27, "запас", "куб/ха"},
                           {15.97, 0, 1.27, "", "куб"},
                           {17.24, 2.032, 0.762, "ползване", "%"},
                           {18.002, 0, 1.27, "", "куб"}};
    w.tabs.clear();
    std::vector<std::string> first, second;
    for (const thead& h : heads)
        if (h.width > 0) {
            // Skipped heads add neither tab nor text, which keeps the tabs and the cells in step.
            w.tabs.push_back({h.pos, h.width, treportjust::Center, kMargin, true, 0});
            first.push_back(W1251(h.line1));
        }
    Row(w, first);
    w.tabs.clear();
    for (const thead& h : heads) {
        w.tabs.push_back({h.pos, h.width2, treportjust::Center, kMargin, true, 0});
        second.push_back(W1251(h.line2));
    }
    Row(w, second);
}

void PrintSpecies(treportwriter& w, const ttaxstate& s) {
    w.tabs.clear();
    for (const tspeciescol& c : kSpeciesCols)
        w.tabs.push_back({c.pos, c.width, c.just, kMargin, true, 0});
    for (const std::vector<std::string>& cells : s.species)
        Row(w, cells);
    // The totals: the stock and usage sums and the usage share.
    std::vector<std::string> footer(kSpeciesColCount);
    // The label stands in the wide dvname column; the cells not set here stay empty.
    footer[1] = W1251("Всичко");
    footer[10] = ColumnTotal(s.species, 10);
    footer[11] = ColumnTotal(s.species, 11);
    // The share comes from the full sums, not from the printed totals beside it, and is rounded to
    // steps of 5.
    footer[12] = UsageShareText(s.stockTotal, s.usageTotal);
    footer[13] = ColumnTotal(s.species, 13);
    // The shade is set only after the species rows are out, so it marks the totals row alone.
    for (treporttab& t : w.tabs)
        t.shade = 10;
    Row(w, footer);
}

void PrintHeadBlock(treportwriter& w, const TfRVRPTS& catalogue, const ttaxstate& s) {
    w.font = treportfont{"MS Sans Serif", 8, false, false};
    w.Y = 2.2;
    const double pageWidth = w.PageWidth();
    // The last tab takes what the page leaves: on a page 21 cm wide it is 2.6 cm, from 17 to 19.6,
    // and the line under the row ends there too.
    Tabs(w, {{2, 2.5, treportjust::Left},
             {4.5, 7, treportjust::Left},
             {11.5, 5.5, treportjust::Right},
             {17, pageWidth - 18.4, treportjust::Right}});
    // The year is that of the engine's current date, not one read from the record.
    const int year = int(Engine().Today().year());
    const std::vector<std::string> first = {W1251("Подотдел: ") + s.otdel + "  " + s.pod,
                                            KindAndName(catalogue.OrgKindShort, catalogue.EnterpriseName()) + "  " +
                                                std::to_string(year) + W1251("г.") + ", " + s.tuCode +
                                                W1251(" ГСУ - ") + s.tuName,
                                            s.vp, FormatTenths(s.larea, 10, Engine().DecimalSeparator) + W1251(" xa")};
    Row(w, first);
    // The first row is underlined.
    w.Line(2, w.Y, 17 + pageWidth - 18.4, w.Y);
    // The next row starts at 2.6 cm or lower, so a wrapped first row pushes it down instead of
    // being printed over.
    w.Y = std::max(w.Y, 2.6);
    Tabs(w, {{2, 2.5, treportjust::Left}, {4.5, 8, treportjust::Left}, {12.5, 7, treportjust::Right}});
    Row(w, {W1251("Стопански клас: "), s.klas, W1251("Землище: ") + s.zeml});
    EmptyLine(w);
    const tnomnames& names = *s.names;
    Item(w, W1251("Вид гори: "), s.vg);
    EmptyLine(w);
    Item(w, W1251("Функция: "), calcfunc(s.po, names));
    Item(w, W1251("Собственост: "), s.vs);
    EmptyLine(w);
    Item(w, W1251("Строеж: "), Structure(s.stroej, s.status));
    EmptyLine(w);
    Item(w, W1251("Положение: "), calcpolojenie(s.po, names));
    Item(w, W1251("Почва: "), calcpochva(s.po, names));
    Item(w, W1251("Тип месторастене: "), s.mesto);
    EmptyLine(w);
    Item(w, W1251("о. б. с.: "), calcBS(s.composition));
    EmptyLine(w);
}

// Prints an empty form to be filled in by hand: a line on top, a heading row and three rows of
// blanks. cols must not be empty, and headings and blanks need one entry for each column.
void PrintGrid(treportwriter& w, const std::vector<std::pair<double, double>>& cols,
               const std::vector<const char*>& headings, const std::vector<std::string>& blanks) {
    w.tabs.clear();
    for (const auto& [pos, width] : cols)
        w.tabs.push_back({pos, width, treportjust::Center, kMargin, false, 0});
    std::vector<std::string> head;
    for (const char* h : headings)
        head.push_back(W1251(h));
    const double right = cols.back().first + cols.back().second;
    // Room for four rows of heading height is asked for at once, so the heading is not parted from
    // its blank rows as long as those are no taller.
    if (w.Y + 4 * w.TabRowHeight(head) > w.BottomLimit()) w.NewPage();
    w.Line(cols.front().first, w.Y, right, w.Y);
    Row(w, head);
    for (int i = 0; i < 3; ++i)
        Row(w, blanks);
}

void PrintClosingBlocks(treportwriter& w, const ttaxstate& s) {
    w.font = treportfont{"MS Sans Serif", 8, false, false};
    const tnomnames& names = *s.names;
    const std::vector<std::string> damageLines = calcpovredi(s.damages, names);
    const double height = w.PageHeight();
    // The blocks stand at fixed distances from the page bottom; a table that has run past
    // the first of them would be printed over, so they go to the next page.
    const double firstBlock = damageLines.empty() ? height - 8 : height - 12;
    // On a page 29.7 cm high the limit is 21.7 cm, or 17.7 cm when damages are listed and need the
    // extra 4 cm.
    if (w.Y > firstBlock) w.NewPage();
    if (!damageLines.empty()) {
        // Y is set outright, which cannot go back over the table because the check above has moved
        // a longer one to a new page.
        w.Y = height - 12;
        EmptyLine(w);
        std::string list;
        for (const std::string& line : damageLines)
            list += line + "\n";
        Item(w, W1251("повреди: "), list);
    }
    // A long damage list may end below this place; the larger value then lets the blocks follow it
    // instead of printing over it.
    w.Y = std::max(w.Y, height - 8);
    Item(w, W1251("Вид сеч: "), calcsech(s.po, names));
    EmptyLine(w);
    Item(w, W1251("Залесяване: "), calczales(s.composition));
    EmptyLine(w);
    Item(w, W1251("По насоки: "), s.nasoka);
    EmptyLine(w);
    Item(w, W1251("Почвоподготовка: "), calcpochvopodg(s.po, names));

    const std::string blank = "_ _ _ _";
    std::vector<std::pair<double, double>> cutting;
    // Eleven columns of 1.55 cm, from 2.0 to 19.05.
    for (double x : {2.0, 3.55, 5.1, 6.65, 8.2, 9.75, 11.3, 12.85, 14.4, 15.95, 17.5})
        cutting.push_back({x, 1.55});
    PrintGrid(w, cutting,
              {"вид сеч:", "година", "стояща", "лежаща", "едра", "средна", "дребна", "е+с+д", "дърва", "вършина",
               "забележка"},
              std::vector<std::string>(11, blank));
    EmptyLine(w);
    std::vector<std::pair<double, double>> planting;
    // The column at 6.65 is 3.1 cm wide and takes the place of two, so ten columns end at the same
    // 19.05 as the grid above.
    for (double x : {2.0, 3.55, 5.1, 6.65, 9.75, 11.3, 12.85, 14.4, 15.95, 17.5})
        planting.push_back({x, x == 6.65 ? 3.1 : 1.55});
    std::vector<std::string> blanks(10, blank);
    // Index 3 is that wide column, so its blank is longer.
    blanks[3] = "_ _ _ _ _ _ _ _";
    PrintGrid(
        w, planting,
        {"насоки:", "година", "д. вид", "почвоподготов", "схема", "смесв", "фиданки", "смесена", "площ", "забележка"},
        blanks);

    Tabs(w, {{2, 8.5, treportjust::Left}, {10.5, 8.5, treportjust::Right}});
    // The footer's line stands clear of the blanks of the form's last row.
    w.Y += w.LineHeight() / 2;
    // Checked before the line is drawn, so that it does not end up at the foot of a page with no
    // room for a line of text under it.
    if (w.Y + w.LineHeight() > w.BottomLimit()) w.NewPage();
    w.Line(2, w.Y, 19, w.Y);
    Row(w, {W1251("Система: Quillmarsh V1.00"), W1251("Дата: ") + TodayDateG()});
}

// The taxation description for the word processor from the prepared state.
ttaxdescription WordDescription(const ttaxstate& s) {
    // The texts are worked out here again from the record, so the name tables must still be
    // loaded.
    const tnomnames& names = *s.names;
    ttaxdescription x;
    x.otdel = s.otdel;
    x.pod = s.pod;
    // Without a name the code stands alone, with no dangling caption after it.
    x.forestUnit = s.tuName.empty() ? s.tuCode : s.tuCode + W1251(" ГСУ - ") + s.tuName;
    x.landKind = s.vp;
    x.area = s.larea;
    x.economicClass = s.klas;
    x.landTerritory = s.zeml;
    x.forestKind = s.vg;
    x.function = calcfunc(s.po, names);
    x.ownership = s.vs;
    x.structure = Structure(s.stroej, s.status);
    x.position = calcpolojenie(s.po, names);
    x.soil = calcpochva(s.po, names);
    x.siteType = s.mesto;
    x.obs = calcBS(s.composition);
    const std::vector<std::string> damageLines = calcpovredi(s.damages, names);
    // The break goes between the lines only, so the text does not end in an empty line.
    for (size_t i = 0; i < damageLines.size(); ++i)
        x.damages += (i ? "\n" : "") + damageLines[i];
    x.felling = calcsech(s.po, names);
    x.afforestation = calczales(s.composition);
    x.targets = s.nasoka;
    x.soilPreparation = calcpochvopodg(s.po, names);
    for (const std::vector<std::string>& cells : s.species) {
        ttaxspecies sp;
        // Stops at the shorter of the two lists, so a difference in column count can't run past
        // either.
        for (size_t c = 0; c < sp.cells.size() && c < cells.size(); ++c)
            sp.cells[c] = cells[c];
        x.species.push_back(sp);
    }
    // The state keeps only the totals: the first row carries them for the usage share.
    if (!x.species.empty()) {
        x.species[0].hoard = s.stockTotal;
        x.species[0].usage = s.usageTotal;
    }
    return x;
}

} // namespace

std::string UsageShareText(double stockTotal, double usageTotal) {
    // Without stock there is nothing to divide by, and the share shows as a dash.
    if (stockTotal == 0) return "-";
    // Dividing by 5 before rounding and multiplying after gives steps of 5: usage 34 of stock 200
    // is 17 %, 3.4 steps, rounded to 3 and shown as 15.
    return std::to_string(RoundDecimal(usageTotal / stockTotal * 100 / 5, 0) * 5);
}

std::string SpeciesValueText(const std::string& displayText) {
    // Units after the number ("12 г.") are left out; leading blanks are not a cut.
    std::string text(TrimLeft(displayText));
    // Without a blank, find gives npos and substr keeps the whole text.
    text = TrimSpaces(text.substr(0, text.find(' ')));
    // Only the exact text "0" becomes a dash; "0,0" stays as it is.
    return text.empty() || text == "0" ? std::string("-") : text;
}

// Adds the cells as whole numbers at a common count of decimals, so no binary rounding creeps in.
// For "1,5" and "2,25" the sum goes from 15 at one decimal to 150 at two, then takes 225 and ends
// as 375, which prints as 3,75.
tprintedsum SumAsPrinted(const std::vector<std::string>& cells) {
    // Bounds the power of ten used for scaling. A cell with a tenth decimal is not cut but refused
    // as a number and left out.
    constexpr int kMostDecimals = 9;
    tprintedsum sum;
    for (const std::string& cell : cells) {
        const std::string text = TrimSpaces(cell);
        // The dash of an empty cell also passes as a sign here; having no digits after it, it is
        // skipped below.
        const bool negative = !text.empty() && text[0] == '-';
        int64_t units = 0;
        int decimals = -1; // digits after the decimal sign; -1 before it
        bool digits = false, number = true;
        for (size_t i = negative ? 1 : 0; i < text.size() && number; ++i) {
            const char ch = text[i];
            if (ch >= '0' && ch <= '9' && decimals < kMostDecimals) {
                units = units * 10 + (ch - '0');
                digits = true;
                if (decimals >= 0) ++decimals;
            } else if ((ch == ',' || ch == '.') && decimals < 0) {
                // Either sign starts the decimals, whatever the program's own separator is; a
                // second one makes the cell no number.
                decimals = 0;
            } else {
                number = false;
            }
        }
        if (!digits || !number) continue; // "-", empty
        // A whole number never met a separator and still has -1 here.
        decimals = std::max(decimals, 0);
        // Whichever side has fewer decimals is scaled up: here the running sum, in the next loop
        // the cell. The sum's decimals therefore never shrink.
        for (; sum.decimals < decimals; ++sum.decimals)
            sum.units *= 10;
        for (int d = decimals; d < sum.decimals; ++d)
            units *= 10;
        sum.units += negative ? -units : units;
    }
    return sum;
}

std::string PrintedSumText(const tprintedsum& sum, int width) {
    std::string digits = std::to_string(sum.units < 0 ? -sum.units : sum.units);
    if (sum.decimals > 0) {
        // Zeros are put in front until one digit stands before the separator: 5 units at two
        // decimals become "005" and then "0,05".
        if (int(digits.size()) <= sum.decimals) digits.insert(0, size_t(sum.decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(sum.decimals), 1, Engine().DecimalSeparator);
    }
    // The sign goes on after the zeros, so that they can't land in front of it.
    if (sum.units < 0) digits.insert(0, 1, '-');
    // The width only fills up with blanks on the left; a longer text is not cut.
    if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), ' ');
    return digits;
}

void MakeTaksOpisReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def) {
    (void)context;
    // The steps run after this function has returned, so each holds a share of the state. The
    // catalogue is held by reference only and must outlive the definition.
    auto state = std::make_shared<ttaxstate>();
    def.name = "rptTaksOpis";
    def.title = W1251("Таксационно описание");
    def.bottomMargin = 1.0;
    // The state is emptied before each run, or a second one would add its species rows and totals
    // to those of the first.
    def.prepare = [state] {
        *state = ttaxstate{};
        return Prepare(*state);
    };
    // Leaves the small font set and Y below the title, so that rows carried over to a new page go
    // on in the body's font.
    def.newPage = [](treportwriter& w) {
        w.font = treportfont{"MS Sans Serif", 12, true, false};
        w.Y = 1.4;
        w.PrintCenter(W1251("Таксационно описание"), w.PageWidth() / 2);
        w.font = treportfont{"MS Sans Serif", 8, false, false};
        w.Y = 2.2;
    };
    // The order counts: each block starts from the Y the one before left, and the species rows
    // have to line up under their heading.
    def.print = [state, &catalogue](treportwriter& w) {
        PrintHeadBlock(w, catalogue, *state);
        PrintSpeciesHeading(w);
        PrintSpecies(w, *state);
        PrintClosingBlocks(w, *state);
        return Status();
    };
    // Only the name tables are dropped; the texts and totals stay in the state until the next
    // prepare.
    def.release = [state] { state->names.reset(); };
    def.word = [state, &catalogue] {
        const twordorg org{catalogue.OrgKindLong,      catalogue.OrgKindShort,      catalogue.EnterpriseName(),
                           catalogue.EnterpriseCode(), catalogue.DirectorateName(), {}};
        return TaxationToWord(WordDescription(*state), org);
    };
}

} // namespace qm
