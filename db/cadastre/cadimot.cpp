/*
 * Finds, reads, writes and defaults rows of the parcel-like DBF tables through one shared record,
 * `timot`. The base class does the key work: it seeks the row by number, calls BindFields, and
 * then hands over to the table class's virtual ReadImot or WriteImot, with InitImot supplying the
 * values of a new row. That order matters, because readers and writers act on the table's current
 * row through the bound columns. The constant maps tie column names to record fields and serve
 * both directions. The network table takes part only with its column indexes and defaults, since
 * its ReadImot and WriteImot are empty.
 */
#include "db/cadastre/cadimot.h"

#include "db/cadastre/cadcolumns.h"
#include "db/cadastre/cadfields.h"

#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <cmath>

namespace qm {

namespace {

// The area of a row is changed only by a difference of at least this much.
constexpr double kAreaStep = 0.1;
// Differences of binary fractions: 100.1 - 100.0 is a little under 0.1.
constexpr double kAreaSlack = 1e-9;

std::string IntText(int64_t value) {
    return std::to_string(value);
}

using enum tcolumnconv;
using cadcolumns::kKe;
using cadcolumns::kLe;
using cadcolumns::kPm;
using cadcolumns::kRg;
constexpr tcolumnuse kReadOnly = tcolumnuse::ReadOnly;

// The parts of the record each table moves.
template <auto Member> constexpr auto KePart = Field<&timot::ke, Member>;
template <auto Member> constexpr auto LePart = Field<&timot::le, Member>;
template <auto Member> constexpr auto RgPart = Field<&timot::rg, Member>;
template <auto Member> constexpr auto PmPart = Field<&timot::pm, Member>;

// Parcels ("KE", "SK"): the head, then the parcel part in the order of its fields.
// "IMTYPE" is not read; WriteImot sets it from the number.
constexpr tcolumnmap<timot> kKeMap[] = {
    {"NOMKE", Int64, Field<&timot::nomke>},
    {"PLOST", Number, Field<&timot::plost>},
    {"FNAME", Text, Field<&timot::fname>},
    {"HANDLE", Int, KePart<&timotrec::handle>, 0, kReadOnly},
    {"NTP", TextInt, KePart<&timotrec::ntp>},
    {"NTPNEW", TextInt, KePart<&timotrec::ntpnew>},
    {"VT", TextInt, KePart<&timotrec::vt>},
    {"VTNEW", TextInt, KePart<&timotrec::vtnew>},
    {"VS", RightInt, KePart<&timotrec::vs>, 2},
    {"NOMUL", Text, KePart<&timotrec::nomul>},
    {"NOM", Text, KePart<&timotrec::nom>},
    {"TYP", Int, KePart<&timotrec::typ>},
    {"PLAN", Int, KePart<&timotrec::plan>},
    {"KAT", Int, KePart<&timotrec::kat>},
    {"KAT2", Int, KePart<&timotrec::kat2>},
    {"KAT3", Int, KePart<&timotrec::kat3>},
    {"WAST", Int, KePart<&timotrec::wast>},
    {"NIMOT", Int, KePart<&timotrec::nimot>},
    {"MES", Int, KePart<&timotrec::mes>},
    {"NWG", TextInt, KePart<&timotrec::nwg>},
    {"REVIR", Int, KePart<&timotrec::revir>},
    {"nomer14", Text, KePart<&timotrec::nomer14>},
    {"DATE14", Date, KePart<&timotrec::date14>},
    {"nomeroc", Text, KePart<&timotrec::nomeroc>},
    {"DATEoc", Date, KePart<&timotrec::dateoc>},
    {"OGR1", Int, KePart<&timotrec::ogr1>},
    {"OGR2", Int, KePart<&timotrec::ogr2>},
    {"OGR3", Int, KePart<&timotrec::ogr3>},
    {"SKICANOMER", Text, KePart<&timotrec::skicanomer>, 6},
    {"SKICADATA", Date, KePart<&timotrec::skicadata>, 10},
    {"REG", Bool, KePart<&timotrec::reg>},
    {"DATATYPE", Char, KePart<&timotrec::datatype>},
    {"REGDATE", Date, KePart<&timotrec::regdate>},
    {"ENDDATE", Date, KePart<&timotrec::enddate>},
    {"PARTIDA", Text, KePart<&timotrec::partida>},
    {"VAVOD", Bool, KePart<&timotrec::vavod>},
    {"DOCAREA", Number, KePart<&timotrec::docarea>},
    {"A2", Number, KePart<&timotrec::a2>},
    {"A3", Number, KePart<&timotrec::a3>},
    {"KVNOMER4", Text, KePart<&timotrec::kvnomer4>, 0, kReadOnly},
    {"KVDATA4", Date, KePart<&timotrec::kvdata4>, 0, kReadOnly},
    {"SUMA4", Number, KePart<&timotrec::suma4>, 0, kReadOnly},
};
// Checked at build time: an entry that does not fit the column list kKe stops the build instead of
// failing on the first row.
static_assert(ColumnMapFits(kKeMap, kKe));

// The columns of an insert of a parcel, after "ekatte" and before "imtype".
constexpr const char* kKeInsert[] = {"nomke", "ntp", "ntpnew",   "vt",      "vtnew",   "vs",     "plost",
                                     "nomul", "nom", "typ",      "kat",     "kat2",    "kat3",   "wast",
                                     "mes",   "nwg", "datatype", "regdate", "enddate", "docarea"};
// MakeInsertSql takes its fields through kKeMap, so a name added to kKeInsert needs a matching
// entry in that map.
static_assert(InsertColumnsFit(kKeMap, kKeInsert));

// Forest data of parcels ("LE").
constexpr tcolumnmap<timot> kLeMap[] = {
    {"NOMKE", Int64, Field<&timot::nomke>},
    {"PLOST", Number, Field<&timot::plost>},
    {"FNAME", Text, Field<&timot::fname>},
    {"PODNOMER", Text, LePart<&tlerec::podnomer>, 4},
    {"VT", TextInt, LePart<&tlerec::vt>},
    {"DV", Int, LePart<&tlerec::dv>},
    {"VG", TextInt, LePart<&tlerec::vg>},
    {"VP", Int, LePart<&tlerec::vp>},
    {"PROIZHOD", TextInt, LePart<&tlerec::proizhod>},
    {"PRED", Int, LePart<&tlerec::pred>},
    {"DL", Text, LePart<&tlerec::dl>, 2},
    {"WASR", Int, LePart<&tlerec::wasr>},
    {"WISO", Int, LePart<&tlerec::wiso>},
    {"DIAM", Int, LePart<&tlerec::diam>},
    {"MES", Int, LePart<&tlerec::mes>},
    {"ZAPAS", Number, LePart<&tlerec::zapas>},
    {"VS", TextInt, LePart<&tlerec::vs>},
};
static_assert(ColumnMapFits(kLeMap, kLe));

// Regulation parcels ("RG"), keyed by the parcel number times 100.
constexpr tcolumnmap<timot> kRgMap[] = {
    {"PARCEL", Hundredths, Field<&timot::nomke>}, {"PLOST", Number, Field<&timot::plost>},
    {"FNAME", Text, Field<&timot::fname>},        {"OTR", Int, RgPart<&tregrec::otr>},
    {"VIDZ", Int, RgPart<&tregrec::vidz>},        {"HARZ", Int, RgPart<&tregrec::harz>},
    {"PLAN", Int, RgPart<&tregrec::plan>},        {"VS", Int, RgPart<&tregrec::vs>},
};
static_assert(ColumnMapFits(kRgMap, kRg));

// Attached places ("PM"): the head's number is the place number "PRNOMER".
constexpr tcolumnmap<timot> kPmMap[] = {
    {"PRNOMER", Int64, Field<&timot::nomke>},      {"PLOST", Number, Field<&timot::plost>},
    {"NOMKE", Hundredths, PmPart<&tpmrec::nomke>}, {"PARCEL", Hundredths, PmPart<&tpmrec::parcel>},
    {"URED", Bool, PmPart<&tpmrec::ured>},         {"DATDOK", Date, PmPart<&tpmrec::datdok>, 10},
    {"NOMDOK", Text, PmPart<&tpmrec::nomdok>, 13},
};
static_assert(ColumnMapFits(kPmMap, kPm));

} // namespace

// Only the last three digits count. 1000030 gives c = 30, index 2 and round 1, so "в1"; 100 gives
// index 18 and round 3, so "у3"; 1000205 gives "5", and 200 gives "0".
std::string SubCompartmentText(int64_t number) {
    // In Windows-1251 each letter is one byte, so a byte index picks a whole letter. The 27 in the
    // two divisions below is the length of this string and has to change with it.
    static const std::string letters = W1251("абвгдежзиклмнопрстуфхцчшщюя");
    const int64_t c = number % 1000;
    if (c > 100) return IntText(c % 100);
    // The remainder keeps the sign of the number, so a negative one also ends here, before it
    // could become a negative index.
    if (c < 1) return {};
    const int64_t index = (c - 1) % 27;
    const int64_t round = (c - 1) / 27;
    std::string text(1, letters[static_cast<size_t>(index)]);
    if (round > 0) text += IntText(round);
    return text;
}

// ---- timotdbfile ------------------------------------------------------------------------------

void timotdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, Tags(), TableCode(), folder);
    // InitImot is virtual, so each table class fills its own part of the template here; the parts
    // it does not touch keep their zero and empty values.
    InitImot("", template_);
}

