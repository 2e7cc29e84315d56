/*
 * Reads and writes the person, rights, restriction and code-name tables of a territory. For
 * persons and rights, a constant map ties columns to record fields; BindFields resolves it against
 * the open table, and the read and write methods then move whole rows at the cursor. The Put
 * methods look for a row to overwrite, append one when there is none, bind again and write. Rights
 * are found by walking neighbouring rows of one NOMKE, so the row order matters there. Each
 * CheckStructure compares the opened table with the layout the code expects and calls Restructure
 * when it is older or narrower.
 */
#include "db/cadastre/cadperson.h"

#include "db/cadastre/cadcolumns.h"
#include "db/cadastre/cadfields.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"

namespace qm {

namespace {

using enum tcolumnconv;
constexpr tcolumnuse kReadOnly = tcolumnuse::ReadOnly;

// Persons ("so"). The second incoming number and its dates are read, never written.
constexpr tcolumnmap<tperson> kSoMap[] = {
    {"EGN", Text, Field<&tperson::egn>},
    {"IME", Text, Field<&tperson::ime>},
    {"EKNM", Text, Field<&tperson::eknm>},
    {"NOMUL", Text, Field<&tperson::nomul>},
    {"NOM", Text, Field<&tperson::nom>},
    {"BLOK", Text, Field<&tperson::blok>},
    {"VHOD", Text, Field<&tperson::vhod>},
    {"NOMAP", Text, Field<&tperson::nomap>},
    {"ETAJ", Text, Field<&tperson::etaj>, 2},
    {"NASLE", Bool, Field<&tperson::nasle>},
    {"VID", Int, Field<&tperson::vid>},
    {"WHNOMER", Text, Field<&tperson::whnomer>},
    {"PCOD", Text, Field<&tperson::pcod>},
    {"WHNOMER4", Text, Field<&tperson::whnomer4>, 0, kReadOnly},
    {"DATE4", Date, Field<&tperson::date4>, 0, kReadOnly},
    {"DATE11", Date, Field<&tperson::date11>, 0, kReadOnly},
    {"EGN1", Text, Field<&tperson::egn1>, 10},
    {"UDNASL", Text, Field<&tperson::udnasl>},
    {"KODSTR", Text, Field<&tperson::kodstr>, 2},
    {"ADRESS", Text, Field<&tperson::adress>},
};
// A column added to the map must also fit the table's column list, or the build stops here.
static_assert(ColumnMapFits(kSoMap, cadcolumns::kSo));

// Ownership and other rights ("ot").
constexpr tcolumnmap<tsobs> kOtMap[] = {
    {"NOMKE", Int64, Field<&tsobs::nomke>},
    {"EGN", Text, Field<&tsobs::egn>},
    {"VIDDOK", Int, Field<&tsobs::viddok>},
    {"NOMDOK", Text, Field<&tsobs::nomdok>},
    {"DATDOK", Date, Field<&tsobs::datdok>},
    {"IDP1", Int, Field<&tsobs::idp1>},
    {"IDP2", Number, Field<&tsobs::idp2>},
    {"API1", Int, Field<&tsobs::api1>},
    {"API2", Number, Field<&tsobs::api2>},
    {"NOMAP", Text, Field<&tsobs::nomap>},
    {"TOM", Text, Field<&tsobs::tom>},
    {"REG", Int, Field<&tsobs::reg>},
    {"DELO", Int, Field<&tsobs::delo>},
    {"TOMzav", Text, Field<&tsobs::tomzav>},
    {"REGzav", Int, Field<&tsobs::regzav>},
    {"DELOzav", Int, Field<&tsobs::delozav>},
    {"DOCAREA", Number, Field<&tsobs::docarea>},
    {"VIDS", Int, Field<&tsobs::vids>},
    {"VPR", Int, Field<&tsobs::vpr>},
    {"SROK", Date, Field<&tsobs::srok>},
    {"DATATYPE", Char, Field<&tsobs::datatype>},
    {"REGDATE", Date, Field<&tsobs::regdate>},
    {"ENDDATE", Date, Field<&tsobs::enddate>},
    {"IZ", Int, Field<&tsobs::iz>},
    {"PTYPE", NumberText, Field<&tsobs::ptype>},
    {"PARCEL", Int, Field<&tsobs::parcel>},
    {"NOMZAV", PositiveInt, Field<&tsobs::nomzav>},
    {"DATZAV", Date, Field<&tsobs::datzav>},
    {"DOPDOC", Flag, Field<&tsobs::dopdoc>},
};
static_assert(ColumnMapFits(kOtMap, cadcolumns::kOt));

} // namespace

// ---- persons ("so") ---------------------------------------------------------------------------

void InitPersonRec(std::string_view egn, tperson& rec) {
    // The key is copied into a temporary before anything is cleared, so egn may be a view into rec
    // itself.
    rec.egn = std::string(egn);
    for (std::string* s : {&rec.ime, &rec.eknm, &rec.nomul, &rec.nom, &rec.blok, &rec.vhod, &rec.nomap, &rec.etaj,
                           &rec.whnomer, &rec.pcod, &rec.udnasl})
        s->clear();
    rec.nasle = false;
    rec.vid = 1;
}

void tsodbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"EGN", "IME", "WHNOMER"}, "so", folder);
}

