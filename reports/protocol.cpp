/*
 * Sets up the acceptance protocol as a set of callbacks on a report definition and supplies the
 * queries and texts they use. Preparation counts the test errors, then the compartments, then
 * builds one table row per compartment; printing later sends that table through the table printer,
 * whose footers add the totals and the closing block. The callbacks share one state object, so
 * preparation has to run before printing. The signature names, test stage and date come from a
 * settings item in the engine's state list, which is registered on first access.
 */
#include "reports/protocol.h"

#include "reports/catalogueheads.h"
#include "reports/reportcontext.h"
#include "reports/rvrpts.h"

#include "map/forest/afile.h"
#include "platform/dataset/datasettable.h"
#include "platform/report/reportnumber.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/textutil.h"

#include <cmath>
#include <memory>

namespace qm {

namespace {

constexpr double kLeft = 2.0;

// What the callbacks hand to each other: preparation writes the table, the error counts, the
// compartment count and the file name, and the page head, the footers and the closing block read
// them.
struct tprotstate {
    ttableprinter printer;
    treporttable table;
    terrorcounts errors;
    int64_t compartments = 0;
    std::string testedFile;
};

std::string Tenths(double value) {
    return FormatTenths(value, 10, Engine().DecimalSeparator);
}

// The count is read as a floating number and rounded to a whole one; a query that yields no row
// counts as 0, while a failed one returns its status.
Result<int64_t> CountRows(const std::string& folder, const std::string& table) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, "select count(*) from " + SqlQuote(table));
    if (!q.ok()) return q.status();
    Result<bool> row = q.value().Next();
    if (!row.ok()) return row.status();
    return row.value() ? std::llround(q.value().Number(0)) : int64_t(0);
}

// Prints from the shared state and the settings only, so the error counts must have been filled by
// preparation. Each part sets its own tab stops before its rows, because the row helper prints
// with whatever tabs the writer holds at that moment.
void ClosingBlock(treportwriter& w, const tprotstate& s) {
    const tprotfirmstate& settings = ProtFirmSettings();
    w.font = treportfont{"MS Sans Serif", 10, false, false};
    auto row = [&w](const std::vector<std::string>& cells) {
        // The height is measured before printing, so a row is moved whole to the next page. With Y
        // at 25.0, a row 0.5 high and a limit of 25.3, the sum 25.5 is too low on the sheet and a
        // new page starts; a row ending exactly at the limit still fits.
        if (w.Y + w.TabRowHeight(cells) > w.BottomLimit()) w.NewPage();
        w.PrintTabRow(cells);
    };
    auto lines = [&w](int n) {
        for (int i = 0; i < n; ++i)
            w.NewLine();
    };
    lines(1);
    w.tabs = {treporttab{kLeft, 4, treportjust::Center, 0.05, true, 0},
              treporttab{kLeft + 4, 1, treportjust::Center, 0.05, true, 0}};
    row({W1251("Грешки"), W1251("Брой")});
    // Only the alignment changes after the centred heading row; widths and frames stay, so the
    // body lines up under the heading.
    w.tabs[0].just = treportjust::Left;
    w.tabs[1].just = treportjust::Right;
    // The order must match the indexes of the error counts, which are the error code divided by
    // 100.
    const char* const kinds[] = {"Общи грешки", "Грешки в графиката", "Грешки в данните"};
    for (size_t k = 0; k < 3; ++k)
        row({W1251(kinds[k]), std::to_string(s.errors.kinds[k])});
    row({W1251("Общо грешки"), std::to_string(s.errors.total)});

    lines(2);
    w.tabs = {treporttab{kLeft, 15, treportjust::Left, 0.05, false, 0}};
    row({TestStageLine(settings)});

    lines(2);
    // The right column ends at the page's edge rather than past it.
    w.tabs = {treporttab{kLeft, 8.5, treportjust::Left, 0.05, false, 0},
              treporttab{14, w.PageWidth() - 14 - 1, treportjust::Left, 0.05, false, 0}};
    // Two columns side by side: the left one runs from 2 to 10.5, and the right one starts at 14
    // and on a page 21 wide gets 21 - 14 - 1 = 6. The three rows are the dotted signature lines,
    // the names under them, and the second pair of texts.
    row({W1251("Предал:................................."), W1251("Приел:.................................")});
    row({SignatureName("        /", settings.PredalIme, " /"), SignatureName("        /", settings.PrielIme, " /")});
    row({SignatureName("        / ", settings.Predal, " /  "),
         SignatureName("        /           ", settings.Priel, "            / ")});

    lines(2);
    w.tabs = {treporttab{kLeft, 15, treportjust::Left, 0.05, false, 0}};
    // The date starts as today's, so the dotted line for filling in by hand appears only after the
    // setting has been blanked.
    row({TrimSpaces(settings.AcceptDate).empty() ? W1251("Дата:...................... г.")
                                                 : W1251("Дата: ") + settings.AcceptDate});
    row({W1251("гр. София")});
    // Back to size 8, the size the page head leaves for the table, after the block's own size 10.
    w.font.size = 8;
}

} // namespace

