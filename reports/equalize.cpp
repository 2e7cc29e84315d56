#include "reports/equalize.h"

#include "reports/catalogueheads.h"
#include "reports/reportcontext.h"
#include "reports/rvrpts.h"
#include "reports/wordreports.h"

#include "db/forest/dmdata.h"
#include "db/forest/equalrule.h"
#include "db/projects/tablesbefore.h"
#include "platform/dataset/datasettable.h"
#include "platform/dataset/writablecheck.h"
#include "platform/report/reportnumber.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/textutil.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace qm {

namespace {

constexpr double kLeft = 2.0;
constexpr double kRightOffset = 1.6;

Status MissingColumn(const std::string& table, const char* column) {
    return Status(1, W1251("В таблицата ") + MessageName(table) + W1251(" липсва колоната ") + column + ".");
}

// Opens a table of the folder as its own cursor and checks its columns.
Status OpenTable(ttable& t, const std::string& folder, const std::string& name,
                 std::initializer_list<const char*> columns) {
    t.SetDatabaseName(folder);
    t.SetTableName(name);
    Status st = t.Open();
    if (!st.ok()) return st;
    for (const char* c : columns)
        if (!t.FindField(c)) return MissingColumn(name, c);
    return Status();
}

// Filters an open table to the rows of one compartment key (trailing blanks aside).
void FilterCompartment(ttable& t, std::string_view otdel) {
    t.SetOnFilterRecord(
        [key = RTrimSpaces(otdel)](tdataset& ds) { return RTrimSpaces(ds.FieldByName("OTDEL").AsString()) == key; });
    t.SetFiltered(true);
}

int64_t WholeSquareMetres(const tfield& f) {
    return f.IsNull() ? 0 : std::llround(f.AsFloat());
}

// One part of a whole: its place, its area in whole square metres and its tenths.
struct tpart {
    tbookmark place;
    int64_t squareMetres = 0;
    int64_t tenths = 0;
};

// Takes the surplus (or adds the deficit) of the parts over the rounded total off (to) the
// largest parts by key, ties in their order, by the rule of db/forest/equalrule.h. False
// when the parts cannot reach the total so.
bool Distribute(std::vector<tpart>& parts, int64_t totalTenths, const std::vector<int64_t>& keys) {
    std::vector<int64_t> tenths;
    for (const tpart& p : parts)
        tenths.push_back(p.tenths);
    if (!DistributeTenths(tenths, totalTenths, keys)) return false;
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i].tenths = tenths[i];
    return true;
}

// Writes a compartment's equalised area into the current row of the compartment table
// (XA its tenths, AREA its square metres); a row that holds them already is not written.
Status WriteArea(ttable& t, int64_t tenths, int64_t squareMetres) {
    tfield& fXa = t.FieldByName("XA");
    tfield& fArea = t.FieldByName("AREA");
    if (RoundTenths(fXa.AsFloat()) == tenths && WholeSquareMetres(fArea) == squareMetres && !fArea.IsNull() &&
        !fXa.IsNull())
        return Status();
    Status st = t.Edit();
    if (st.ok()) st = fXa.SetValue(double(tenths) / 10.0);
    if (st.ok()) st = fArea.SetValue(double(squareMetres));
    if (st.ok()) st = t.Post();
    if (!st.ok()) t.Cancel();
    return st;
}

// Both tables before the first row is written: the parts of a compartment are written
// before its own row, and a row that cannot follow them would leave the parts adding up to
// another area than their compartment's.
Status CheckEqualizeWritable(const std::string& folder, const std::string& oTable, const std::string& poTable) {
    Status st = CheckTablesWritable(folder, {oTable, poTable});
    if (!st.ok()) return Status(st.code(), st.message() + W1251(" Площите не са изравнени."));
    return st;
}

// The command as the record of its tables names it, for the message of the next open.
std::string EqualizeCommand() {
    return W1251("Изравняване на площите");
}

std::string FaultText(std::string_view otdel) {
    std::string text = W1251("Имате грешка в данните");
    if (!TrimSpaces(otdel).empty()) text += W1251(" (отдел ") + TrimSpaces(otdel) + ")";
    return text;
}

} // namespace