void tsodbfile::BindFields() {
    columns_.Bind(Table(), kSoMap);
}

bool tsodbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), SoFields());
    return true;
}

void tsodbfile::CheckStructure() {
    if (!Table().Active()) return;
    // A person table is current when it has UDNASL and an EGN exactly 13 wide; missing either one
    // is enough to rebuild it.
    if (!HasColumn("UDNASL") || ColumnWidth("EGN") != 13) (void)Restructure();
}

std::span<const tcadcaption> tsodbfile::Captions() {
    // The array is static because the returned span only points at it.
    static const tcadcaption k[] = {{"EGN", "ЕГН/Б|ЛСТАТ"},
                                    {"IME", "Име"},
                                    {"EKNM", "ЕКАТТЕ"},
                                    {"NOMUL", "улица"},
                                    {"NOM", "№"},
                                    {"BLOK", "блок"},
                                    {"VHOD", "вход"},
                                    {"NOMAP", "ап."},
                                    {"ETAJ", "атаж"},
                                    {"VID", "Вид на субекта"},
                                    {"WHNOMER", "Вх.номер"},
                                    {"WHNOMER4", "Вх.номер 4"},
                                    {"DATE4", "Дата §4а"},
                                    {"DATE11", "Дата чл.11"},
                                    {"KODSTR", "страна"},
                                    {"PCOD", "Пощ.код"},
                                    {"ADRESS", "ADRESS"},
                                    {"EGN1", "EGN1"},
                                    {"UDNASL", "UDNASL"},
                                    {"NASLE", "на насл."},
                                    {"RAJON", "RAJON", false}};
    return k;
}

void tsodbfile::ReadPerson(tperson& rec) {
    // Reads the row under the cursor, so the caller must have positioned it and bound the columns.
    tcadreader r(Table());
    columns_.Read(r, rec);
}

void tsodbfile::WritePerson(const tperson& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    // The fields are written only after Edit succeeds, but Finish runs in both cases and its
    // status decides whether an error is reported.
    if (w.Edit()) columns_.Write(w, rec);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

bool tsodbfile::FindPerson(std::string_view egn, tperson& rec) {
    // A table that does not open and a missing EGN column both become -1 and take the not-found
    // path.
    const int fEgn = CheckOpen() ? columns_.Field("EGN") : -1;
    if (fEgn >= 0) {
        Result<bool> found = Table().Locate({fEgn}, {std::string(egn)});
        if (found.ok() && found.value()) {
            ReadPerson(rec);
            return true;
        }
    }
    // On a miss the record still gets the searched key and the starting values, so a caller can
    // fill it in and pass it to PutPerson.
    InitPersonRec(egn, rec);
    return false;
}

Status tsodbfile::PutPerson(std::string_view egn, const tperson& rec) {
    if (!CheckOpen()) return {};
    // A row found by its key is overwritten in place; only an absent key appends, which keeps one
    // row per person.
    if (!SeekText(egn)) {
        Status st = Table().Append();
        if (!st.ok()) {
            SetError(st);
            return st;
        }
    }
    // WritePerson works through columns_, so the binding has to be done before it.
    BindFields();
    WritePerson(rec);
    // A write error does not show in this status: WritePerson has already passed it to
    // ReportWriteError.
    return {};
}

// ---- rights ("ot") ----------------------------------------------------------------------------

void tsobs::Init(std::string_view nomapText, char datatypeChar, int64_t number) {
    *this = tsobs{};
    // The whole record has just been reset, so the values set from here on are the ones that
    // differ from a default tsobs. nomapText must not be a view into this record, as the reset
    // comes before the copy.
    nomke = number;
    nomap = std::string(nomapText);
    datatype = datatypeChar;
    regdate = TodayDateText();
    vpr = 1;
    ptype = "-1";
}

int tsobscollection::Compare(const void* key1, const void* key2) {
    // Both keys must point to std::string, as KeyOf returns them; the order is by characters, not
    // by numeric value.
    return static_cast<const std::string*>(key1)->compare(*static_cast<const std::string*>(key2));
}

const void* tsobscollection::KeyOf(tbaseobject* item) {
    // Rights are ordered by their holder's EGN; changing egn on an inserted item would break that
    // order.
    return &static_cast<tsobs*>(item)->egn;
}

void totdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"nomke", "egn", "imtype"}, "ot", folder);
}