// These defaults hold until loading or the user replaces them; the date is computed once, when the
// item is made.
tprotfirmstate::tprotfirmstate(std::string sectionName)
    : tstateitem(std::move(sectionName)), Priel(W1251("ЦЛС - ")), AcceptDate(TodayDateG()) {}

// A stored date would replace today's at the next start, so it is not written here.
void tprotfirmstate::Save(MemIniFile& ini) {
    ini.WriteString(section, "TestSTR", TestSTR);
    ini.WriteString(section, "Priel", Priel);
    ini.WriteString(section, "PrielIme", PrielIme);
    ini.WriteString(section, "Predal", Predal);
}

// Each current value is passed as the fallback, so a key absent from the file leaves the default
// of the constructor in place.
void tprotfirmstate::Load(const MemIniFile& ini) {
    TestSTR = ini.ReadString(section, "TestSTR", TestSTR);
    Priel = ini.ReadString(section, "Priel", Priel);
    PrielIme = ini.ReadString(section, "PrielIme", PrielIme);
    Predal = ini.ReadString(section, "Predal", Predal);
}

// The lookup first makes repeated calls harmless: a second call finds the item and adds nothing,
// so values already loaded or edited are kept.
void RegisterProtFirmSettings(StateList& list) {
    if (!FindStateItemAs<tprotfirmstate>(list, "ProtFirm")) RegisterStateItem<tprotfirmstate>(list, "ProtFirm");
}

// Registration comes before the lookup on each call, which is why the result can be dereferenced
// without a check. The caller gets the listed item itself, so changes made through the reference
// are seen by the next report.
tprotfirmstate& ProtFirmSettings() {
    StateList& list = Engine().FormPlacements;
    RegisterProtFirmSettings(list);
    return *FindStateItemAs<tprotfirmstate>(list, "ProtFirm");
}

// Walks the whole table once, opened read-only. A table that does not open or has no COD column is
// an error rather than a count of zero, so the protocol cannot show a clean test that was never
// read.
Result<terrorcounts> CountErrorKinds(const std::string& errorTable) {
    ttable t("terr");
    const tfilenameparts parts = SplitFileName(errorTable);
    t.SetDatabaseName(parts.folder);
    t.SetTableName(parts.name + parts.extension);
    t.SetReadOnly(true);
    Status st = t.Open();
    if (!st.ok()) return st;
    const tfield* cod = t.FindField("COD");
    if (!cod)
        return Status(1, W1251("В таблицата ") + MessageName(parts.name + parts.extension) +
                             W1251(" липсва колоната COD."));
    terrorcounts counts;
    for (t.First(); !t.Eof(); t.Next()) {
        // A row without a code is left out of the kinds and therefore out of the total too.
        if (cod->IsNull()) continue;
        const int64_t code = std::llround(cod->AsFloat());
        // Kinds by hundreds; a negative code is of no kind.
        if (code < 0 || code >= 300) continue;
        // Integer division picks the kind: 99 gives 0, 135 gives 1 and 250 gives 2. The range
        // check before it keeps the index within the three entries.
        ++counts.kinds[size_t(code / 100)];
    }
    counts.total = counts.kinds[0] + counts.kinds[1] + counts.kinds[2];
    return counts;
}

// The folder is put in front as it stands, so it must already end with its separator. Name and
// extension are joined again before the cut, so the first dot decides: "plan.v2.zem" gives
// "planer.dbf". A name without a dot is used whole.
std::string ErrorTablePath(const std::string& mapFolder, const std::string& zemFile) {
    const tfilenameparts parts = SplitFileName(zemFile);
    std::string tested = parts.name + parts.extension;
    tested = tested.substr(0, tested.find('.'));
    return tested.empty() ? std::string() : mapFolder + tested + "er.dbf";
}