bool timotdbfile::FindImot(std::string_view key, timot& rec) {
    // Used on both paths that find no row. The template was filled at Init, possibly on an earlier
    // day, so the date is taken afresh; the number comes from the key, and `docarea` and
    // `datatype` are reset because callers can change the template through Template().
    auto fromTemplate = [&] {
        rec.ke.docarea = 0;
        rec.nomke = StrToInt64Trim(key);
        rec.ke.regdate = TodayDateText();
        rec.ke.datatype = ' ';
    };
    if (!CheckOpen()) {
        rec = template_;
        fromTemplate();
        return false;
    }
    // KeyOfText puts the key into the scale of the table's key column, which differs for "RG". The
    // seek takes a double, which holds whole numbers exactly up to 2^53.
    if (SeekNumber(static_cast<double>(KeyOfText(key)))) {
        BindFields();
        // For the network table this call does nothing: a found row returns true and the record
        // stays as the caller passed it.
        ReadImot(rec);
        return true;
    }
    // Run for the forest part, whose `podnomer` depends on the key; the template holds the one
    // made for the empty key. The result is set aside while the template overwrites the whole
    // record, then put back. For the other tables InitImot leaves `le` alone, so the caller's
    // forest part survives.
    InitImot(key, rec);
    const tlerec forest = rec.le;
    rec = template_;
    rec.le = forest;
    fromTemplate();
    return false;
}