void totdbfile::BindFields() {
    columns_.Bind(Table(), kOtMap);
}

bool totdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), OtFields());
    return true;
}

void totdbfile::CheckStructure() {
    // A table that cannot be modified is left in its old layout.
    if (!Table().Active() || !Table().CanModify()) return;
    const DbfTable& t = Table();
    auto holds = [&](const char* name, int digits) {
        const int f = Col(name);
        // A missing column has index -1 and counts as too narrow, so it leads to a rebuild as
        // well.
        return f >= 0 && ColumnHoldsDigits(t.Field(f), digits);
    };
    // The index is kept because IDP2 must also have decimals; it is tested for -1 before the field
    // is read.
    const int idp2 = Col("IDP2");
    // The register, case and notary numbers take six digits (100000 must fit).
    const bool current = HasColumn("DOPDOC") && idp2 >= 0 && t.Field(idp2).decimals > 0 && ColumnWidth("TOM") == 12 &&
                         ColumnWidth("EGN") == 13 && t.FieldCount() > 35 && holds("NOMZAV", 6) && holds("DELO", 6) &&
                         holds("REG", 6);
    // One failed condition is enough: a table with every width right but only 35 columns is still
    // rebuilt.
    if (!current) (void)Restructure();
}

std::span<const tcadcaption> totdbfile::Captions() {
    static const tcadcaption k[] = {
        {"EGN", "ЕГН/ЕИК"},         {"NOTZAV", "NOTZAV", false},   {"FL_PROD", "FL_PROD", false},
        {"DATUP", "DATUP", false},  {"USERIND", "USERIND", false}, {"DOCIDENT", "DOCIDENT", false},
        {"IMTYPE", "IMTYPE", false}};
    return k;
}

void totdbfile::ReadSobs(tsobs& rec) {
    tcadreader r(Table());
    columns_.Read(r, rec);
}

void totdbfile::WriteSobs(const tsobs& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    if (w.Edit()) columns_.Write(w, rec);
    // The message names the right by its number, 10 characters wide, and the holder's EGN, so the
    // failing row can be found.
    if (!w.Finish().ok()) ReportWriteError(w.status(), Int64ToStrW(rec.nomke, 10) + W1251(" ЕГН ") + rec.egn);
}