// Asks the compartment table first and reads the sub-compartments only when the compartment is
// there; one that is not found is a success with empty text, so its report row still prints. The
// compartment is bound as a parameter, so its characters cannot disturb the statement.
Result<std::string> getpodnomers(const std::string& folder, const std::string& code, std::string_view otdel) {
    Result<SqlQuery> found =
        SqlQuery::Prepare(folder, "select count(*) from " + SqlQuote(code + "o.dbf") + " where OTDEL=?");
    if (!found.ok()) return found.status();
    Status st = found.value().Bind(1, DbfValue(std::string(otdel)));
    if (!st.ok()) return st;
    Result<bool> row = found.value().Next();
    if (!row.ok()) return row.status();
    if (!row.value() || found.value().Number(0) == 0) return std::string();
    Result<SqlQuery> q = SqlQuery::Prepare(folder, "select POD from " + SqlQuote(code + "po.dbf") + " where OTDEL=?");
    if (!q.ok()) return q.status();
    st = q.value().Bind(1, DbfValue(std::string(otdel)));
    if (!st.ok()) return st;
    std::string names;
    while (true) {
        // A failure halfway returns the status and drops the names gathered so far, so a partial
        // list is never taken for a complete one.
        Result<bool> next = q.value().Next();
        if (!next.ok()) return next.status();
        if (!next.value()) break;
        const std::string pod = TrimSpaces(q.value().Text(0));
        // An asterisk marks a pseudo sub-compartment; the grouped query of the report leaves these
        // out as well, which keeps the list in step with the count beside it.
        if (pod.find('*') != std::string::npos) continue;
        names += (names.empty() ? "" : ", ") + pod;
    }
    return names;
}

// A stage of blanks only counts as not given and yields the dotted line; otherwise the text is
// added untrimmed.
std::string TestStageLine(const tprotfirmstate& s) {
    if (TrimSpaces(s.TestSTR).empty())
        return W1251(
            "Тестването е извършено преди "
            "..................................................................................................");
    return W1251("Тестването е извършено преди ") + s.TestSTR;
}

// For a blank name the prefix and suffix are ignored and one fixed empty field is returned.
// Otherwise the three are simply joined: "/ ", "X" and " /" give "/ X /".
std::string SignatureName(const std::string& prefix, const std::string& name, const std::string& suffix) {
    if (TrimSpaces(name).empty()) return "        /                          /";
    return prefix + name + suffix;
}

