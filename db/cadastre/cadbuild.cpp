/*
 * Keeps the buildings, additional parcel data, parcel history, parcel-to-forest links, plans and
 * streets of a territory, with one table class for each. Constant maps tie record fields to
 * columns, and BindFields matches a map with the open table before a reader or writer uses it. A
 * lookup goes from CheckOpen through a seek to a bound read; a put seeks the same way, appends a
 * row when the key is absent, writes the mapped columns and finishes the edit. The cursor is
 * shared state: the last seek or append decides which row the next read or write touches.
 */
#include "db/cadastre/cadbuild.h"

#include "db/cadastre/cadcolumns.h"
#include "db/cadastre/cadfields.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/numtext.h"
#include "core/textutil.h"

namespace qm {

namespace {

using enum tcolumnconv;
constexpr tcolumnuse kReadOnly = tcolumnuse::ReadOnly;

// Buildings ("sg"); the object id and the area of the register are read, never written.
constexpr tcolumnmap<tsgrada> kSgMap[] = {
    {"NOMKE", Int64, Field<&tsgrada::nomke>},
    {"CONST", Int, Field<&tsgrada::const_>},
    {"FUNCP", Int, Field<&tsgrada::funcp>},
    {"FUNCPNEW", Int, Field<&tsgrada::funcpnew>},
    {"ETAJ", TextInt, Field<&tsgrada::etaj>},
    {"ET2", TextInt, Field<&tsgrada::et2>},
    {"OLDNOM", Text, Field<&tsgrada::oldnom>},
    {"BLOK", Text, Field<&tsgrada::blok>},
    {"BRPOM", Int, Field<&tsgrada::brpom>},
    {"LEGAL", Int, Field<&tsgrada::legal>},
    {"LEGALDATA", Text, Field<&tsgrada::legaldata>},
    {"GOD", TextInt, Field<&tsgrada::god>},
    {"OBJECTID", Int, Field<&tsgrada::objectid>, 0, kReadOnly},
    {"RPLOST", Single, Field<&tsgrada::rplost>, 0, kReadOnly},
};
// Checked at compile time, so a map that does not fit its column list stops the build.
static_assert(ColumnMapFits(kSgMap, cadcolumns::kSg));

// Additional parcel data ("im"); the number "NOMKE" is written only when the row is made.
constexpr tcolumnmap<timotdop> kImMap[] = {
    {"OLDNOMKE", Text, Field<&timotdop::oldnomke>},
    {"PARCEL", Text, Field<&timotdop::parcel>},
    {"KW", Text, Field<&timotdop::kw>},
    {"OLDPLAN", Int, Field<&timotdop::oldplan>},
    {"GODCAD", Int, Field<&timotdop::godcad>},
    {"GODREG", Int, Field<&timotdop::godreg>},
};
static_assert(ColumnMapFits(kImMap, cadcolumns::kIm));

// A link of the parcel history ("HI"); "IMTYPE" follows from the numbers (SetImtypes).
constexpr tcolumnmap<thistrec> kHiMap[] = {
    {"IMOT2", Int64, Field<&thistrec::imot2>},
    {"IMOT1", Int64, Field<&thistrec::imot1>},
    {"NOMAP2", Apartment, Field<&thistrec::nomap2>, 3},
    {"NOMAP1", Apartment, Field<&thistrec::nomap1>, 3},
    {"TYP", Int, Field<&thistrec::typ>},
    {"REGDATE", Date, Field<&thistrec::regdate>, 10},
};
static_assert(ColumnMapFits(kHiMap, cadcolumns::kHi));

// Plans and orders ("np").
constexpr tcolumnmap<tplan> kNpMap[] = {
    {"PLAN", Int, Field<&tplan::plan>},  {"NAME", Text, Field<&tplan::name>}, {"ZAPN", Text, Field<&tplan::zapn>},
    {"ZAPD", Date, Field<&tplan::zapd>}, {"NA", Text, Field<&tplan::na>},     {"IZD", Int, Field<&tplan::izd>},
};
static_assert(ColumnMapFits(kNpMap, cadcolumns::kNp));

// Streets ("nu"); the street code comes first (a read by code skips it).
constexpr tcolumnmap<tulica> kNuMap[] = {
    {"NOMUL", Text, Field<&tulica::nomul>},  {"IME", Text, Field<&tulica::ime>},
    {"VID", Text, Field<&tulica::vid>},      {"EKNM", Text, Field<&tulica::eknm>, 5},
    {"GRAO", Text, Field<&tulica::grao>, 5},
};
static_assert(ColumnMapFits(kNuMap, cadcolumns::kNu));

// Runs over every row in natural order, the active tag put back afterwards, with a
// progress caption "<title> <file> <count> записа.".
template <class Step> void ForEveryRow(tcaddbfile& table, tfeedback* progress, const char* title, Step step) {
    DbfTable& t = table.Table();
    if (progress) {
        const int32_t maximum = table.LiveCount();
        progress->Reset(maximum);
        progress->SetCaption(W1251(title) + " " + MessageName(table.BareName()) + " " + std::to_string(maximum) +
                             W1251(" записа."));
    }
    // The name is kept because natural order is chosen by setting an empty tag name.
    const std::string active = t.IndexName();
    (void)t.SetIndex("");
    // The step must leave the cursor on its row and no edit open, since Next follows at once. The
    // row that was current before the run is not returned to, so a caller has to seek again.
    for (t.First(); !t.Eof(); t.Next()) {
        if (progress) progress->StepBy(1);
        step(t);
    }
    (void)t.SetIndex(active);
}

} // namespace

// ---- buildings ("sg") -------------------------------------------------------------------------

void tsgdbfile::Init(const std::string& ekatte, const std::string& folder) {
    // The first tag is the one SeekNumber and SeekText use, so its place in the list matters.
    tcaddbfile::Init(ekatte, {"nomke"}, "sg", folder);
}

// Has to run after CheckOpen, because the columns are looked up in the open table.
void tsgdbfile::BindFields() {
    columns_.Bind(Table(), kSgMap);
}

bool tsgdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), SgFields());
    return true;
}

