#include "db/cadastre/cadperson.h"

#include "db/cadastre/cadfields.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"

namespace qm {

// ---- persons ("so") ---------------------------------------------------------------------------

void InitPersonRec(std::string_view egn, tperson& rec) {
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
    c_.egn = Col("EGN");
    c_.ime = Col("IME");
    c_.eknm = Col("EKNM");
    c_.nomul = Col("NOMUL");
    c_.nom = Col("NOM");
    c_.blok = Col("BLOK");
    c_.vhod = Col("VHOD");
    c_.nomap = Col("NOMAP");
    c_.etaj = Col("ETAJ");
    c_.vid = Col("VID");
    c_.whnomer = Col("WHNOMER");
    c_.whnomer4 = Col("WHNOMER4");
    c_.date4 = Col("DATE4");
    c_.date11 = Col("DATE11");
    c_.kodstr = Col("KODSTR");
    c_.pcod = Col("PCOD");
    c_.adress = Col("ADRESS");
    c_.egn1 = Col("EGN1");
    c_.udnasl = Col("UDNASL");
    c_.nasle = Col("NASLE");
}

bool tsodbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), SoFields());
    return true;
}

void tsodbfile::CheckStructure() {
    if (!Table().Active()) return;
    if (!HasColumn("UDNASL") || ColumnWidth("EGN") != 13) (void)Restructure();
}

std::span<const tcadcaption> tsodbfile::Captions() {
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
    tcadreader r(Table());
    r.Text(c_.egn, rec.egn);
    r.Text(c_.ime, rec.ime);
    r.Text(c_.eknm, rec.eknm);
    r.Text(c_.nomul, rec.nomul);
    r.Text(c_.nom, rec.nom);
    r.Text(c_.blok, rec.blok);
    r.Text(c_.vhod, rec.vhod);
    r.Text(c_.nomap, rec.nomap);
    r.Text(c_.etaj, rec.etaj, 2);
    r.Bool(c_.nasle, rec.nasle);
    r.Int(c_.vid, rec.vid);
    r.Text(c_.whnomer, rec.whnomer);
    r.Text(c_.pcod, rec.pcod);
    r.Text(c_.whnomer4, rec.whnomer4);
    r.Date(c_.date4, rec.date4);
    r.Date(c_.date11, rec.date11);
    r.Text(c_.egn1, rec.egn1, 10);
    r.Text(c_.udnasl, rec.udnasl);
    r.Text(c_.kodstr, rec.kodstr, 2);
    r.Text(c_.adress, rec.adress);
}

void tsodbfile::WritePerson(const tperson& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Text(c_.egn, rec.egn);
        w.Text(c_.ime, rec.ime);
        w.Text(c_.eknm, rec.eknm);
        w.Text(c_.nomul, rec.nomul);
        w.Text(c_.nom, rec.nom);
        w.Text(c_.blok, rec.blok);
        w.Text(c_.vhod, rec.vhod);
        w.Text(c_.nomap, rec.nomap);
        w.Text(c_.etaj, rec.etaj);
        w.Bool(c_.nasle, rec.nasle);
        w.Number(c_.vid, rec.vid);
        w.Text(c_.whnomer, rec.whnomer);
        w.Text(c_.pcod, rec.pcod);
        w.Text(c_.egn1, rec.egn1);
        w.Text(c_.udnasl, rec.udnasl);
        w.Text(c_.kodstr, rec.kodstr);
        w.Text(c_.adress, rec.adress);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

bool tsodbfile::FindPerson(std::string_view egn, tperson& rec) {
    if (CheckOpen() && c_.egn >= 0) {
        Result<bool> found = Table().Locate({c_.egn}, {std::string(egn)});
        if (found.ok() && found.value()) {
            ReadPerson(rec);
            return true;
        }
    }
    InitPersonRec(egn, rec);
    return false;
}

Status tsodbfile::PutPerson(std::string_view egn, const tperson& rec) {
    if (!CheckOpen()) return {};
    if (!SeekText(egn)) {
        Status st = Table().Append();
        if (!st.ok()) {
            SetError(st);
            return st;
        }
    }
    BindFields();
    WritePerson(rec);
    return {};
}

// ---- rights ("ot") ----------------------------------------------------------------------------

void tsobs::Init(std::string_view nomapText, char datatypeChar, int64_t number) {
    *this = tsobs{};
    nomke = number;
    nomap = std::string(nomapText);
    datatype = datatypeChar;
    regdate = TodayDateText();
    vpr = 1;
    ptype = "-1";
}

int tsobscollection::Compare(const void* key1, const void* key2) {
    return static_cast<const std::string*>(key1)->compare(*static_cast<const std::string*>(key2));
}

const void* tsobscollection::KeyOf(tbaseobject* item) {
    return &static_cast<tsobs*>(item)->egn;
}

void totdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"nomke", "egn", "imtype"}, "ot", folder);
}