// The key only chooses the row; the number stored in it comes from rec.nomke, so the two should
// name the same object. A failed append is returned, while a failed write is shown by WriteImot
// and does not reach the returned status.
Status timotdbfile::PutImot(std::string_view key, const timot& rec) {
    if (!CheckOpen()) return {};
    if (!SeekNumber(static_cast<double>(KeyOfText(key)))) {
        Status st = Table().Append();
        if (!st.ok()) {
            SetError(st);
            return st;
        }
    }
    BindFields();
    WriteImot(rec);
    // A table whose rows are not written through the record leaves no blank row behind.
    if (Table().State() == DbfState::Insert) Table().Cancel();
    return {};
}

void timotdbfile::SetPlost(std::string_view key, double area) {
    if (!CheckOpen() || !CanModify()) return;
    const double k = static_cast<double>(KeyOfText(key));
    // A missing row is first created with its defaults, and the area is stored in a second step by
    // the code below. That step seeks again, because the new row may have been cancelled, as
    // happens for the network table, whose WriteImot writes nothing.
    if (!SeekNumber(k)) {
        if (!AppendRow()) return;
        BindFields();
        timot fresh;
        InitImot(key, fresh);
        WriteImot(fresh);
        if (Table().State() == DbfState::Insert) Table().Cancel();
    }
    if (!SeekNumber(k) || fPlost_ < 0) return;
    BindFields();
    double stored = 0;
    tcadreader r(Table());
    r.Number(fPlost_, stored);
    // With 250.00 stored, a new area of 250.06 leaves the row untouched and 250.10 is written. The
    // slack lets a difference of exactly one step count despite binary rounding.
    if (std::fabs(stored - area) < kAreaStep - kAreaSlack) return;
    tcadwriter w(Table());
    if (w.Edit()) w.Number(fPlost_, area);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

// ---- parcels ("KE", "SK") -------------------------------------------------------------------

void tkedbfile::BindFields() {
    columns_.Bind(Table(), kKeMap);
    fKey_ = columns_.Field("NOMKE");
    fPlost_ = columns_.Field("PLOST");
    fImtype_ = Col("IMTYPE");
    const int vs = columns_.Field("VS");
    // This flag belongs to the engine, not to the table: "SK" inherits this method, so the flag
    // follows whichever parcel table was bound last. The test for vs >= 0 keeps a missing column
    // from being used as an index.
    Engine().KeOldVsCodes = vs >= 0 && Table().Field(vs).width == 1;
}

bool tkedbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), KeFields());
    return true;
}