// Only describes the report; no table is read until the prepare callback runs. The callbacks keep
// references to the catalogue and the context, so both must outlive them, while the map folder and
// enterprise code are copied now and stay those of the set-up.
void MakeProtFirmReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def) {
    auto state = std::make_shared<tprotstate>();
    ttableprinter& tp = state->printer;
    tp.left = kLeft;
    tp.headingShade = 20;
    tp.footerShade = 10;
    ttablecolumn otdelColumn = HeadedColumn("OTDEL", "Отдел", 3.2, true);
    // The column's own sum is ignored. The count is read through the state when the footer prints,
    // because it is not known yet when this callback is made.
    otdelColumn.OnFooterSetup = [state](const thundredthsum&, ttablecell& cell) {
        cell.text = W1251("Общ брой отдели: ") + std::to_string(state->compartments);
        cell.just = treportjust::Right;
    };
    tp.columns.push_back(std::move(otdelColumn));
    ttablecolumn broj = HeadedColumn("BROJ", "Брой подотдели", 3.2, true, true);
    // The sum is kept in hundredths, so 37 sub-compartments arrive as 3700 and are divided by 100
    // again.
    broj.OnFooterSetup = [](const thundredthsum& sum, ttablecell& cell) {
        cell.text = W1251("Общ брой под.: ") + std::to_string(std::llround(double(sum.Hundredths()) / 100));
    };
    tp.columns.push_back(std::move(broj));
    // The area by document (LAREA) of the delivered project, not the map's equalised XA of the
    // sheets: the heading says which.
    ttablecolumn suma = HeadedColumn("SUMA", "Площ по док. (ха.)", 3.4, true, true);
    suma.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        cell.text = Tenths(row[size_t(field)].number);
    };
    // The rows were already rounded to tenths in preparation, so this total equals the sum of the
    // areas as printed.
    suma.OnFooterSetup = [](const thundredthsum& sum, ttablecell& cell) {
        cell.text = W1251("Обща площ (ха) ") + TrimSpaces(TenthsText(sum.Tenths(), 10, Engine().DecimalSeparator));
    };
    tp.columns.push_back(std::move(suma));
    tp.columns.push_back(HeadedColumn("podnames", "Подотдели", 7.6, false));
    tp.OnReportFooter = [state](treportwriter& w) { ClosingBlock(w, *state); };

    def.name = "rptProtFirm";
    def.title = W1251("Протокол");
    def.tablePrinter = &tp;
    const std::string folder = catalogue.MapFolder();
    const std::string code = catalogue.EnterpriseCode();
    def.prepare = [state, &context, folder, code]() -> Status {
        // Emptied first, so that running the report again does not append to the rows of the
        // previous run.
        state->table = {};
        const std::string zemFile = context.CurrentReportDocument ? context.CurrentReportDocument->ZemFile : "";
        const tfilenameparts parts = SplitFileName(zemFile);
        state->testedFile = parts.name + parts.extension;
        Result<terrorcounts> errors = CountErrorKinds(ErrorTablePath(folder, zemFile));
        if (!errors.ok()) return errors.status();
        state->errors = errors.value();
        // The total comes from the compartment table itself, since the grouped query below gives
        // no row to a compartment without real sub-compartments.
        Result<int64_t> compartments = CountRows(folder, code + "o.dbf");
        if (!compartments.ok()) return compartments.status();
        state->compartments = compartments.value();
        Result<SqlQuery> q = SqlQuery::Prepare(
            folder, "select Otdel,Sum(LAREA) as suma,COUNT(POD) broj from " + SqlQuote(code + "po.dbf") +
                        " where (otdel not like '%*%') and (pod not like '%*%') group by OTDEL");
        if (!q.ok()) return q.status();
        state->table.columns = {"OTDEL", "BROJ", "SUMA", "podnames"};
        while (true) {
            Result<bool> next = q.value().Next();
            if (!next.ok()) return next.status();
            if (!next.value()) break;
            // Kept untrimmed for the lookup of the names, so the value is compared just as the
            // table holds it; only the printed cell is trimmed.
            const std::string otdel = q.value().Text(0);
            Result<std::string> names = getpodnomers(folder, code, otdel);
            if (!names.ok()) return names.status();
            // The area as it prints, so that the rows add up to "Обща площ". The sum of the
            // table's hundredths comes in binary (40.449999...): its hundredths first.
            const double printed = double(HundredthsToTenths(ToHundredths(q.value().Number(1)))) / 10.0;
            // The cells follow the column names set above, not the query: the count is query
            // column 2 and the area column 1, so the two change places here.
            state->table.rows.push_back({TextCell(TrimSpaces(otdel)), NumberCell(q.value().Number(2)),
                                         NumberCell(printed), TextCell(names.value())});
        }
        return Status();
    };
    // Y is set outright before each line, and its last value is where the table starts: 3.4 under
    // the full head of page 1, 2 on the later pages, which carry just the page number. The page
    // count goes in as a macro because the total is not known while pages are still being made.
    def.newPage = [state, &catalogue](treportwriter& w) {
        const std::string pages = W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount);
        w.Y = 1.4;
        if (w.PageNumber() == 1) {
            w.font = treportfont{"MS Sans Serif", 12, true, false};
            w.PrintCenter(W1251("ПРОТОКОЛ  №"), w.PageWidth() / 2);
            w.font = treportfont{"MS Sans Serif", 8, false, false};
            w.PrintRight(pages, w.PageWidth() - 1.8);
            w.font.size = 12;
            w.Y = 1.8;
            w.PrintLeft(W1251("    За приемане на цифров модел по лесоустройствен проект в \"ZEM\" формат за "), kLeft);
            w.Y = 2.2;
            w.PrintLeft(catalogue.OrgKindLong + "  " + catalogue.EnterpriseName() + W1251(", РУГ ") +
                            catalogue.DirectorateName(),
                        kLeft);
            w.Y = 2.8;
            w.PrintCenter(W1251("Файл: ") + MessageName(state->testedFile), w.PageWidth() / 2);
            w.font.size = 8;
            w.Y = 3.4;
        } else {
            w.font = treportfont{"MS Sans Serif", 8, false, false};
            w.PrintRight(pages, w.PageWidth() - 1.8);
            w.Y = 2;
        }
    };
    def.print = [state](treportwriter& w) { return state->printer.Print(w, state->table); };
    // Frees the rows only; the printer and its columns stay, so the report can be prepared again.
    def.release = [state] { state->table = {}; };
}

} // namespace qm
