#include "db/cadastre/cadbuild.h"

#include "db/cadastre/cadfields.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/numtext.h"
#include "core/textutil.h"

namespace qm {

namespace {

// Runs over every row in natural order, the active tag put back afterwards, with a
// progress caption "<title> <file> <count> записа.".
template <class Step> void ForEveryRow(tcaddbfile& table, tfeedback* progress, const char* title, Step step) {
    DbfTable& t = table.Table();
    if (progress) {
        const int32_t maximum = table.RecordCount();
        progress->Reset(maximum);
        progress->SetCaption(W1251(title) + " " + Utf8ToWin1251(table.BareName()) + " " + std::to_string(maximum) +
                             W1251(" записа."));
    }
    const std::string active = t.IndexName();
    (void)t.SetIndex("");
    for (t.First(); !t.Eof(); t.Next()) {
        if (progress) progress->StepBy(1);
        step(t);
    }
    (void)t.SetIndex(active);
}

} // namespace

// ---- buildings ("sg") -------------------------------------------------------------------------

void tsgdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"nomke"}, "sg", folder);
}

bool tsgdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), SgFields());
    return true;
}

void tsgdbfile::CheckStructure() {
    if (Table().Active() && !HasColumn("VHOD")) (void)Restructure();
}

bool tsgdbfile::FindSgrada(std::string_view number, tsgrada& rec) {
    rec = tsgrada{};
    rec.nomke = StrToInt64Trim(number);
    rec.const_ = 3;
    rec.funcp = 100;
    rec.funcpnew = 100;
    rec.etaj = 1;
    rec.god = 1900;
    if (!CheckOpen()) return false;
    if (!SeekNumber(static_cast<double>(rec.nomke))) {
        PutSgrada(number, rec);
        return false;
    }
    tcadreader r(Table());
    r.Int64(Col("NOMKE"), rec.nomke);
    r.Int(Col("CONST"), rec.const_);
    r.Int(Col("FUNCP"), rec.funcp);
    r.Int(Col("FUNCPNEW"), rec.funcpnew);
    r.TextInt(Col("ETAJ"), rec.etaj);
    r.TextInt(Col("ET2"), rec.et2);
    r.Text(Col("OLDNOM"), rec.oldnom);
    r.Text(Col("BLOK"), rec.blok);
    r.Int(Col("BRPOM"), rec.brpom);
    r.Int(Col("LEGAL"), rec.legal);
    r.Text(Col("LEGALDATA"), rec.legaldata);
    r.TextInt(Col("GOD"), rec.god);
    r.Int(Col("OBJECTID"), rec.objectid);
    r.Single(Col("RPLOST"), rec.rplost);
    return true;
}

void tsgdbfile::PutSgrada(std::string_view number, const tsgrada& rec) {
    if (!CheckOpen() || !CanModify()) return;
    const int64_t n = StrToInt64Trim(number);
    if (!SeekNumber(static_cast<double>(n)) && !AppendRow()) return;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(Col("NOMKE"), static_cast<double>(n));
        w.Number(Col("CONST"), rec.const_);
        w.Number(Col("FUNCP"), rec.funcp);
        w.Text(Col("ETAJ"), std::to_string(rec.etaj));
        w.Text(Col("GOD"), std::to_string(rec.god));
        w.Text(Col("ET2"), std::to_string(rec.et2));
        w.Number(Col("FUNCPNEW"), rec.funcpnew);
        w.Text(Col("OLDNOM"), rec.oldnom);
        w.Text(Col("BLOK"), rec.blok);
        w.Number(Col("BRPOM"), rec.brpom);
        w.Number(Col("LEGAL"), rec.legal);
        w.Text(Col("LEGALDATA"), rec.legaldata);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

void tsgdbfile::FixLegal(tfeedback* progress) {
    if (!CheckOpen() || !CanModify()) return;
    const int legal = Col("LEGAL");
    if (legal < 0) return;
    ForEveryRow(*this, progress, "Тест", [&](DbfTable& t) {
        int32_t value = 0;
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
    c_.nomke = Col("NOMKE");
    c_.oldplan = Col("OLDPLAN");
    c_.parcel = Col("PARCEL");
    c_.kw = Col("KW");
    c_.godcad = Col("GODCAD");
    c_.godreg = Col("GODREG");
    c_.oldnomke = Col("OLDNOMKE");
}

bool timdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), ImFields());
    return true;
}

