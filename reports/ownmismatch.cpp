/*
 * Sets up a list of parcel shares whose two ownership kinds disagree, as a set of callbacks for
 * the report catalogue. The prepare callback reads the rows into a table, print and the Word
 * export both work from that table through one column printer, and release empties it. Printer and
 * table live in a shared state object that the callbacks hold, so they outlast the setup function.
 * Prepare has to run before print, which only shows what the table holds.
 */
#include "reports/ownmismatch.h"

#include "reports/catalogueheads.h"
#include "reports/codenames.h"
#include "reports/reportcontext.h"
#include "reports/rvrpts.h"
#include "reports/wordreports.h"

#include "db/cadastre/cadident.h"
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
constexpr double kRightOffset = 1.6;

struct tdiffvs {
    ttableprinter printer;
    treporttable table;
};

// With a comma as the separator "1234.5" becomes "1234,5"; a text without a point is unchanged.
std::string WithSeparator(std::string text) {
    for (char& c : text)
        if (c == '.') c = Engine().DecimalSeparator;
    return text;
}

// The names of the land territories: "NZEML.DBF", EKNM -> zemime.
std::map<std::string, std::string> TerritoryNames() {
    std::map<std::string, std::string> names;
    Result<SqlQuery> q = SqlQuery::Prepare(Engine().ProgramFolder, "select EKNM, zemime from 'NZEML.DBF'");
    // Without the table the map stays empty and the territory names print blank; the report itself
    // goes on.
    if (!q.ok()) return names;
    while (true) {
        Result<bool> next = q.value().Next();
        // A read error ends the loop like the end of the data, keeping the names read so far.
        if (!next.ok() || !next.value()) break;
        // The code is trimmed because the lookup uses a trimmed code. If a code occurs twice the
        // first name wins. Names are cut to 35 characters.
        names.emplace(TrimSpaces(q.value().Text(0)), Left(TrimSpaces(q.value().Text(1)), 35));
    }
    return names;
}

} // namespace

void MakeDiffVsReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def) {
    (void)context;
    auto state = std::make_shared<tdiffvs>();
    ttableprinter& tp = state->printer;
    tp.left = kLeft;
    tp.headingShade = 20;
    tp.columns.push_back(HeadedColumn("OTDEL", "Отдел", 1.2, false));
    tp.columns.push_back(HeadedColumn("POD", "Подотдел", 1.5, false));
    tp.columns.push_back(HeadedColumn("vslname", "Вид собственост подотдел", 3, false));
    ttablecolumn area = HeadedColumn("AREA", "Площ сеч. кв.м", 2, true, true);
    area.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        cell.text = WithSeparator(row[size_t(field)].text);
    };
    area.OnFooterSetup = [](const thundredthsum& sum, ttablecell& cell) {
        // The sum goes only into a footer cell that already has text; an empty one stays empty.
        if (!cell.text.empty()) cell.text = WithSeparator(sum.Text());
    };
    tp.columns.push_back(std::move(area));
    ttablecolumn nomke = HeadedColumn("NOMKE", "Номер на имот", 2.2, true);
    nomke.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        const treportvalue& v = row[size_t(field)];
        // A missing parcel number prints blank. Otherwise the number is rounded to a whole one
        // first, since the query hands it over as a floating-point value.
        cell.text = v.isNull ? std::string() : FormatCadId(0, false, std::llround(v.number));
    };
    tp.columns.push_back(std::move(nomke));
    tp.columns.push_back(HeadedColumn("EKATTE", "ЕКАТТЕ", 1.3, false));
    tp.columns.push_back(HeadedColumn("zemlname", "Землище", 3, false));
    tp.columns.push_back(HeadedColumn("vskname", "Вид собственост имот", 3.2, false));

    def.name = "rvdiffvs";
    def.title = W1251("Справка за несъответствие по вид собственост");
    def.bottomMargin = 1.0;
    // A plain pointer into the shared state; it stays valid because the callbacks below keep that
    // state alive.
    def.tablePrinter = &tp;
    const std::string folder = catalogue.MapFolder();
    const std::string table = catalogue.EnterpriseCode() + "poim.dbf";
    def.prepare = [state, folder, table]() -> Status {
        // Emptied first, so a run that fails further down cannot show the rows of an earlier one.
        state->table = {};
        // Checked before the query so that the user reads which table is missing instead of a
        // query error.
        if (!FileExistsFind(folder + table))
            return Status(1, W1251("Липсва таблицата на имотите в подотделите ") + MessageName(table) + ".");
        // Kinds 3 and 4 together are skipped, as are 1 and 2, but 3 against 1 is listed. A share
        // of exactly 5 is left out. The order of the selected fields fixes the column numbers used
        // below: 5 is vsk, 6 is vsl.
        Result<SqlQuery> q = SqlQuery::Prepare(
            folder, "select otdel,pod,ekatte,nomke,area,vsk,vsl from " + SqlQuote(table) +
                        " where vsk<>vsl and not ((vsk=3 and vsl=4) or (vsk=4 and vsl=3)) and not ((vsk=1 and vsl=2) "
                        "or (vsk=2 and vsl=1)) and (area>5) order by otdel,pod,ekatte,nomke");
        if (!q.ok()) return q.status();
        Result<std::map<int64_t, std::string>> kinds = LoadCodeNames(Engine().ProgramFolder, "NVS.DBF", "VS", "NAME");
        const std::map<std::string, std::string> territories = TerritoryNames();
        // Gives an empty name when the list of kinds did not load, the field is null or the code
        // is unknown, so a gap in the names never drops a row.
        auto kindName = [&kinds](const SqlQuery& query, int column) {
            if (!kinds.ok() || query.IsNull(column)) return std::string();
            auto it = kinds.value().find(std::llround(query.Number(column)));
            return it == kinds.value().end() ? std::string() : TrimSpaces(it->second);
        };
        // The cells of each row below are added in exactly this order; a change to one needs the
        // same change to the other.
        state->table.columns = {"OTDEL", "POD", "vslname", "AREA", "NOMKE", "EKATTE", "zemlname", "vskname"};
        while (true) {
            Result<bool> next = q.value().Next();
            if (!next.ok()) return next.status();
            if (!next.value()) break;
            const SqlQuery& r = q.value();
            const std::string ekatte = TrimSpaces(r.Text(2));
            auto zeml = territories.find(ekatte);
            treportvalue parcel = NumberCell(r.Number(3));
            // Keeps a null number apart from a real 0, which the parcel column needs to print a
            // blank.
            parcel.isNull = r.IsNull(3);
            state->table.rows.push_back({TextCell(TrimSpaces(r.Text(0))), TextCell(TrimSpaces(r.Text(1))),
                                         TextCell(kindName(r, 6)), NumberCell(r.Number(4)), parcel, TextCell(ekatte),
                                         TextCell(zeml == territories.end() ? std::string() : zeml->second),
                                         TextCell(kindName(r, 5))});
        }
        return Status();
    };
    // The catalogue is held by reference and its names are read when a page starts, so it must
    // outlive the report definition.
    def.newPage = [&catalogue](treportwriter& w) {
        TablePageHead(w,
                      {{1.8, W1251("Справка за несъответствие по вид собственост")},
                       {2.2, W1251(" за ") + catalogue.OrgKindLong + "  " + catalogue.EnterpriseName()}},
                      catalogue.DirectorateName(), kLeft, kRightOffset, 2.6, 3.0);
    };
    def.print = [state](treportwriter& w) { return state->printer.Print(w, state->table); };
    def.release = [state] { state->table = {}; };
    def.word = TableReportWord(catalogue, &context, 18, "qDiff", def.landscape, state, &state->printer, &state->table);
}

} // namespace qm