void totdbfile::BindFields() {
    c_.nomke = Col("NOMKE");
    c_.egn = Col("EGN");
    c_.viddok = Col("VIDDOK");
    c_.nomdok = Col("NOMDOK");
    c_.datdok = Col("DATDOK");
    c_.idp1 = Col("IDP1");
    c_.idp2 = Col("IDP2");
    c_.api1 = Col("API1");
    c_.api2 = Col("API2");
    c_.nomap = Col("NOMAP");
    c_.tom = Col("TOM");
    c_.reg = Col("REG");
    c_.delo = Col("DELO");
    c_.tomzav = Col("TOMzav");
    c_.regzav = Col("REGzav");
    c_.delozav = Col("DELOzav");
    c_.docarea = Col("DOCAREA");
    c_.vids = Col("VIDS");
    c_.vpr = Col("VPR");
    c_.srok = Col("SROK");
    c_.datatype = Col("DATATYPE");
    c_.regdate = Col("REGDATE");
    c_.enddate = Col("ENDDATE");
    c_.iz = Col("IZ");
    c_.ptype = Col("PTYPE");
    c_.parcel = Col("PARCEL");
    c_.nomzav = Col("NOMZAV");
    c_.datzav = Col("DATZAV");
    c_.dopdoc = Col("DOPDOC");
}

bool totdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), OtFields());
    return true;
}

void totdbfile::CheckStructure() {
    if (!Table().Active() || !Table().CanModify()) return;
    const DbfTable& t = Table();
    auto holds = [&](const char* name, int digits) {
        const int f = Col(name);
        return f >= 0 && ColumnHoldsDigits(t.Field(f), digits);
    };
    const int idp2 = Col("IDP2");
    // The register, case and notary numbers take six digits (100000 must fit).
    const bool current = HasColumn("DOPDOC") && idp2 >= 0 && t.Field(idp2).decimals > 0 && ColumnWidth("TOM") == 12 &&
                         ColumnWidth("EGN") == 13 && t.FieldCount() > 35 && holds("NOMZAV", 6) && holds("DELO", 6) &&
                         holds("REG", 6);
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
    r.Int64(c_.nomke, rec.nomke);
    r.Text(c_.egn, rec.egn);
    r.TextInt(c_.viddok, rec.viddok);
    r.Text(c_.nomdok, rec.nomdok);
    r.Date(c_.datdok, rec.datdok);
    r.Int(c_.idp1, rec.idp1);
    r.Number(c_.idp2, rec.idp2);
    r.Int(c_.api1, rec.api1);
    r.Number(c_.api2, rec.api2);
    r.Text(c_.nomap, rec.nomap);
    r.Text(c_.tom, rec.tom);
    r.Int(c_.reg, rec.reg);
    r.Int(c_.delo, rec.delo);
    r.Text(c_.tomzav, rec.tomzav);
    r.Int(c_.regzav, rec.regzav);
    r.Int(c_.delozav, rec.delozav);
    r.Number(c_.docarea, rec.docarea);
    r.Int(c_.vids, rec.vids);
    r.Int(c_.vpr, rec.vpr);
    r.Date(c_.srok, rec.srok);
    r.Char(c_.datatype, rec.datatype);
    r.Date(c_.regdate, rec.regdate);
    r.Date(c_.enddate, rec.enddate);
    r.Int(c_.iz, rec.iz);
    r.Text(c_.ptype, rec.ptype);
    r.Int(c_.parcel, rec.parcel);
    r.Int(c_.nomzav, rec.nomzav);
    r.Date(c_.datzav, rec.datzav);
    if (c_.dopdoc >= 0) {
        std::string dop;
        r.Text(c_.dopdoc, dop);
        rec.dopdoc = dop == "1";
    }
}

void totdbfile::WriteSobs(const tsobs& rec) {
    if (!CanModify()) return;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(c_.nomke, static_cast<double>(rec.nomke));
        w.Text(c_.egn, rec.egn);
        w.Number(c_.viddok, rec.viddok);
        w.Text(c_.nomdok, rec.nomdok);
        w.Date(c_.datdok, rec.datdok);
        w.Number(c_.idp1, rec.idp1);
        w.Number(c_.idp2, rec.idp2);
        w.Number(c_.api1, rec.api1);
        w.Number(c_.api2, rec.api2);
        w.Text(c_.nomap, rec.nomap);
        w.Text(c_.tom, rec.tom);
        w.Number(c_.reg, rec.reg);
        w.Number(c_.delo, rec.delo);
        w.Text(c_.tomzav, rec.tomzav);
        w.Number(c_.regzav, rec.regzav);
        w.Number(c_.delozav, rec.delozav);
        w.Number(c_.docarea, rec.docarea);
        w.Number(c_.vids, rec.vids);
        w.Number(c_.vpr, rec.vpr);
        w.Date(c_.srok, rec.srok);
        w.Text(c_.datatype, std::string(1, rec.datatype));
        w.Date(c_.regdate, rec.regdate);
        w.Date(c_.enddate, rec.enddate);
        w.Number(c_.iz, rec.iz);
        w.Text(c_.ptype, TrimSpaces(rec.ptype));
        w.Number(c_.parcel, rec.parcel);
        if (rec.nomzav > 0)
            w.Number(c_.nomzav, rec.nomzav);
        else
            w.Blank(c_.nomzav);
        w.Date(c_.datzav, rec.datzav);
        w.Text(c_.dopdoc, rec.dopdoc ? "1" : "0");
    }
    if (!w.Finish().ok()) ReportWriteError(w.status(), Int64ToStrW(rec.nomke, 10) + W1251(" ЕГН ") + rec.egn);
}

