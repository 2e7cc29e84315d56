/*
 * Prints the sheet of one compartment: its sub-compartments with kind, area and stock, a total
 * line and a closing line at the page bottom. The setup function only describes columns and
 * callbacks; the data is read when prepare runs, for the compartment that is current at that
 * moment. Prepare first writes a query file that sums the stock, then joins it to the
 * sub-compartments. Page head, print and Word export use the shared state that prepare fills, and
 * release empties the table and deletes the query file.
 */
#include "reports/predotdel.h"

#include "reports/catalogueheads.h"
#include "reports/codenames.h"
#include "reports/reportcontext.h"
#include "reports/rvrpts.h"
#include "reports/wordreports.h"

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

// Shared by all callbacks of one report. The compartment is kept here so that the page head names
// the one the rows were read for, even if the current compartment changes later.
struct tpolist {
    ttableprinter printer;
    treporttable table;
    std::string compartment; // as stored
    std::string queryFile;   // path
};

std::string Tenths(double value) {
    return FormatTenths(value, 10, Engine().DecimalSeparator);
}

} // namespace

void MakePOListReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def) {
    (void)context;
    auto state = std::make_shared<tpolist>();
    ttableprinter& tp = state->printer;
    tp.left = kLeft;
    tp.headingShade = 20;
    tp.columns.push_back(HeadedColumn("POD", "Подотдел", 2.5, false));
    ttablecolumn vp = HeadedColumn("vpname", "Вид на подотдела", 6, false);
    // The label of the total line stands in the kind column, which has no sum of its own.
    vp.OnFooterSetup = [](const thundredthsum&, ttablecell& cell) { cell.text = W1251("ВСИЧКО В ОТДЕЛА"); };
    tp.columns.push_back(std::move(vp));
    ttablecolumn area = HeadedColumn("LAREA", "Площ в ха", 3, true, true);
    area.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        cell.text = Tenths(row[size_t(field)].number);
    };
    area.OnFooterSetup = [](const thundredthsum& sum, ttablecell& cell) {
        // The exact areas are added and the sum is rounded once. Two areas of 1.24 show as 1.2
        // each, but the total 2.48 shows as 2.5.
        cell.text = TenthsText(sum.Tenths(), 10, Engine().DecimalSeparator);
    };
    tp.columns.push_back(std::move(area));
    ttablecolumn stock = HeadedColumn("ZAPAS", "Запас в куб.м", 3, true, true);
    stock.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        const treportvalue& v = row[size_t(field)];
        // Null means that no species rows were found for the sub-compartment; it prints like a
        // stock of 0.
        cell.text = v.isNull || v.number == 0 ? std::string("-") : Tenths(v.number);
    };
    stock.OnFooterSetup = [](const thundredthsum& sum, ttablecell& cell) {
        cell.text = TenthsText(sum.Tenths(), 10, Engine().DecimalSeparator);
    };
    tp.columns.push_back(std::move(stock));
    // The closing line: at a fixed place above the page bottom; a table that has run past
    // it sends the line to a new page rather than printing over the rows.
    tp.OnReportFooter = [](treportwriter& w) {
        w.font = treportfont{"MS Sans Serif", 10, false, false};
        // On a page 29.7 high the line lies at 27.7. A table ending at 28 moves it to a new page,
        // at the same height there.
        const double lineY = w.PageHeight() - 2;
        if (w.Y > lineY) w.NewPage();
        w.Line(2, lineY, 10.5, lineY);
        w.Line(10.5, lineY, 19, lineY);
        w.Y = lineY + 2 * w.LineHeight();
        w.PrintLeft(W1251("Система: Quillmarsh V1.00"), 2.1);
        w.PrintRight(W1251("Дата: ") + TodayDateG(), 18.9);
    };

    def.name = "rptPOList";
    def.title = W1251("Предотделен лист");
    def.tablePrinter = &tp;
    const std::string folder = catalogue.MapFolder();
    const std::string code = catalogue.EnterpriseCode();
    def.prepare = [state, &catalogue, folder, code]() -> Status {
        state->table = {};
        state->compartment = Engine().CurrentOtdelNumber;
        // Only the test trims the number. The queries below compare with the untrimmed value,
        // which has to match the stored field.
        if (TrimSpaces(state->compartment).empty()) return Status(1, W1251("Няма избран отдел."));
        const std::string c = SqlQuote(state->compartment);
        // The stock of each sub-compartment, read as a table by the main query.
        const std::string name = catalogue.randomfilename();
        // The path is noted before the file is written, so release can delete the file even when a
        // later step of prepare fails.
        state->queryFile = Engine().ProgramFolder + name;
        // Grouping gives one row per sub-compartment. Without it the join below would repeat a
        // sub-compartment for each of its species rows and count its area several times. Names
        // with an asterisk are left out here and in the main query alike.
        Status st = catalogue.createsqlfiles(state->queryFile, "select otdel, pod, sum(hoard) zapas from" +
                                                                   SqlQuote(code + "dv.dbf") + " where otdel=" + c +
                                                                   " and pod not like '%*%' group by POD,OTDEL");
        if (!st.ok()) return st;
        // A left join, so a sub-compartment without species rows still appears with its area and
        // gets a null stock.
        Result<SqlQuery> q =
            SqlQuery::Prepare(folder, "select tpo.otdel,tpo.pod,tpo.larea,tpo.VP,tdv.zapas from " +
                                          SqlQuote(code + "po.dbf") + " tpo left join " + SqlQuote(state->queryFile) +
                                          " tdv on tpo.otdel=tdv.otdel and tpo.pod=tdv.pod where tpo.otdel=" + c +
                                          " and tpo.pod not like '%*%' order by  otdel,pod");
        if (!q.ok()) return q.status();
        Result<std::map<int64_t, std::string>> kinds = LoadCodeNames(Engine().ProgramFolder, "NVP.DBF", "VP", "NAME");
        state->table.columns = {"POD", "vpname", "LAREA", "ZAPAS"};
        while (true) {
            Result<bool> next = q.value().Next();
            if (!next.ok()) return next.status();
            if (!next.value()) break;
            std::string vpname;
            // A null or unknown kind, or a list of kinds that did not load, leaves the name blank
            // and keeps the row.
            if (kinds.ok() && !q.value().IsNull(3)) {
                auto it = kinds.value().find(std::llround(q.value().Number(3)));
                if (it != kinds.value().end()) vpname = TrimSpaces(it->second);
            }
            treportvalue zapas = NumberCell(q.value().Number(4));
            // Carries the null of the join into the cell, where the stock column tests for it.
            zapas.isNull = q.value().IsNull(4);
            // The area as stored: "ВСИЧКО В ОТДЕЛА" is the rounded sum of the areas, as the
            // compartment's area is everywhere else.
            state->table.rows.push_back(
                {TextCell(TrimSpaces(q.value().Text(1))), TextCell(vpname), NumberCell(q.value().Number(2)), zapas});
        }
        return Status();
    };
    // Needs the compartment that prepare stored. It ends by setting Y to 2.7, below the two
    // heading lines, where the table can begin.
    def.newPage = [state, &catalogue](treportwriter& w) {
        w.font = treportfont{"MS Sans Serif", 12, true, false};
        w.Y = 1.4;
        w.PrintCenter(W1251("ПРЕДОТДЕЛЕН ЛИСТ "), w.PageWidth() / 2);
        w.font = treportfont{"MS Sans Serif", 10, false, false};
        w.Y = 2.2;
        w.PrintLeft(catalogue.OrgKindLong + "  " + catalogue.EnterpriseName() + W1251(", отдел  ") +
                        TrimSpaces(state->compartment),
                    kLeft);
        w.Y = 2.7;
    };
    def.print = [state](treportwriter& w) { return state->printer.Print(w, state->table); };
    def.release = [state] {
        state->table = {};
        // The query that read this file was local to prepare and is closed by now. An empty path
        // means that prepare stopped before choosing a file.
        if (!state->queryFile.empty()) DeleteFileIfExists(state->queryFile);
    };
    // The export gets the same printer and table as the page, so both show the same rows; the
    // state goes along because the two pointers lead into it.
    def.word = TableReportWord(catalogue, &context, 10, "qPOLi", def.landscape, state, &state->printer, &state->table);
}

} // namespace qm