Result<tequalized> EqualizeCompartment(const std::string& folder, const std::string& poTable, std::string_view otdel,
                                       const std::optional<tstoredarea>& stored, bool quiet) {
    ttable t("tpoEqualize");
    Status st = OpenTable(t, folder, poTable, {"OTDEL", "POD", "AREA", "XA"});
    if (!st.ok()) return st;
    FilterCompartment(t, otdel);

    tequalized result;
    std::vector<tpart> parts;
    bool negative = false;
    int64_t sum = 0;
    tfield& area = t.FieldByName("AREA");
    for (t.First(); !t.Eof(); t.Next()) {
        tpart p;
        p.place = t.GetBookmark();
        p.squareMetres = WholeSquareMetres(area);
        negative = negative || p.squareMetres < 0;
        p.tenths = PartTenths(p.squareMetres);
        sum += p.squareMetres;
        parts.push_back(p);
    }
    if (parts.empty()) return result;
    result.squareMetres = sum;
    std::vector<int64_t> areas;
    for (const tpart& p : parts)
        areas.push_back(p.squareMetres);
    int64_t total = WholeTenths(areas);
    // The step a sheet's pass gave the compartment stays while its parts keep their square
    // metres: a sheet that lists the compartment alone shows what the sheet of all does. A
    // step below a tenth for each part was never the sheet's (an older pass left it).
    if (stored && stored->squareMetres == sum && std::llabs(stored->tenths - total) <= 1 &&
        stored->tenths >= int64_t(parts.size()))
        total = stored->tenths;
    // By square metres: parts of equal tenths take the steps by what they measure, not by
    // where their rows lie, so that a copy of the project through a ZEM file reads the same.
    const std::vector<int64_t>& keys = areas;
    // Negative areas and a total the parts cannot reach are faults of the data: the
    // compartment is left as it was, so no published area is lost.
    if (negative || !Distribute(parts, total, keys)) {
        if (!quiet) ShowPlainMessage(FaultText(otdel));
        result.fault = true;
        return result;
    }
    tfield& xa = t.FieldByName("XA");
    for (const tpart& p : parts) {
        if (!t.GotoBookmark(p.place)) continue;
        st = t.Edit();
        if (st.ok()) st = xa.SetValue(double(p.tenths) / 10.0);
        if (st.ok()) st = t.Post();
        if (!st.ok()) {
            t.Cancel();
            return st;
        }
    }
    result.tenths = total;
    result.ha = double(total) / 10.0;
    return result;
}

Result<std::optional<tstoredarea>> StoredCompartmentArea(const std::string& folder, const std::string& oTable,
                                                         std::string_view otdel) {
    ttable t("tOtdelStored");
    Status st = OpenTable(t, folder, oTable, {"OTDEL", "AREA", "XA"});
    if (!st.ok()) return st;
    FilterCompartment(t, otdel);
    t.First();
    if (t.Eof()) return std::optional<tstoredarea>();
    return std::optional<tstoredarea>(
        tstoredarea{WholeSquareMetres(t.FieldByName("AREA")), RoundTenths(t.FieldByName("XA").AsFloat())});
}

Status StoreCompartmentArea(const std::string& folder, const std::string& oTable, std::string_view otdel,
                            const tequalized& area) {
    if (area.fault) return Status();
    ttable t("tOtdelArea");
    Status st = OpenTable(t, folder, oTable, {"OTDEL", "AREA", "XA"});
    if (!st.ok()) return st;
    FilterCompartment(t, otdel);
    t.First();
    if (t.Eof()) return Status();
    return WriteArea(t, area.tenths, area.squareMetres);
}