std::unique_ptr<tsobscollection> totdbfile::GetParcelRights(std::string_view number, const std::bitset<256>& kinds,
                                                            int32_t apartment, std::string_view datatypes) {
    // The result is not null on any path; a table that does not open or an unknown number gives an
    // empty collection.
    auto rights = std::make_unique<tsobscollection>();
    if (!CheckOpen()) return rights;
    const int fNomke = columns_.Field("NOMKE");
    const int fVpr = columns_.Field("VPR");
    const int fNomap = columns_.Field("NOMAP");
    if (fNomke < 0) return rights;
    const int64_t x = StrToInt64Trim(number);
    // The apartment filter below applies only to numbers that are not parcel numbers; for a parcel
    // the argument is ignored.
    const bool parcel = IsParcelNumber(x);
    DbfTable& t = Table();
    // The number is searched as a double, which is exact for whole numbers up to 9007199254740992.
    Result<bool> found = t.Locate({fNomke}, {static_cast<double>(x)});
    if (!found.ok() || !found.value()) return rights;
    // Starts at the first row of the number and moves on row by row, stopping at the end of the
    // table or at the collection's limit.
    for (; !t.Eof() && rights->Count() < tcollection::MaxLimit; t.Next()) {
        tcadreader r(t);
        int64_t n = 0;
        int32_t vpr = 0;
        r.Int64(fNomke, n);
        // The first row with another number ends the walk, so the rows of one number must stand
        // next to each other in the current order.
        if (n != x) break;
        r.Int(fVpr, vpr);
        // The range is checked before the bitset, because test throws for 256 and above, and a
        // negative kind would turn into a huge index.
        if (vpr < 0 || vpr > 255 || !kinds.test(static_cast<size_t>(vpr))) continue;
        if (!parcel) {
            std::string nomap;
            r.Trimmed(fNomap, nomap);
            // Apartments are compared as numbers, through LeadingInt, and not as texts.
            if (LeadingInt(nomap) != apartment) continue;
        }
        auto right = std::make_unique<tsobs>();
        right->Init("", ' ', x);
        ReadSobs(*right);
        // datatypes is a set of single characters: "AB" lets rows of type A or B through, and an
        // empty text lets none through. A rejected record is freed by its unique_ptr.
        if (datatypes.find(right->datatype) == std::string_view::npos) continue;
        rights->Insert(right.release());
    }
    return rights;
}

bool totdbfile::SameRight(const tsobs& rec, bool ignoreDocNumber) const {
    // Compares the row under the cursor with rec. NOMKE is not compared, since PutSobsKeeping has
    // already checked it.
    const DbfTable& t = Table();
    tcadreader r(t);
    std::string egn, nomap, nomdok;
    int32_t vpr = 0;
    char datatype = ' ';
    r.Text(columns_.Field("EGN"), egn);
    r.Trimmed(columns_.Field("NOMAP"), nomap);
    r.Trimmed(columns_.Field("NOMDOK"), nomdok);
    r.Int(columns_.Field("VPR"), vpr);
    r.Char(columns_.Field("DATATYPE"), datatype);
    // Blanks are trimmed from rec too, because the row's texts come from padded columns: an
    // apartment " 5" equals "5". For EGN only trailing blanks are ignored.
    return egn == RTrimSpaces(rec.egn) && nomap == TrimSpaces(rec.nomap) &&
           (ignoreDocNumber || nomdok == TrimSpaces(rec.nomdok)) && vpr == rec.vpr && datatype == rec.datatype;
}

Status totdbfile::PutSobs(const tsobs& rec, bool ignoreDocNumber) {
    uint32_t recno = 0;
    std::optional<tsobs> replaced;
    // With an empty kept set every row of the number may be overwritten; the row number and the
    // old contents are dropped.
    return PutSobsKeeping(rec, ignoreDocNumber, {}, recno, replaced);
}

Status totdbfile::PutSobsKeeping(const tsobs& rec, bool ignoreDocNumber, const std::set<uint32_t>& kept,
                                 uint32_t& recno, std::optional<tsobs>& replaced) {
    // Both outputs are reset first, so an early return leaves 0 and an empty replaced.
    recno = 0;
    replaced.reset();
    if (!CheckOpen()) return {};
    DbfTable& t = Table();
    // The seek puts the cursor on a row of the number; the loop then relies on the others
    // following it directly.
    if (SeekNumber(static_cast<double>(rec.nomke))) {
        const int fNomke = columns_.Field("NOMKE");
        for (; !t.Eof(); t.Next()) {
            tcadreader r(t);
            int64_t n = 0;
            r.Int64(fNomke, n);
            if (n != rec.nomke) break;
            // Rows listed in kept are passed over even when they match. If rows 7 and 9 both match
            // and kept holds 7, row 9 is overwritten; if it holds both, a new row is appended.
            if (!kept.contains(t.RecNo()) && SameRight(rec, ignoreDocNumber)) {
                replaced.emplace();
                // The old contents must be read before WriteSobs overwrites them. Only the first
                // matching row is replaced.
                ReadSobs(*replaced);
                recno = t.RecNo();
                WriteSobs(rec);
                return {};
            }
        }
    }
    Status st = t.Append();
    if (!st.ok()) {
        SetError(st);
        return st;
    }
    // Reached when no row could be replaced; the binding is renewed for the appended row before it
    // is written.
    BindFields();
    WriteSobs(rec);
    // A table still in the Insert state has not stored the new row, for instance when WriteSobs
    // returned early; the cancel ends that state.
    if (t.State() == DbfState::Insert) t.Cancel();
    recno = t.RecNo();
    return {};
}