std::unique_ptr<tsobscollection> totdbfile::GetParcelRights(std::string_view number, const std::bitset<256>& kinds,
                                                            int32_t apartment, std::string_view datatypes) {
    auto rights = std::make_unique<tsobscollection>();
    if (!CheckOpen() || c_.nomke < 0) return rights;
    const int64_t x = StrToInt64Trim(number);
    const bool parcel = IsParcelNumber(x);
    DbfTable& t = Table();
    Result<bool> found = t.Locate({c_.nomke}, {static_cast<double>(x)});
    if (!found.ok() || !found.value()) return rights;
    for (; !t.Eof() && rights->Count() < tcollection::MaxLimit; t.Next()) {
        tcadreader r(t);
        int64_t n = 0;
        int32_t vpr = 0;
        r.Int64(c_.nomke, n);
        if (n != x) break;
        r.Int(c_.vpr, vpr);
        if (vpr < 0 || vpr > 255 || !kinds.test(static_cast<size_t>(vpr))) continue;
        if (!parcel) {
            std::string nomap;
            r.Trimmed(c_.nomap, nomap);
            if (LeadingInt(nomap) != apartment) continue;
        }
        auto right = std::make_unique<tsobs>();
        right->Init("", ' ', x);
        ReadSobs(*right);
        if (datatypes.find(right->datatype) == std::string_view::npos) continue;
        rights->Insert(right.release());
    }
    return rights;
}

bool totdbfile::SameRight(const tsobs& rec, bool ignoreDocNumber) const {
    const DbfTable& t = Table();
    tcadreader r(t);
    std::string egn, nomap, nomdok;
    int32_t vpr = 0;
    char datatype = ' ';
    r.Text(c_.egn, egn);
    r.Trimmed(c_.nomap, nomap);
    r.Trimmed(c_.nomdok, nomdok);
    r.Int(c_.vpr, vpr);
    r.Char(c_.datatype, datatype);
    return egn == RTrimSpaces(rec.egn) && nomap == TrimSpaces(rec.nomap) &&
           (ignoreDocNumber || nomdok == TrimSpaces(rec.nomdok)) && vpr == rec.vpr && datatype == rec.datatype;
}

Status totdbfile::PutSobs(const tsobs& rec, bool ignoreDocNumber) {
    if (!CheckOpen()) return {};
    DbfTable& t = Table();
    if (SeekNumber(static_cast<double>(rec.nomke))) {
        for (; !t.Eof(); t.Next()) {
            tcadreader r(t);
            int64_t n = 0;
            r.Int64(c_.nomke, n);
            if (n != rec.nomke) break;
            if (SameRight(rec, ignoreDocNumber)) {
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
    BindFields();
    WriteSobs(rec);
    if (t.State() == DbfState::Insert) t.Cancel();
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
    if (Table().FieldCount() <= 12 || narrow) (void)Restructure();
}

// ---- issuers, localities, districts ---------------------------------------------------------

void tcodenamedbfile::BindFields() {
    fCode_ = TagNames().empty() ? -1 : Col(TagNames().front());
    fName_ = Col("IME");
}

std::string tcodenamedbfile::TrimName(std::string_view raw) const {
    return TrimSpaces(raw);
}

void tcodenamedbfile::PutName(int32_t code, std::string_view name) {
    if (!CheckOpen() || !CanModify()) return;
    if (!SeekNumber(code) && !AppendRow()) return;
    BindFields();
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(fCode_, code);
        w.Text(fName_, name);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

bool tcodenamedbfile::GetName(int32_t code, std::string& name) {
    name.clear();
    if (!CheckOpen() || !SeekNumber(code)) return false;
    BindFields();
    if (fName_ >= 0) name = TrimName(Table().Raw(fName_));
    return true;
}

bool tcodenamedbfile::FindByName(std::string_view name, int32_t& code) {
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
    if (Table().Active() && !HasColumn("IME")) (void)Restructure();
}

void tmedbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"mes", "ime"}, "me", folder);
}

bool tmedbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), MeFields());
    return true;
}

void tmedbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() <= 1) (void)Restructure();
}

std::string tmedbfile::TrimName(std::string_view raw) const {
    return TrimControls(raw);
}

void tnkdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"rajon", "ime"}, "nk", folder);
}

bool tnkdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), NkFields());
    return true;
}

} // namespace qm