namespace {

Status EqualizeSheetRows(const std::string& folder, const std::string& oTable, const std::string& poTable,
                         int32_t sheet, tfeedback* progress) {
    ttable t("tOtdeliEqualize");
    t.SetDatabaseName(folder);
    t.SetTableName(oTable);
    (void)t.SetIndexName("OTDEL");
    Status st = OpenTable(t, folder, oTable, {"OTDEL", "AREA", "XA"});
    if (!st.ok()) return st;
    if (sheet != 0) {
        if (!t.FindField("SL")) return MissingColumn(oTable, "SL");
        t.SetOnFilterRecord([sheet](tdataset& ds) { return ds.FieldByName("SL").AsInteger() == sheet; });
        t.SetFiltered(true);
    }
    tfield& fOtdel = t.FieldByName("OTDEL");
    if (progress) {
        progress->SetCaption(W1251("Подготовка за изравняване на площи"));
        progress->Reset(t.RecordCount());
    }
    std::vector<tpart> parts;
    std::vector<std::string> otdels; // the key of each part
    int64_t sum = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        Result<tequalized> r = EqualizeCompartment(folder, poTable, fOtdel.AsString());
        if (!r.ok()) return r.status();
        if (progress) progress->StepBy(1);
        // A compartment whose data are faulty keeps its values and stays out of the sheet's
        // steps: its stale areas would only spread the fault.
        if (r.value().fault) continue;
        tpart p;
        p.place = t.GetBookmark();
        p.squareMetres = r.value().squareMetres;
        p.tenths = r.value().tenths;
        st = WriteArea(t, p.tenths, p.squareMetres);
        if (!st.ok()) return st;
        sum += p.squareMetres;
        parts.push_back(p);
        otdels.push_back(fOtdel.AsString());
    }
    int64_t tenths = 0;
    for (const tpart& p : parts)
        tenths += p.tenths;
    const int64_t d = tenths - SquareMetresToTenths(sum);
    const int64_t n = d < 0 ? -d : d;
    if (n > int64_t(parts.size())) {
        ShowPlainMessage(W1251("Имате грешка в данните"));
        return Status();
    }
    if (progress) {
        progress->SetCaption(W1251("Запис на изравнените площи"));
        progress->Reset(int32_t(n));
    }
    // The steps go to the largest compartments, ties in table order. A compartment's parts
    // take its step with it, so that they still add up to what the sheet lists; one whose
    // parts cannot (a compartment without rows, or more steps than rows) passes the step on.
    // By square metres: parts of equal tenths take the steps by what they measure, not by
    // where their rows lie, so that a copy of the project through a ZEM file reads the same.
    std::vector<int64_t> keys;
    for (const tpart& p : parts)
        keys.push_back(p.squareMetres);
    const std::vector<size_t> order = LargestFirst(keys);
    const int64_t step = d > 0 ? -1 : 1;
    int64_t given = 0;
    for (size_t i = 0; i < order.size() && given < n; ++i) {
        tpart& p = parts[order[i]];
        const tstoredarea target{p.squareMetres, p.tenths + step};
        Result<tequalized> r = EqualizeCompartment(folder, poTable, otdels[order[i]], target, true);
        if (!r.ok()) return r.status();
        if (r.value().fault || r.value().tenths != target.tenths) continue;
        p.tenths = target.tenths;
        if (!t.GotoBookmark(p.place)) continue;
        st = WriteArea(t, p.tenths, p.squareMetres);
        if (!st.ok()) return st;
        ++given;
        if (progress) progress->StepBy(1);
    }
    if (given < n) ShowPlainMessage(W1251("Имате грешка в данните"));
    return Status();
}

} // namespace

Status EqualizeSheet(const std::string& folder, const std::string& oTable, const std::string& poTable, int32_t sheet,
                     tfeedback* progress) {
    if (Status st = CheckEqualizeWritable(folder, oTable, poTable); !st.ok()) return st;
    // The pass writes both tables row by row: stopped part way, it would leave compartments
    // whose parts add up to another area. Until its last row is written, the tables as they
    // were are kept for the next open to put back.
    return WriteKeepingTables(folder, EqualizeCommand(), {oTable, poTable},
                              [&] { return EqualizeSheetRows(folder, oTable, poTable, sheet, progress); });
}

Status EqualizeAndStoreCompartment(const std::string& folder, const std::string& oTable, const std::string& poTable,
                                   std::string_view otdel) {
    if (Status st = CheckEqualizeWritable(folder, oTable, poTable); !st.ok()) return st;
    return WriteKeepingTables(folder, EqualizeCommand(), {oTable, poTable}, [&]() -> Status {
        // A step of the management sheet's pass that the compartment's row holds stays: the
        // parts are equalised to it while their square metres are the row's.
        Result<std::optional<tstoredarea>> row = StoredCompartmentArea(folder, oTable, otdel);
        if (!row.ok()) return row.status();
        Result<tequalized> eq = EqualizeCompartment(folder, poTable, otdel, row.value());
        if (!eq.ok()) return eq.status();
        // The compartment's own row takes the area its equalised parts add up to, so that its
        // form shows what the planimetry sheet totals.
        return StoreCompartmentArea(folder, oTable, otdel, eq.value());
    });
}

Result<int64_t> CountSubCompartments(std::string_view otdel, const std::string& folder, const std::string& poTable) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, "select count(*) from " + SqlQuote(poTable) + " where OTDEL=?");
    if (!q.ok()) return q.status();
    Status st = q.value().Bind(1, DbfValue(std::string(otdel)));
    if (!st.ok()) return st;
    Result<bool> row = q.value().Next();
    if (!row.ok()) return row.status();
    return row.value() ? std::llround(q.value().Number(0)) : int64_t(0);
}