void tsgdbfile::CheckStructure() {
    // The column VHOD marks the current layout. The Active test comes first because HasColumn is
    // false for a closed table, which would then pass for an outdated one.
    if (Table().Active() && !HasColumn("VHOD")) (void)Restructure();
}

// A lookup that can write: a building that is not found gets a row with the defaults ReadSgrada
// left in rec. The result is still false, so the caller can tell a new row from an existing one.
bool tsgdbfile::FindSgrada(std::string_view number, tsgrada& rec) {
    if (ReadSgrada(number, rec)) return true;
    if (CheckOpen()) PutSgrada(number, rec);
    return false;
}

bool tsgdbfile::ReadSgrada(std::string_view number, tsgrada& rec) {
    // Everything the caller had in rec is dropped. The defaults below also survive a successful
    // search for any column the table lacks or the reader cannot read, because tcadreader leaves
    // such fields alone.
    rec = tsgrada{};
    rec.nomke = StrToInt64Trim(number);
    rec.const_ = 3;
    rec.funcp = 100;
    rec.funcpnew = 100;
    rec.etaj = 1;
    rec.god = 1900;
    if (!CheckOpen() || !SeekNumber(static_cast<double>(rec.nomke))) return false;
    BindFields();
    tcadreader r(Table());
    columns_.Read(r, rec);
    // True means that the row was found, not that every column could be read.
    return true;
}

void tsgdbfile::PutSgrada(std::string_view number, const tsgrada& rec) {
    if (!CheckOpen() || !CanModify()) return;
    const int64_t n = StrToInt64Trim(number);
    // Either way the cursor now stands on the row to write: the one found or the blank one
    // appended.
    if (!SeekNumber(static_cast<double>(n)) && !AppendRow()) return;
    BindFields();
    // The row keeps the number it was put under.
    tsgrada row = rec;
    row.nomke = n;
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, row);
    // Finish is called even when Edit failed, since it hands back the status to report.
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