void tkedbfile::CheckStructure() {
    // 46 fields or fewer lead to a restructure; 47 or more are left alone. Adding a column to the
    // structure means raising this limit too.
    if (Table().Active() && Table().FieldCount() <= 46) (void)Restructure();
}

void tkedbfile::ReadImot(timot& rec) {
    tcadreader r(Table());
    columns_.Read(r, rec);
    // A damaged value: the table is tested and its unreadable values replaced.
    if (r.Failed()) TestAndRepair(nullptr);
}

void tkedbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    if (w.Edit()) {
        columns_.Write(w, rec);
        // The kind of the object is set once, from its number.
        if (fImtype_ >= 0 && !w.Failed()) {
            int32_t imtype = 0;
            tcadreader r(Table());
            r.Int(fImtype_, imtype);
            // A kind other than 0 stays as stored, even if rec.nomke now differs. "IMTYPE" is
            // outside kKeMap, so the map's write above cannot overwrite it.
            if (imtype == 0) w.Number(fImtype_, ImtypeOf(rec.nomke));
        }
    }
    // Finish runs whether or not Edit succeeded, so this is the one place where the outcome of the
    // write is checked.
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

std::optional<tinsertsql> tkedbfile::MakeInsertSql(const timot& rec) {
    if (!CheckOpen() || !CanModify()) return std::nullopt;
    tinsertsql sql;
    sql.columns = "(ekatte";
    sql.values = " values (" + SqlQuote(Ekatte());
    // Both texts grow from the same list, which keeps each value at the position of its column.
    // "ekatte" before and "imtype" after are added by hand to both texts and have to stay paired.
    AppendInsertTexts<timot>(kKeMap, kKeInsert, rec, sql.columns, sql.values);
    sql.columns += ",imtype)";
    sql.values += "," + std::to_string(ImtypeOf(rec.nomke)) + ")";
    return sql;
}

void tkedbfile::InitImot(std::string_view key, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.nomke = StrToInt64Trim(key);
    // Starting from a fresh record gives the fields not listed here their zero or empty defaults,
    // so nothing of the caller's earlier parcel part remains.
    timotrec k;
    k.ntp = 3110;
    k.ntpnew = 1000;
    k.vt = 3;
    k.vtnew = 1;
    k.vs = 5;
    k.nomul = "     ";
    k.typ = 1;
    k.plan = 1;
    k.reg = true;
    k.datatype = ' ';
    k.regdate = TodayDateText();
    rec.ke = k;
}

// ---- forest data of parcels ("LE") ----------------------------------------------------------

void tledbfile::BindFields() {
    columns_.Bind(Table(), kLeMap);
    fKey_ = columns_.Field("NOMKE");
    fPlost_ = columns_.Field("PLOST");
}

bool tledbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), LeFields());
    return true;
}

void tledbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() <= 27) (void)Restructure();
}

void tledbfile::ReadImot(timot& rec) {
    tcadreader r(Table());
    columns_.Read(r, rec);
}

void tledbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, rec);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

void tledbfile::InitImot(std::string_view key, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.nomke = StrToInt64Trim(key);
    tlerec l;
    // Needs rec.nomke, set just above. A key of 1000228 gives 228, which is over 100, so the text
    // is "28".
    l.podnomer = SubCompartmentText(rec.nomke);
    l.vt = 2;
    l.vg = 1;
    l.vp = 1;
    l.proizhod = 1;
    l.pred = 1;
    l.dl = " ";
    // Not in kLeMap, so this value lives only in the record and is not written to the table.
    l.spare2 = 2;
    l.vs = 1;
    rec.le = l;
}

// ---- regulation parcels ("RG") ------------------------------------------------------------

void trgdbfile::BindFields() {
    columns_.Bind(Table(), kRgMap);
    fKey_ = columns_.Field("PARCEL");
    fPlost_ = columns_.Field("PLOST");
}

bool trgdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), RgFields());
    return true;
}

void trgdbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() <= 7) (void)Restructure();
}

int64_t trgdbfile::KeyOfText(std::string_view text) {
    // "PARCEL" holds the number times 100: the text "345" is sought as 34500. The Hundredths entry
    // in kRgMap applies the same scale to rec.nomke, which stays 345, so the two must change
    // together.
    return LeadingInt(text) * 100;
}