// --- The management sheet and the planimetry sheet ------------------------------------------

namespace {

struct tsheetstate {
    ttableprinter printer;
    treporttable table;
};

tequalizeprogressmaker& ProgressMaker() {
    static tequalizeprogressmaker maker;
    return maker;
}

std::string XaText(double value) {
    return FormatTenths(value, 10, Engine().DecimalSeparator);
}

// The page head of both sheets at the margins, raised to what the printer cannot print:
// the head moves down and the head and the table right by as much as they were raised.
void SheetPageHead(treportwriter& w, ttableprinter& table, const std::string& title, const TfRVRPTS& catalogue,
                   double tableY) {
    // The top of the first title, whose baseline is at 1.4 cm.
    const double top = 1.4 - w.Metrics().Ascent(treportfont{"MS Sans Serif", 12, true, false});
    w.leftMargin = kLeft;
    w.topMargin = top;
    w.rightMargin = kRightOffset;
    w.EnsurePrinterMargins();
    const double dy = w.topMargin - top;
    TablePageHead(w, {{1.4 + dy, title}, {1.8 + dy, OrganisationLine(catalogue)}}, catalogue.DirectorateName(),
                  w.leftMargin, w.rightMargin, 2.2 + dy, tableY + dy);
    table.left = w.leftMargin;
}

} // namespace

void SetEqualizeProgressMaker(tequalizeprogressmaker maker) {
    ProgressMaker() = std::move(maker);
}

void MakeStopListReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def) {
    auto state = std::make_shared<tsheetstate>();
    ttableprinter& tp = state->printer;
    tp.left = kLeft;
    tp.headingShade = 20;
    tp.columns.push_back(HeadedColumn("OTDEL", "Отдел", 2.5, false));
    tp.columns.push_back(HeadedColumn("podcount", "Брой подотдели", 3.5, true, true));
    ttablecolumn xa = HeadedColumn("XA", "Площ в (ха)", 3.5, true, true);
    xa.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        const treportvalue& v = row[size_t(field)];
        if (!TrimSpaces(cell.text).empty()) cell.text = XaText(v.number);
    };
    xa.OnFooterSetup = [](const thundredthsum& sum, ttablecell& cell) {
        if (!TrimSpaces(cell.text).empty()) cell.text = TenthsText(sum.Tenths(), 10, Engine().DecimalSeparator);
    };
    tp.columns.push_back(std::move(xa));
    tp.columns.push_back(HeadedColumn("zabelejka", "Забележка", 7.9, false));

    def.name = "rptStopList";
    def.title = W1251("Стопански лист");
    def.bottomMargin = 1.5;
    def.tablePrinter = &tp;
    const std::string folder = catalogue.MapFolder();
    const std::string oTable = catalogue.EnterpriseCode() + "o.dbf";
    const std::string poTable = catalogue.EnterpriseCode() + "po.dbf";
    def.prepare = [state, &context, folder, oTable, poTable]() -> Status {
        state->table = {};
        const int32_t sheet = context.ManagementSheetNumber;
        if (MessageBoxStd(W1251("Желаете ли да бъде извършено изравняване на площите по отдели и подотдели?"),
                          mtConfirmation, mbYesNo, 0, mbNo) == mrYes) {
            std::unique_ptr<tfeedback> progress = ProgressMaker() ? ProgressMaker()() : std::make_unique<tfeedback>();
            Status st = EqualizeSheet(folder, oTable, poTable, sheet, progress.get());
            if (!st.ok()) return st;
        }
        std::string sql = "select otdel,XA from " + SqlQuote(oTable);
        if (sheet != 0) sql += " WHERE SL=" + std::to_string(sheet);
        Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
        if (!q.ok()) return q.status();
        state->table.columns = {"OTDEL", "podcount", "XA", "zabelejka"};
        while (true) {
            Result<bool> next = q.value().Next();
            if (!next.ok()) return next.status();
            if (!next.value()) break;
            const std::string otdel = q.value().Text(0);
            Result<int64_t> count = CountSubCompartments(otdel, folder, poTable);
            if (!count.ok()) return count.status();
            state->table.rows.push_back({TextCell(TrimSpaces(otdel)), NumberCell(double(count.value())),
                                         NumberCell(q.value().Number(1)), TextCell({})});
        }
        return Status();
    };
    def.newPage = [&catalogue, &context, state](treportwriter& w) {
        SheetPageHead(w, state->printer, W1251("Стопански лист №") + std::to_string(context.ManagementSheetNumber),
                      catalogue, 2.6);
    };
    def.print = [state](treportwriter& w) { return state->printer.Print(w, state->table); };
    def.release = [state] { state->table = {}; };
    def.word = TableReportWord(catalogue, &context, 13, "qStop", def.landscape, state, &state->printer, &state->table);
}

void MakePlanVedReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def) {
    auto state = std::make_shared<tsheetstate>();
    ttableprinter& tp = state->printer;
    tp.left = kLeft;
    tp.headingShade = 20;
    ttablecolumn pod = HeadedColumn("POD", "Подотдел", 3, false);
    // The column lives inside the state, so it holds the state by plain pointer: a shared one would keep
    // the state alive for ever.
    pod.OnFooterSetup = [rows = &state->table.rows](const thundredthsum&, ttablecell& cell) {
        cell.text = W1251("Общо: ") + std::to_string(rows->size()) + W1251(" бр.");
        cell.just = treportjust::Right;
    };
    tp.columns.push_back(std::move(pod));
    ttablecolumn xa = HeadedColumn("XA", "XA", 3, true, true);
    xa.OnRowSetup = [](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        cell.text = XaText(row[size_t(field)].number);
    };
    xa.OnFooterSetup = [](const thundredthsum& sum, ttablecell& cell) {
        cell.text = TenthsText(sum.Tenths(), 10, Engine().DecimalSeparator);
    };
    tp.columns.push_back(std::move(xa));
    tp.columns.push_back(HeadedColumn("izvadenot", "Изваден е от отд / под", 5, false));

    def.name = "rptPlanVed";
    def.title = W1251("Планиметражна ведомост");
    def.bottomMargin = 1.5;
    def.tablePrinter = &tp;
    const std::string folder = catalogue.MapFolder();
    const std::string poTable = catalogue.EnterpriseCode() + "po.dbf";
    const std::string oTable = catalogue.EnterpriseCode() + "o.dbf";
    auto compartment = std::make_shared<std::string>();
    def.prepare = [state, compartment, &context, folder, poTable, oTable]() -> Status {
        state->table = {};
        // The compartment shown in the compartment form.
        if (!_DMData || !_DMData->tOtdeli.Active() || !_DMData->tOtdeli.HasRecord())
            return Status(1, W1251("Няма избран отдел."));
        *compartment = _DMData->tOtdeli.FieldByName("OTDEL").AsString();
        context.PlanVedCompartment = TrimSpaces(*compartment);
        Status stored = EqualizeAndStoreCompartment(folder, oTable, poTable, *compartment);
        if (!stored.ok()) return stored;
        if (_DMData && _DMData->tOtdeli.Active()) (void)_DMData->tOtdeli.Refresh();
        Result<SqlQuery> q = SqlQuery::Prepare(folder, "select POD,xa,OTDELOUT,PODOUT from " + SqlQuote(poTable) +
                                                           " WHERE OTDEL=? ORDER BY POD");
        if (!q.ok()) return q.status();
        Status st = q.value().Bind(1, DbfValue(*compartment));
        if (!st.ok()) return st;
        state->table.columns = {"POD", "XA", "izvadenot"};
        while (true) {
            Result<bool> next = q.value().Next();
            if (!next.ok()) return next.status();
            if (!next.value()) break;
            const std::string otdelOut = TrimSpaces(q.value().Text(2));
            const std::string podOut = TrimSpaces(q.value().Text(3));
            const std::string from = otdelOut.empty() && podOut.empty() ? std::string() : otdelOut + "/" + podOut;
            state->table.rows.push_back(
                {TextCell(TrimSpaces(q.value().Text(0))), NumberCell(q.value().Number(1)), TextCell(from)});
        }
        return Status();
    };
    def.newPage = [&catalogue, compartment, state](treportwriter& w) {
        SheetPageHead(w, state->printer, W1251("Планиметражна ведомост за отдел №") + TrimSpaces(*compartment),
                      catalogue, 2.8);
    };
    def.print = [state](treportwriter& w) { return state->printer.Print(w, state->table); };
    def.release = [state] { state->table = {}; };
    def.word = TableReportWord(catalogue, &context, 14, "qPlan", def.landscape, state, &state->printer, &state->table);
}

} // namespace qm
