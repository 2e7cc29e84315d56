/*
 * Runs a catalogue report from its number to its finished pages. The constructor reads the
 * organisation kind and calls `printreport`, which has a `treportdef` filled with callbacks and
 * passes it to `Execute`; that one shows the output dialog, prepares the data, prints the pages,
 * releases the data and hands the pages on, in this order. The lists 3 to 6 are built here on
 * `tpSpis_` and `qSpis_`, which their callbacks share through the instance. The shared context
 * holds a bare pointer to the table printer, so it is cleared before that printer goes.
 */
#include "reports/rvrpts.h"

#include "reports/catalogueheads.h"
#include "reports/reportwork.h"

#include "reports/balgf.h"
#include "reports/codenames.h"
#include "reports/laidoutreports.h"
#include "reports/ogf1.h"
#include "reports/wordreports.h"

#include "platform/report/ndrfile.h"
#include "platform/report/pagerender.h"
#include "platform/sql/sqlquery.h"

#include "db/forest/gs.h"
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/shortdate.h"
#include "core/textutil.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>

namespace qm {

namespace {

// The list's columns add up to 17.4 cm, so 2.0 + 17.4 + 1.6 fills the 21 cm width of an upright A4
// sheet. A change to a column width has to be balanced here.
constexpr double kSpisLeft = 2.0;
constexpr double kSpisRightOffset = 1.6;

// Gives an empty name for a null code, a code that is not a number, or one that the table does not
// hold, so an unknown code prints as a blank cell instead of stopping the list. The code is
// rounded before the lookup because values arrive as doubles.
std::string NameOf(const std::map<int64_t, std::string>& names, const treportvalue& code) {
    if (code.isNull || !code.isNumber) return {};
    auto it = names.find(std::llround(code.number));
    return it == names.end() ? std::string() : it->second;
}

treportvalue TextValue(std::string text) {
    treportvalue v;
    v.text = std::move(text);
    v.isNull = v.text.empty();
    return v;
}

treportvalue ValueOf(const SqlQuery& q, int column) {
    treportvalue v;
    if (q.IsNull(column)) return v;
    v.isNull = false;
    const DbfValue value = q.Value(column);
    if (std::holds_alternative<double>(value)) {
        v.isNumber = true;
        v.number = std::get<double>(value);
        v.text = DbfNumberText(v.number);
    } else {
        v.text = q.Text(column);
        // Codes may sit in character columns, so a text that reads as a number from end to end
        // also gets its numeric value: " 12 " yields 12, while "12a" and a blank text stay text.
        // `NameOf` depends on this, as it ignores values without a number.
        const std::string trimmed = TrimSpaces(v.text);
        char* end = nullptr;
        const double d = std::strtod(trimmed.c_str(), &end);
        if (!trimmed.empty() && end && *end == '\0') {
            v.isNumber = true;
            v.number = d;
        }
    }
    return v;
}

} // namespace

std::string DashRule(const std::string& text, char separator, bool emptyToo, bool zeroToo) {
    const std::string t = TrimSpaces(text);
    if (t == std::string("0") + separator + "0") return "-";
    if (emptyToo && t.empty()) return "-";
    if (zeroToo && t == "0") return "-";
    return text;
}

TfRVRPTS::TfRVRPTS(uint8_t number, tafile& document, treportcontext& context, treportui& ui,
                   const std::string& programFolder)
    : doc_(document), context_(context), ui_(ui), programFolder_(programFolder) {
    // File names are joined to this folder by plain concatenation, so the slash has to be in place
    // before the organisation kind is read and the report starts.
    if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
    ReadOrganisationKind();
    Ogf1Total = 0;
    DataReady = true;
    printreport(number);
}

TfRVRPTS::~TfRVRPTS() {
    for (const std::string& f : workFiles_)
        DeleteFileIfExists(f);
    for (const char* name : {"BalOGF1.MDX", "BalOGF1.DBF", "BalGF.dbf"})
        DeleteFileIfExists(programFolder_ + name);
    // This body runs while `tpSpis_` still exists; once the members are destroyed, the context
    // would keep a pointer to a freed printer. A different printer set in the context is left
    // alone.
    if (context_.CurrentTablePrinter == tpSpis_.get()) context_.CurrentTablePrinter = nullptr;
}

std::string TfRVRPTS::MapFolder() const {
    return SplitFileName(doc_.FileName).folder;
}

std::string TfRVRPTS::EnterpriseCode() const {
    return doc_.Gs ? TrimSpaces(doc_.Gs->code) : std::string();
}

std::string TfRVRPTS::EnterpriseName() const {
    if (!doc_.Gs) return {};
    doc_.Gs->FollowIdentity();
    return RTrimSpaces(doc_.Gs->name);
}

std::string TfRVRPTS::DirectorateName() const {
    if (!doc_.Gs) return {};
    doc_.Gs->FollowIdentity();
    return RTrimSpaces(doc_.Gs->rdgname);
}

void TfRVRPTS::ReadOrganisationKind() {
    // Both names are cleared first and stay empty on each early return: no code, a query that
    // fails, or no matching row. The run then goes on without them and shows no message.
    OrgKindLong.clear();
    OrgKindShort.clear();
    const std::string code = EnterpriseCode();
    if (code.empty()) return;
    Result<SqlQuery> q = SqlQuery::Prepare(programFolder_, "select VID from 'NGS.DBF' where GS=?");
    if (!q.ok() || !q.value().Bind(1, DbfValue(code)).ok()) return;
    Result<bool> row = q.value().Next();
    if (!row.ok() || !row.value()) return;
    if (std::llround(q.value().Number(0)) == 1) {
        OrgKindLong = W1251("държавна дивечовъдна станция");
        OrgKindShort = W1251("ДДС");
    } else {
        OrgKindLong = W1251("държавно горско стопанство");
        OrgKindShort = W1251("ДГС");
    }
}

std::string TfRVRPTS::randomfilename() {
    static std::mt19937 generator;
    // The generator is seeded afresh from the clock at each call. Two calls within one tick would
    // start from the same draw, and a name given earlier may not exist on disk yet, so the loop
    // checks both the folder and `workFiles_` before it accepts a name.
    generator.seed(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<uint32_t> draw(0, 1109999999);
    while (true) {
        const std::string name = "sql" + std::to_string(draw(generator)) + ".sql";
        const std::string path = programFolder_ + name;
        bool used = FileExistsFind(path);
        for (const std::string& f : workFiles_)
            used = used || f == path;
        if (used) continue;
        workFiles_.push_back(path);
        return name;
    }
}

Status TfRVRPTS::createsqlfiles(const std::string& path, const std::string& sql) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << sql << "\r\n";
    // Closing before the test matters: buffered text is written out here, so a full disk shows up
    // in the stream's state and becomes the error below.
    out.close();
    if (!out) return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде записан."));
    return Status();
}

void TfRVRPTS::printreport(uint8_t number) {
    context_.CurrentReportNumber = number;
    context_.CurrentReportDocument = &doc_;
    switch (number) {
    case 1: {
        // The error table of the last data test: the tested file's name up to its first ".".
        std::string tested = SplitFileName(doc_.ZemFile).name + SplitFileName(doc_.ZemFile).extension;
        // Cutting at the first dot means that "a.b.zem" is looked up as "aer.dbf"; a name without
        // a dot is kept whole. The emptiness test below keeps an unset file name from matching a
        // file called "er.dbf".
        tested = tested.substr(0, tested.find('.'));
        const std::string table = MapFolder() + tested + "er.dbf";
        if (tested.empty() || !FileExistsFind(table)) {
            ui_.Message(W1251("Липсва файлът с грешки от теста на \"ZEM\" файла, пуснете нов тест."));
            return;
        }
        treportdef def;
        MakeLaidOutReport(number, *this, context_, def);
        Execute(def);
        if (context_.CurrentTablePrinter == def.tablePrinter) context_.CurrentTablePrinter = nullptr;
        return;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        if (number == 4 || number == 5) {
            int32_t code = 0;
            if (!ui_.PickCriterion(number == 4 ? 0 : 1, code)) return;
            CriterionCode = code;
            CriterionName.clear();
            const std::string table = number == 4 ? "NVS.DBF" : "NVT.DBF";
            const std::string key = number == 4 ? "VS" : "VT";
            Result<std::map<int64_t, std::string>> names = LoadCodeNames(programFolder_, table, key, "NAME");
            // A name that cannot be found leaves the page title without it and does not stop the
            // run here. For number 4 `PrepareSpis` reads "NVS.DBF" again and returns an error if
            // that fails; "NVT.DBF" is not read a second time.
            if (names.ok()) {
                auto it = names.value().find(code);
                if (it != names.value().end()) CriterionName = TrimSpaces(it->second);
            }
        }
        treportdef def;
        MakeSpisReport(number, def);
        Execute(def);
        return;
    }
    case 8:
    case 9: {
        treportdef def;
        if (number == 8)
            MakeBalGFReport(*this, programFolder_, def);
        else
            MakeOgf1Report(*this, programFolder_, context_, def);
        Execute(def);
        if (context_.CurrentTablePrinter == def.tablePrinter) context_.CurrentTablePrinter = nullptr;
        Ogf1Total = 0;
        return;
    }
    case 10:
    case 11:
    case 13:
    case 14:
    case 18: {
        // Reports laid out in their own files.
        treportdef def;
        MakeLaidOutReport(number, *this, context_, def);
        Execute(def);
        // The table printer goes with the definition.
        if (context_.CurrentTablePrinter == def.tablePrinter) context_.CurrentTablePrinter = nullptr;
        return;
    }
    default:
        // 0, 2 and 7 are numbers without a report; the others join as they are built.
        return;
    }
}

void TfRVRPTS::Execute(treportdef& def) {
    context_.CurrentTablePrinter = def.tablePrinter;
    context_.CurrentTableLayout = {};
    context_.CurrentTableLayout.title = def.title;
    if (def.tablePrinter)
        for (const ttablecolumn& c : def.tablePrinter->columns)
            context_.CurrentTableLayout.columns.push_back(
                {c.heading, c.width, c.total || c.just == treportjust::Right});

    treportsetup setup;
    setup.caption = W1251("Настройки за печата");
    // The export is armed for the time the dialog is open and no longer, since its callbacks reach
    // into this instance. `prepare` is captured by value, so it can run once for the export and
    // once more for the print.
    ArmWordExport(
        context_,
        [this, prepare = def.prepare] {
            DataReady = false; // the export prepares as a run does
            return prepare ? prepare() : Status();
        },
        def.release, def.word);
    const bool accepted = ui_.OutputSetup(context_, setup);
    DisarmWordExport(context_);
    if (!accepted) {
        setup.aborted = true;
        return;
    }
    DataReady = false;

    Status st = def.prepare ? def.prepare() : Status();
    if (!st.ok()) {
        if (def.release) def.release();
        ui_.Message(st.message());
        return;
    }
    tpagestream pages;
    pages.title = def.title;
    if (def.landscape) std::swap(pages.width, pages.height);
    treportwriter writer(pages);
    writer.bottomMargin = def.bottomMargin;
    writer.unprintable = ui_.UnprintableEdges(setup.printerName, def.landscape);
    writer.OnNewPage = def.newPage;
    writer.OnPageDone = [this](int page) { return ui_.StatusPage(page); };
    ui_.StatusBegin(def.title);
    writer.Begin();
    if (def.print) st = def.print(writer);
    writer.End();
    ui_.StatusEnd();
    // Released before the status and the cancel flag are looked at, so an error in print and a
    // cancelled run drop their data as well. A failed prepare releases on its own path above.
    if (def.release) def.release();
    if (!st.ok()) {
        ui_.Message(st.message());
        return;
    }
    if (writer.Cancelled()) return;
    context_.LastPages = pages;
    st = Output(setup, context_.LastPages);
    if (!st.ok()) ui_.Message(st.message());
}

Status TfRVRPTS::Output(const treportsetup& setup, const tpagestream& pages) {
    return OutputPages(ui_, context_, setup, pages);
}

// --- Sub-compartment lists -----------------------------------------------------------------

void TfRVRPTS::MakeSpisReport(uint8_t number, treportdef& def) {
    static const char* const kNames[] = {"rptSpisAll", "rptspisVS", "rptSpisVT", "rptSpisDS"};
    def.name = kNames[number - 3];
    def.title = W1251("Списък на подотделите");
    // `tpSpis_` and `qSpis_` are read when the export is called, not when this lambda is made; the
    // printer is created a few lines below, and the rows exist after prepare has run.
    def.word = [this, number] {
        const twordorg org{OrgKindLong, OrgKindShort, EnterpriseName(), EnterpriseCode(), DirectorateName(), {}};
        return TableReportToWord({"qSpis", WordExportTitle(number, context_), false, tpSpis_.get(), &qSpis_}, org);
    };
    tpSpis_ = std::make_unique<ttableprinter>();
    ttableprinter& tp = *tpSpis_;
    tp.left = kSpisLeft;
    tp.headingShade = 20;
    const char sep = Engine().DecimalSeparator;
    struct tcol {
        const char* field;
        const char* heading;
        double width;
        bool number;
    };
    // 17.4 cm in all: from the left edge to the right offset of the page head.
    const tcol cols[] = {{"OTDEL", "Отдел", 1.2, true},
                         {"POD", "Подотдел", 1.5, true},
                         {"VGNAME", "Вид гори", 4.0, false},
                         {"vpname", "Вид подотдел", 2.6, false},
                         {"vsname", "Вид собственост", 3.1, false},
                         {"zemlname", "Землище", 2.8, false},
                         {"LAREA", "Площ в ха.", 2.2, true}};
    for (const tcol& c : cols) {
        ttablecolumn col;
        col.field = c.field;
        col.heading = W1251(c.heading);
        col.width = c.width;
        col.just = c.number ? treportjust::Right : treportjust::Left;
        // Headings centred, cells by the column's kind (TPSpisAllOTDELHeaderBefore and After).
        col.OnHeaderBefore = [](ttablecolumn& column) { column.just = treportjust::Center; };
        const bool isNumber = c.number;
        col.OnHeaderAfter = [isNumber](ttablecolumn& column) {
            column.just = isNumber ? treportjust::Right : treportjust::Left;
        };
        tp.columns.push_back(std::move(col));
    }
    // The reference is taken after the loop, because a further push_back could move the columns
    // and leave it dangling.
    ttablecolumn& area = tp.columns.back();
    area.total = true;
    // TPSpisAllLAREARowSetup: one decimal, zero as a dash.
    area.OnRowSetup = [sep](const std::vector<treportvalue>& row, int field, ttablecell& cell) {
        const treportvalue& v = row[size_t(field)];
        // A cell without a number is formatted as 0, and a text of "0,0" then becomes "-"; 12.5
        // stays "12,5" with a comma as separator.
        cell.text = DashRule(FormatTenths(v.isNumber ? v.number : 0, 10, sep), sep, true, false);
    };
    // TPSpisAllLAREAFooterSetup: the sum with one decimal when there is one.
    area.OnFooterSetup = [sep](const thundredthsum& sum, ttablecell& cell) {
        if (!TrimSpaces(cell.text).empty()) cell.text = TenthsText(sum.Tenths(), 10, sep);
    };

    def.tablePrinter = &tp;
    def.prepare = [this, number] { return PrepareSpis(number); };
    def.newPage = [this, number](treportwriter& w) { SpisNewPage(number, w); };
    def.print = [this](treportwriter& w) { return tpSpis_->Print(w, qSpis_); };
    def.release = [this] { qSpis_ = {}; };
}

// Builds the rows in a local table and moves them to `qSpis_` in the last step. The old rows are
// cleared first, so an early return leaves the list empty instead of showing data of another run.
Status TfRVRPTS::PrepareSpis(uint8_t number) {
    qSpis_ = {};
    const std::string table = EnterpriseCode() + "po.dbf";
    // Rows with an asterisk in OTDEL or POD are left out. The filters below end in "and" to join
    // onto this text, and the one for 6 needs its brackets: "and" binds tighter than "or", so
    // without them rows with VS 1 would skip the asterisk test.
    const std::string real = "(otdel not like '%*%') and (pod not like '%*%') order by OTDEL,POD";
    std::string where;
    switch (number) {
    case 4:
        where = "VS=? and ";
        break;
    case 5:
        where = "VT=? and ";
        break;
    case 6:
        where = "(VS='1' or VS='2') and ";
        break;
    default:
        break;
    }
    Result<SqlQuery> prepared =
        SqlQuery::Prepare(MapFolder(), "select * from " + SqlQuote(table) + " where " + where + real);
    if (!prepared.ok()) return prepared.status();
    SqlQuery& q = prepared.value();
    if (number == 4 || number == 5) {
        Status b = q.Bind(1, DbfValue(double(CriterionCode)));
        if (!b.ok()) return b;
    }
    // The columns the list declares must all be there.
    for (const char* column : {"OTDEL", "POD", "VG", "VP", "VS", "VT", "ZEML", "LAREA"})
        if (q.ColumnIndex(column) < 0)
            return Status(1, W1251("В таблицата ") + MessageName(table) + W1251(" липсва колоната ") + column + ".");

    // A name table that cannot be read stops the list with its error, unlike a single unknown
    // code, which `NameOf` turns into a blank cell.
    Result<std::map<int64_t, std::string>> vg = LoadCodeNames(programFolder_, "NVG.DBF", "VG", "NAME");
    if (!vg.ok()) return vg.status();
    Result<std::map<int64_t, std::string>> vp = LoadCodeNames(programFolder_, "NVP.DBF", "VP", "NAME");
    if (!vp.ok()) return vp.status();
    Result<std::map<int64_t, std::string>> vs = LoadCodeNames(programFolder_, "NVS.DBF", "VS", "NAME");
    if (!vs.ok()) return vs.status();
    Result<std::map<int64_t, std::string>> ze = LoadCodeNames(MapFolder(), EnterpriseCode() + "ze.dbf", "ZEML", "NAME");
    if (!ze.ok()) return ze.status();

    treporttable t;
    t.columns = {"OTDEL", "POD", "VGNAME", "vpname", "vsname", "zemlname", "LAREA"};
    const int cOtdel = q.ColumnIndex("OTDEL"), cPod = q.ColumnIndex("POD"), cVg = q.ColumnIndex("VG"),
              cVp = q.ColumnIndex("VP"), cVs = q.ColumnIndex("VS"), cZeml = q.ColumnIndex("ZEML"),
              cArea = q.ColumnIndex("LAREA");
    while (true) {
        Result<bool> next = q.Next();
        if (!next.ok()) return next.status();
        if (!next.value()) break;
        std::vector<treportvalue> row;
        // The values go in by position, so their order must match `t.columns`, whose names in turn
        // are the fields declared in `MakeSpisReport`. The area keeps its numeric value, as the
        // row hook formats the number and not the text.
        row.push_back(TextValue(TrimSpaces(q.Text(cOtdel))));
        row.push_back(TextValue(TrimSpaces(q.Text(cPod))));
        row.push_back(TextValue(NameOf(vg.value(), ValueOf(q, cVg))));
        row.push_back(TextValue(NameOf(vp.value(), ValueOf(q, cVp))));
        row.push_back(TextValue(NameOf(vs.value(), ValueOf(q, cVs))));
        row.push_back(TextValue(NameOf(ze.value(), ValueOf(q, cZeml))));
        row.push_back(ValueOf(q, cArea));
        t.rows.push_back(std::move(row));
    }
    qSpis_ = std::move(t);
    return Status();
}

void TfRVRPTS::SpisNewPage(uint8_t number, treportwriter& w) {
    const std::string orgLine = OrganisationLine(*this);
    std::vector<std::pair<double, std::string>> titles;
    // Heights in cm for a head with two title lines. Number 3 has a single line and moves both up
    // by 0.2, so its table starts at 2.4 instead of 2.6.
    double dirY = 2.2, tableY = 2.6;
    switch (number) {
    case 3:
        titles = {{1.4, W1251("Пълен списък на подотделите в ") + OrgKindLong + "  " + EnterpriseName()}};
        dirY = 2.0;
        tableY = 2.4;
        break;
    case 4:
        titles = {{1.4, W1251("Списък на подотделите ") + CriterionName + W1251(" собственост")}, {1.8, orgLine}};
        break;
    case 5:
        titles = {{1.4, W1251("Списък на подотделите с вид територия ") + CriterionName}, {1.8, orgLine}};
        break;
    default:
        titles = {{1.4, W1251("Пълен списък на подотделите държавна собственост")}, {1.8, orgLine}};
        break;
    }
    TablePageHead(w, titles, DirectorateName(), kSpisLeft, kSpisRightOffset, dirY, tableY);
}

} // namespace qm