// Sets every LEGAL above 1 to 0: a 2 becomes 0, while 0, 1 and negative values stay.
void tsgdbfile::FixLegal(tfeedback* progress) {
    if (!CheckOpen() || !CanModify()) return;
    BindFields();
    const int legal = columns_.Field("LEGAL");
    if (legal < 0) return;
    ForEveryRow(*this, progress, "Тест", [&](DbfTable& t) {
        int32_t value = 0;
        // Each row needs a reader of its own. A failure sticks to a reader, so one damaged number
        // would otherwise make all later rows read as 0 and be passed over.
        tcadreader r(t);
        r.Int(legal, value);
        if (value <= 1) return;
        tcadwriter w(t);
        if (w.Edit()) w.Number(legal, 0);
        if (!w.Finish().ok()) ReportWriteError(w.status());
    });
}

// ---- additional parcel data ("im") ------------------------------------------------------------

void timdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"nomke"}, "im", folder);
}

void timdbfile::BindFields() {
    columns_.Bind(Table(), kImMap);
    // Bound apart from the map because PutDop writes the number only into a new row.
    fNomke_ = Col("NOMKE");
}

bool timdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), ImFields());
    return true;
}

void timdbfile::CheckStructure() {
    // Either sign of an older layout leads to a rebuild. ColumnWidth is 0 for a missing column, so
    // a table without KW is caught by the width test.
    if (Table().Active() && (!HasColumn("IMAREA") || ColumnWidth("KW") != 10)) (void)Restructure();
}

void timdbfile::GetDop(std::string_view number, timotdop& rec) {
    rec.nomke = StrToInt64Trim(number);
    rec.oldnomke.clear();
    rec.parcel.clear();
    rec.kw.clear();
    rec.oldplan = 0;
    if (!CheckOpen()) return;
    if (!SeekNumber(static_cast<double>(rec.nomke))) {
        // A parcel without a row gets one here, so a read can change the table. The record then
        // keeps the values just set.
        PutDop(number, rec);
        return;
    }
    BindFields();
    tcadreader r(Table());
    columns_.Read(r, rec);
}

// Works in two posts for a new parcel: first a row with only its number, then the mapped columns
// as an ordinary edit. If the second post fails, the row with the number remains. The number comes
// from the argument; rec.nomke is not written.
void timdbfile::PutDop(std::string_view number, const timotdop& rec) {
    if (!CheckOpen() || !CanModify()) return;
    const int64_t n = StrToInt64Trim(number);
    if (!SeekNumber(static_cast<double>(n))) {
        if (!AppendRow()) return;
        BindFields();
        // No Edit is needed here, because the row has just been appended; Finish posts a row in
        // insert state too.
        tcadwriter w(Table());
        w.Number(fNomke_, static_cast<double>(n));
        if (!w.Finish().ok()) {
            ReportWriteError(w.status());
            return;
        }
    }
    BindFields();
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, rec);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

// ---- parcel history ("HI") --------------------------------------------------------------------

void thidbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"imot1", "imot2"}, "HI", folder);
    // Runs over the whole table at each Init, without progress, but writes only the rows whose
    // kind has changed.
    SetImtypes(nullptr);
}

void thidbfile::BindFields() {
    columns_.Bind(Table(), kHiMap);
    fImtype_ = Col("IMTYPE");
}

bool thidbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), HiFields());
    return true;
}

void thidbfile::CheckStructure() {
    // The map above names six columns and IMTYPE comes on top of them, so a table with six or
    // fewer is rebuilt.
    if (Table().Active() && Table().FieldCount() <= 6) (void)Restructure();
}