// ---- restrictions ("og") ----------------------------------------------------------------------

void togdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"nomke"}, "og", folder);
}

bool togdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), OgFields());
    return true;
}

void togdbfile::CheckStructure() {
    if (!Table().Active()) return;
    const int vidogr = Col("VIDOGR");
    // Restriction kinds run to four digits (1000 must fit).
    const bool narrow = Table().CanModify() && (vidogr < 0 || !ColumnHoldsDigits(Table().Field(vidogr), 4));
    // The column count is judged even when the table cannot be modified, while the width of VIDOGR
    // counts only when it can. A missing VIDOGR is treated as too narrow.
    if (Table().FieldCount() <= 12 || narrow) (void)Restructure();
}

// ---- issuers, localities, districts ---------------------------------------------------------

void tcodenamedbfile::BindFields() {
    // The first tag's name doubles as the name of the code column, so a derived Init must list the
    // code first: "cod", "mes" or "rajon".
    fCode_ = TagNames().empty() ? -1 : Col(TagNames().front());
    fName_ = Col("IME");
}

std::string tcodenamedbfile::TrimName(std::string_view raw) const {
    // tmedbfile has its own version, which trims with TrimControls.
    return TrimSpaces(raw);
}

void tcodenamedbfile::PutName(int32_t code, std::string_view name) {
    if (!CheckOpen() || !CanModify()) return;
    // An existing code gets the new name in its own row; a new row is added only when the code is
    // absent, and nothing is written if that fails.
    if (!SeekNumber(code) && !AppendRow()) return;
    BindFields();
    tcadwriter w(Table());
    if (w.Edit()) {
        // The code is written as well, because a freshly appended row does not hold it yet.
        w.Number(fCode_, code);
        w.Text(fName_, name);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

bool tcodenamedbfile::GetName(int32_t code, std::string& name) {
    name.clear();
    if (!CheckOpen() || !SeekNumber(code)) return false;
    BindFields();
    // The raw column text is passed on so that TrimName alone decides what is cut. Without an IME
    // column the name stays empty, but the result is still true.
    if (fName_ >= 0) name = TrimName(Table().Raw(fName_));
    return true;
}

bool tcodenamedbfile::FindByName(std::string_view name, int32_t& code) {
    // Tag 1 is the second in the list given to Init, so "ime" must stay in that place. On a miss
    // the caller's code is unchanged.
    if (!CheckOpen() || !SeekOnTag(1, std::string(name))) return false;
    BindFields();
    tcadreader r(Table());
    r.Int(fCode_, code);
    return true;
}

void tizdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"cod", "ime"}, "IZ", folder);
}

bool tizdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), IzFields());
    return true;
}

void tizdbfile::CheckStructure() {
    // The name column is the only one tested here, as GetName and PutName depend on it.
    if (Table().Active() && !HasColumn("IME")) (void)Restructure();
}

void tmedbfile::Init(const std::string& ekatte, const std::string& folder) {
    // The order of the tags is fixed by the base class: code first, name second.
    tcaddbfile::Init(ekatte, {"mes", "ime"}, "me", folder);
}

bool tmedbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), MeFields());
    return true;
}

void tmedbfile::CheckStructure() {
    // A single column cannot hold both the code and the name, so such a table is rebuilt.
    if (Table().Active() && Table().FieldCount() <= 1) (void)Restructure();
}

std::string tmedbfile::TrimName(std::string_view raw) const {
    return TrimControls(raw);
}

void tnkdbfile::Init(const std::string& ekatte, const std::string& folder) {
    // Here "rajon" is the code column that BindFields takes from the first tag.
    tcaddbfile::Init(ekatte, {"rajon", "ime"}, "nk", folder);
}

bool tnkdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), NkFields());
    return true;
}

} // namespace qm