void trgdbfile::ReadImot(timot& rec) {
    tcadreader r(Table());
    columns_.Read(r, rec);
    tregrec& g = rec.rg;
    // The ownership kinds a plot of these kinds may not have.
    const bool publicPlot = g.otr == 2 || (g.otr >= 6 && g.otr <= 9);
    const bool privateKind =
        g.vs == 2 || g.vs == 4 || g.vs == 5 || g.vs == 6 || g.vs == 11 || g.vs == 89 || g.vs == 97 || g.vs == 99;
    // With `otr` 7, a `vs` of 5 becomes 3; with `otr` 1, a 5 stays and a 0 becomes 5. Neither
    // replacement meets this condition again, so a corrected row is not rewritten on the next
    // read.
    if (g.vs == 0 || (publicPlot && privateKind)) {
        g.vs = publicPlot ? 3 : 5;
        // Reading can therefore change the table. The whole record is written, which is sound
        // because its "RG" fields were just read from this same row. In a table that cannot be
        // modified, only the record is corrected.
        if (CanModify()) WriteImot(rec);
    }
}

void trgdbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, rec);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

void trgdbfile::InitImot(std::string_view key, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.nomke = StrToInt64Trim(key);
    // The values follow the declaration order of tregrec: `otr`, `vidz`, `harz` and `plan` are 1
    // and `vs` is 0. Once such a row is stored and read back, ReadImot turns that 0 into 5, since
    // `otr` 1 is not among the public plots.
    rec.rg = {1, 1, 1, 1, 0};
}

// ---- attached places ("PM") -----------------------------------------------------------------

void tpmdbfile::BindFields() {
    // The head's `nomke` is bound to "PRNOMER", while the table's own "NOMKE" column goes to
    // rec.pm.nomke divided by 100: a stored 34500 reads as 345. The key itself is not scaled here.
    columns_.Bind(Table(), kPmMap);
    fKey_ = columns_.Field("PRNOMER");
    fPlost_ = columns_.Field("PLOST");
}

bool tpmdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), PmFields());
    return true;
}

void tpmdbfile::ReadImot(timot& rec) {
    tcadreader r(Table());
    columns_.Read(r, rec);
}

void tpmdbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, rec);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

void tpmdbfile::InitImot(std::string_view key, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.nomke = static_cast<int32_t>(LeadingInt(key));
    rec.pm = tpmrec{};
}

// ---- utility networks ("PK") ----------------------------------------------------------------

void tpkdbfile::BindFields() {
    // `fKey_` and `fPlost_` are not set for this table and stay -1, which makes SetPlost return
    // before it touches an area.
    c_.id = Col("ID");
    c_.layer = Col("LAYER");
    c_.diam = Col("DIAM");
    c_.depth = Col("DEPTH");
    c_.god = Col("GOD");
    c_.mater = Col("MATER");
    c_.forma = Col("FORMA");
    c_.typekl = Col("TYPEKL");
    c_.broj = Col("BROJ");
    c_.diam2 = Col("DIAM2");
    c_.dist = Col("DIST");
    c_.polagane = Col("POLAGANE");
    c_.derivat = Col("DERIVAT");
    c_.harakt = Col("HARAKT");
    c_.brojkab = Col("BROJKAB");
    c_.brojcevi = Col("BROJCEVI");
    c_.voltage = Col("VOLTAGE");
}

bool tpkdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), PkFields());
    return true;
}

void tpkdbfile::CheckStructure() {
    if (!Table().Active()) return;
    // The count is tested first, so the field at index 22 is known to exist when its name is
    // compared. A table with enough fields but another name at that place is restructured as well.
    const bool current = Table().FieldCount() > 28 && DbfSameName(Table().Field(22).name, "LENGTH");
    if (!current) (void)Restructure();
}

// The key is ignored and rec.nomke is left as it was; FindImot sets the number itself when it
// finds no row. Both the network and the manhole parts are reset, so no values of an earlier
// object remain in them.
void tpkdbfile::InitImot(std::string_view, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.pk = tpkad{};
    rec.pk.layer = 1;
    rec.pk.nomer = " ";
    rec.pk.god = 1900;
    rec.pk.owner = "  ";
    rec.pk.operator_ = "  ";
    rec.shaht = tshahti{};
}

} // namespace qm