// Derives the kind of each link from its IMOT1 and NOMAP1 and stores it in IMTYPE. Does nothing
// when the table cannot be written or has no such column.
void thidbfile::SetImtypes(tfeedback* progress) {
    if (!CheckOpen() || !CanModify()) return;
    BindFields();
    if (fImtype_ < 0) return;
    const int fImot1 = columns_.Field("IMOT1");
    const int fNomap1 = columns_.Field("NOMAP1");
    ForEveryRow(*this, progress, "IMTYPES", [&](DbfTable& t) {
        tcadreader r(t);
        int64_t n = 0;
        int32_t stored = 0;
        std::string nomap1;
        r.Int64(fImot1, n);
        r.Trimmed(fNomap1, nomap1);
        r.Int(fImtype_, stored);
        int32_t kind = ImtypeOf(n);
        // Kind 4 is a building number with an apartment: IMOT1 1000201 with NOMAP1 "5" gives 4,
        // and without it 3. A parcel such as 1000200 stays 2 whatever NOMAP1 holds.
        if (kind == 3 && !nomap1.empty()) kind = 4;
        // Skipping rows that are right already keeps a repeated run from rewriting the table.
        if (kind == stored && !t.IsNull(fImtype_)) return;
        tcadwriter w(t);
        if (w.Edit()) w.Number(fImtype_, kind);
        (void)w.Finish(); // a row that cannot take it keeps its old kind
    });
}

// A link is identified by imot1, imot2 and typ together. When such a row exists it is rewritten
// with the new apartments and date; otherwise a row is appended. Only a failed append is returned
// to the caller, while a failed write is shown by ReportWriteError.
Status thidbfile::AddHistory(const thistrec& link) {
    if (!CheckOpen()) return {};
    DbfTable& t = Table();
    bool existing = false;
    if (SeekNumber(static_cast<double>(link.imot1))) {
        BindFields();
        const int fImot1 = columns_.Field("IMOT1");
        const int fImot2 = columns_.Field("IMOT2");
        const int fTyp = columns_.Field("TYP");
        // Every link of imot1 is visited: links of other kinds may lie between them.
        for (; !t.Eof(); t.Next()) {
            tcadreader r(t);
            int64_t imot1 = 0, imot2 = 0;
            int32_t typ = 0;
            r.Int64(fImot1, imot1);
            // The first tag orders the rows by imot1, so the first other number ends the run of
            // links.
            if (imot1 != link.imot1) break;
            r.Int(fTyp, typ);
            r.Int64(fImot2, imot2);
            // With links 5 to 7 of typ 1 and 5 to 8 of typ 2 stored, adding 5 to 8 of typ 2 stops
            // at the second row; adding 5 to 9 finds no match and appends. The break leaves the
            // cursor on the row that is edited below.
            if (typ == link.typ && imot2 == link.imot2) {
                existing = true;
                break;
            }
        }
    }
    if (!existing) {
        Status st = t.Append();
        if (!st.ok()) {
            SetError(st);
            return st;
        }
    }
    BindFields();
    if (!CanModify()) return {};
    tcadwriter w(t);
    // IMTYPE is not in the map, so it is filled by the next run of SetImtypes.
    if (w.Edit()) columns_.Write(w, link);
    if (!w.Finish().ok()) ReportWriteError(w.status());
    return {};
}

// ---- parcel-to-forest links ("GI") ------------------------------------------------------------

void tgidbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"nomke", "nomle"}, "GI", folder);
}

bool tgidbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), GiFields());
    return true;
}

void tgidbfile::CheckStructure() {
    // The layout is judged by the number of columns alone: seven or fewer means a rebuild.
    if (Table().Active() && Table().FieldCount() <= 7) (void)Restructure();
}

// ---- plans and orders ("np") ------------------------------------------------------------------

void tnpdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"plan", "name"}, "np", folder);
}

void tnpdbfile::BindFields() {
    columns_.Bind(Table(), kNpMap);
}

bool tnpdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), NpFields());
    return true;
}

void tnpdbfile::CheckStructure() {
    if (Table().Active() && !HasColumn("IZD")) (void)Restructure();
}

std::span<const tcadcaption> tnpdbfile::Captions() {
    // Static, because the returned span only points at the array and must outlive the call.
    static const tcadcaption k[] = {{"PLAN", "Код"},          {"NAME", "Име на плана"}, {"ZAPN", "Заповед щ"},
                                    {"ZAPD", "Заповед дата"}, {"IZD", "IZD"},           {"NA", "Издател"}};
    return k;
}