void timdbfile::CheckStructure() {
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
        PutDop(number, rec);
        return;
    }
    BindFields();
    tcadreader r(Table());
    r.Text(c_.oldnomke, rec.oldnomke);
    r.Text(c_.parcel, rec.parcel);
    r.Text(c_.kw, rec.kw);
    r.Int(c_.oldplan, rec.oldplan);
    r.Int(c_.godcad, rec.godcad);
    r.Int(c_.godreg, rec.godreg);
}

void timdbfile::PutDop(std::string_view number, const timotdop& rec) {
    if (!CheckOpen() || !CanModify()) return;
    const int64_t n = StrToInt64Trim(number);
    if (!SeekNumber(static_cast<double>(n))) {
        if (!AppendRow()) return;
        BindFields();
        tcadwriter w(Table());
        w.Number(c_.nomke, static_cast<double>(n));
        if (!w.Finish().ok()) {
            ReportWriteError(w.status());
            return;
        }
    }
    BindFields();
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Text(c_.oldnomke, rec.oldnomke);
        w.Text(c_.parcel, rec.parcel);
        w.Text(c_.kw, rec.kw);
        w.Number(c_.oldplan, rec.oldplan);
        w.Number(c_.godreg, rec.godreg);
        w.Number(c_.godcad, rec.godcad);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

// ---- parcel history ("HI") --------------------------------------------------------------------

void thidbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"imot1", "imot2"}, "HI", folder);
    SetImtypes(nullptr);
}

void thidbfile::BindFields() {
    c_.imot1 = Col("IMOT1");
    c_.imot2 = Col("IMOT2");
    c_.nomap1 = Col("NOMAP1");
    c_.nomap2 = Col("NOMAP2");
    c_.typ = Col("TYP");
    c_.regdate = Col("REGDATE");
    c_.imtype = Col("IMTYPE");
}

bool thidbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), HiFields());
    return true;
}

void thidbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() <= 6) (void)Restructure();
}

void thidbfile::SetImtypes(tfeedback* progress) {
    if (!CheckOpen() || !CanModify()) return;
    BindFields();
    if (c_.imtype < 0) return;
    ForEveryRow(*this, progress, "IMTYPES", [&](DbfTable& t) {
        tcadreader r(t);
        int64_t n = 0;
        int32_t stored = 0;
        std::string nomap1;
        r.Int64(c_.imot1, n);
        r.Trimmed(c_.nomap1, nomap1);
        r.Int(c_.imtype, stored);
        int32_t kind = ImtypeOf(n);
        if (kind == 3 && !nomap1.empty()) kind = 4;
        if (kind == stored && !t.IsNull(c_.imtype)) return;
        tcadwriter w(t);
        if (w.Edit()) w.Number(c_.imtype, kind);
        (void)w.Finish(); // a row that cannot take it keeps its old kind
    });
}

Status thidbfile::AddHistory(const thistrec& link) {
    if (!CheckOpen()) return {};
    DbfTable& t = Table();
    bool existing = false;
    if (SeekNumber(static_cast<double>(link.imot1))) {
        BindFields();
        // Every link of imot1 is visited: links of other kinds may lie between them.
        for (; !t.Eof(); t.Next()) {
            tcadreader r(t);
            int64_t imot1 = 0, imot2 = 0;
            int32_t typ = 0;
            r.Int64(c_.imot1, imot1);
            if (imot1 != link.imot1) break;
            r.Int(c_.typ, typ);
            r.Int64(c_.imot2, imot2);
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
    auto apartment = [](int32_t n) { return n > 0 ? PadLeftSpaces(std::to_string(n), 3) : std::string("   "); };
    tcadwriter w(t);
    if (w.Edit()) {
        w.Number(c_.imot2, static_cast<double>(link.imot2));
        w.Number(c_.imot1, static_cast<double>(link.imot1));
        w.Text(c_.nomap2, apartment(link.nomap2));
        w.Text(c_.nomap1, apartment(link.nomap1));
        w.Number(c_.typ, link.typ);
        w.Date(c_.regdate, link.regdate);
    }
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
    if (Table().Active() && Table().FieldCount() <= 7) (void)Restructure();
}

// ---- plans and orders ("np") ------------------------------------------------------------------

void tnpdbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"plan", "name"}, "np", folder);
}