void tnpdbfile::PutPlan(int32_t code, const tplan& rec) {
    if (!CheckOpen() || !CanModify()) return;
    if (!SeekNumber(code) && !AppendRow()) return;
    BindFields();
    tplan row = rec;
    // The code searched for wins over rec.plan: PutPlan(12, ...) with rec.plan 7 stores 12.
    // Otherwise a row found under one code could be saved under another.
    row.plan = code;
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, row);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

bool tnpdbfile::GetZapn(int32_t code, std::string& zapn) {
    // Cleared first, so a plan that is not found leaves no earlier text behind. True with an empty
    // text means that the plan exists but has no order number.
    zapn.clear();
    if (!CheckOpen() || !SeekNumber(code)) return false;
    BindFields();
    tcadreader r(Table());
    r.Text(columns_.Field("ZAPN"), zapn);
    return true;
}

// ---- streets ("nu") ---------------------------------------------------------------------------

void tnudbfile::Init(const std::string& ekatte, const std::string& folder) {
    // The street code is a text key, searched with SeekText; the name is the second tag, which
    // FindByName reaches as position 1.
    tcaddbfile::Init(ekatte, {"nomul", "ime"}, "nu", folder);
}

void tnudbfile::BindFields() {
    columns_.Bind(Table(), kNuMap);
}

bool tnudbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), NuFields());
    return true;
}

void tnudbfile::CheckStructure() {
    if (!Table().Active()) return;
    const int grao = Col("GRAO");
    // The test for grao >= 0 must come before Field(grao), which needs a real column index. A GRAO
    // of any type but character also leads to a rebuild.
    const bool current = ColumnWidth("IME") == 45 && grao >= 0 && Table().Field(grao).kind == DbfKind::Character;
    if (!current) (void)Restructure();
}

std::span<const tcadcaption> tnudbfile::Captions() {
    static const tcadcaption k[] = {
        {"NOMUL", "Номер"}, {"VID", "Вид"}, {"IME", "Име"}, {"GRAO", "код ГРАО"}, {"EKNM", "ЕКАТТЕ"}};
    return k;
}

void tnudbfile::ReadUlica(tulica& rec, bool withCode) {
    BindFields();
    tcadreader r(Table());
    // Starting at entry 1 passes over NOMUL, so rec.nomul stays exactly as the caller gave it.
    // This holds only while NOMUL is the first entry of kNuMap.
    columns_.Read(r, rec, withCode ? 0 : 1);
    // A street without a settlement code of its own takes the first five characters of the
    // territory's code.
    if (TrimSpaces(rec.eknm).empty()) rec.eknm = Ekatte().substr(0, 5);
}

// rec.nomul is the search key and must be set by the caller. When the street is not found, the
// name and kind are empty and eknm holds the territory's code.
bool tnudbfile::GetUlica(tulica& rec) {
    rec.ime.clear();
    rec.vid.clear();
    rec.eknm = Ekatte().substr(0, 5);
    if (!CheckOpen() || !SeekText(rec.nomul)) return false;
    ReadUlica(rec, false);
    return true;
}

bool tnudbfile::FindByName(std::string_view name, tulica& rec) {
    // SeekOnTag makes the code tag active again but stays on the row found, so the read below gets
    // the right street. On a miss rec is left untouched.
    if (!CheckOpen() || !SeekOnTag(1, std::string(name))) return false;
    ReadUlica(rec, true);
    return true;
}

bool tnudbfile::GetUlName(std::string_view code, std::string& name) {
    name.clear();
    if (!CheckOpen() || !SeekText(code)) return false;
    BindFields();
    tcadreader r(Table());
    r.Trimmed(columns_.Field("IME"), name);
    return true;
}

void tnudbfile::PutUlica(const tulica& rec) {
    if (!CheckOpen() || !CanModify()) return;
    // The key is part of the map, so a new row receives its code in the same write as the other
    // columns, without the separate step PutDop takes.
    if (!SeekText(rec.nomul) && !AppendRow()) return;
    BindFields();
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, rec);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

} // namespace qm