bool tnpdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), NpFields());
    return true;
}

void tnpdbfile::CheckStructure() {
    if (Table().Active() && !HasColumn("IZD")) (void)Restructure();
}

std::span<const tcadcaption> tnpdbfile::Captions() {
    static const tcadcaption k[] = {{"PLAN", "Код"},          {"NAME", "Име на плана"}, {"ZAPN", "Заповед щ"},
                                    {"ZAPD", "Заповед дата"}, {"IZD", "IZD"},           {"NA", "Издател"}};
    return k;
}

void tnpdbfile::PutPlan(int32_t code, const tplan& rec) {
    if (!CheckOpen() || !CanModify()) return;
    if (!SeekNumber(code) && !AppendRow()) return;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(Col("PLAN"), code);
        w.Text(Col("NAME"), rec.name);
        w.Text(Col("ZAPN"), rec.zapn);
        w.Date(Col("ZAPD"), rec.zapd);
        w.Text(Col("NA"), rec.na);
        w.Number(Col("IZD"), rec.izd);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

bool tnpdbfile::GetZapn(int32_t code, std::string& zapn) {
    zapn.clear();
    if (!CheckOpen() || !SeekNumber(code)) return false;
    tcadreader r(Table());
    r.Text(Col("ZAPN"), zapn);
    return true;
}

// ---- streets ("nu") ---------------------------------------------------------------------------

void tnudbfile::Init(const std::string& ekatte, const std::string& folder) {
    tcaddbfile::Init(ekatte, {"nomul", "ime"}, "nu", folder);
}

bool tnudbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), NuFields());
    return true;
}

void tnudbfile::CheckStructure() {
    if (!Table().Active()) return;
    const int grao = Col("GRAO");
    const bool current = ColumnWidth("IME") == 45 && grao >= 0 && Table().Field(grao).kind == DbfKind::Character;
    if (!current) (void)Restructure();
}

std::span<const tcadcaption> tnudbfile::Captions() {
    static const tcadcaption k[] = {
        {"NOMUL", "Номер"}, {"VID", "Вид"}, {"IME", "Име"}, {"GRAO", "код ГРАО"}, {"EKNM", "ЕКАТТЕ"}};
    return k;
}

void tnudbfile::ReadUlica(tulica& rec) {
    tcadreader r(Table());
    r.Text(Col("IME"), rec.ime);
    r.Text(Col("VID"), rec.vid);
    r.Text(Col("EKNM"), rec.eknm, 5);
    r.Text(Col("GRAO"), rec.grao, 5);
    if (TrimSpaces(rec.eknm).empty()) rec.eknm = Ekatte().substr(0, 5);
}

bool tnudbfile::GetUlica(tulica& rec) {
    rec.ime.clear();
    rec.vid.clear();
    rec.eknm = Ekatte().substr(0, 5);
    if (!CheckOpen() || !SeekText(rec.nomul)) return false;
    ReadUlica(rec);
    return true;
}

bool tnudbfile::FindByName(std::string_view name, tulica& rec) {
    if (!CheckOpen() || !SeekOnTag(1, std::string(name))) return false;
    tcadreader r(Table());
    r.Text(Col("NOMUL"), rec.nomul);
    ReadUlica(rec);
    return true;
}

bool tnudbfile::GetUlName(std::string_view code, std::string& name) {
    name.clear();
    if (!CheckOpen() || !SeekText(code)) return false;
    tcadreader r(Table());
    r.Trimmed(Col("IME"), name);
    return true;
}

void tnudbfile::PutUlica(const tulica& rec) {
    if (!CheckOpen() || !CanModify()) return;
    if (!SeekText(rec.nomul) && !AppendRow()) return;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Text(Col("NOMUL"), rec.nomul);
        w.Text(Col("IME"), rec.ime);
        w.Text(Col("VID"), rec.vid);
        w.Text(Col("EKNM"), rec.eknm);
        w.Text(Col("GRAO"), rec.grao);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

} // namespace qm
