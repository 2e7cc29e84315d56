#include "db/cadastre/cadimot.h"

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

} // namespace

std::string SubCompartmentText(int64_t number) {
    static const std::string letters = W1251("абвгдежзиклмнопрстуфхцчшщюя");
    const int64_t c = number % 1000;
    if (c > 100) return IntText(c % 100);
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
    InitImot("", template_);
}

bool timotdbfile::FindImot(std::string_view key, timot& rec) {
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
    if (SeekNumber(static_cast<double>(KeyOfText(key)))) {
        BindFields();
        ReadImot(rec);
        return true;
    }
    InitImot(key, rec);
    const tlerec forest = rec.le;
    rec = template_;
    rec.le = forest;
    fromTemplate();
    return false;
}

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
    if (std::fabs(stored - area) < kAreaStep - kAreaSlack) return;
    tcadwriter w(Table());
    if (w.Edit()) w.Number(fPlost_, area);
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

// ---- parcels ("KE", "SK") -------------------------------------------------------------------

void tkedbfile::BindFields() {
    fKey_ = Col("NOMKE");
    fPlost_ = Col("PLOST");
    c_.fname = Col("FNAME");
    c_.handle = Col("HANDLE");
    c_.ntp = Col("NTP");
    c_.ntpnew = Col("NTPNEW");
    c_.vt = Col("VT");
    c_.vtnew = Col("VTNEW");
    c_.vs = Col("VS");
    c_.nomul = Col("NOMUL");
    c_.nom = Col("NOM");
    c_.typ = Col("TYP");
    c_.plan = Col("PLAN");
    c_.kat = Col("KAT");
    c_.kat2 = Col("KAT2");
    c_.kat3 = Col("KAT3");
    c_.wast = Col("WAST");
    c_.nimot = Col("NIMOT");
    c_.mes = Col("MES");
    c_.nwg = Col("NWG");
    c_.revir = Col("REVIR");
    c_.nomer14 = Col("nomer14");
    c_.date14 = Col("DATE14");
    c_.nomeroc = Col("nomeroc");
    c_.dateoc = Col("DATEoc");
    c_.ogr1 = Col("OGR1");
    c_.ogr2 = Col("OGR2");
    c_.ogr3 = Col("OGR3");
    c_.skicanomer = Col("SKICANOMER");
    c_.skicadata = Col("SKICADATA");
    c_.reg = Col("REG");
    c_.datatype = Col("DATATYPE");
    c_.regdate = Col("REGDATE");
    c_.enddate = Col("ENDDATE");
    c_.partida = Col("PARTIDA");
    c_.vavod = Col("VAVOD");
    c_.docarea = Col("DOCAREA");
    c_.a2 = Col("A2");
    c_.a3 = Col("A3");
    c_.kvnomer4 = Col("KVNOMER4");
    c_.kvdata4 = Col("KVDATA4");
    c_.suma4 = Col("SUMA4");
    c_.imtype = Col("IMTYPE");
    Engine().KeOldVsCodes = c_.vs >= 0 && Table().Field(c_.vs).width == 1;
}

bool tkedbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), KeFields());
    return true;
}

void tkedbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() <= 46) (void)Restructure();
}

void tkedbfile::ReadImot(timot& rec) {
    tcadreader r(Table());
    timotrec& k = rec.ke;
    r.Int64(fKey_, rec.nomke);
    r.Number(fPlost_, rec.plost);
    r.Text(c_.fname, rec.fname);
    r.Int(c_.handle, k.handle);
    r.TextInt(c_.ntp, k.ntp);
    r.TextInt(c_.ntpnew, k.ntpnew);
    r.TextInt(c_.vt, k.vt);
    r.TextInt(c_.vtnew, k.vtnew);
    r.TextInt(c_.vs, k.vs);
    r.Text(c_.nomul, k.nomul);
    r.Text(c_.nom, k.nom);
    r.Int(c_.typ, k.typ);
    r.Int(c_.plan, k.plan);
    r.Int(c_.kat, k.kat);
    r.Int(c_.kat2, k.kat2);
    r.Int(c_.kat3, k.kat3);
    r.Int(c_.wast, k.wast);
    r.Int(c_.nimot, k.nimot);
    r.Int(c_.mes, k.mes);
    r.TextInt(c_.nwg, k.nwg);
    r.Int(c_.revir, k.revir);
    r.Text(c_.nomer14, k.nomer14);
    r.Date(c_.date14, k.date14);
    r.Text(c_.nomeroc, k.nomeroc);
    r.Date(c_.dateoc, k.dateoc);
    r.Int(c_.ogr1, k.ogr1);
    r.Int(c_.ogr2, k.ogr2);
    r.Int(c_.ogr3, k.ogr3);
    r.Text(c_.skicanomer, k.skicanomer, 6);
    r.Date(c_.skicadata, k.skicadata, 10);
    r.Bool(c_.reg, k.reg);
    r.Char(c_.datatype, k.datatype);
    r.Date(c_.regdate, k.regdate);
    r.Date(c_.enddate, k.enddate);
    r.Text(c_.partida, k.partida);
    r.Bool(c_.vavod, k.vavod);
    r.Number(c_.docarea, k.docarea);
    r.Number(c_.a2, k.a2);
    r.Number(c_.a3, k.a3);
    r.Text(c_.kvnomer4, k.kvnomer4);
    r.Date(c_.kvdata4, k.kvdata4);
    r.Number(c_.suma4, k.suma4);
    // A damaged value: the table is tested and its unreadable values replaced.
    if (r.Failed()) TestAndRepair(nullptr);
}

void tkedbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    const timotrec& k = rec.ke;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(fKey_, static_cast<double>(rec.nomke));
        w.Number(fPlost_, rec.plost);
        w.Text(c_.fname, rec.fname);
        w.Text(c_.ntp, IntText(k.ntp));
        w.Text(c_.ntpnew, IntText(k.ntpnew));
        w.Text(c_.vt, IntText(k.vt));
        w.Text(c_.vtnew, IntText(k.vtnew));
        // Right-aligned in the column: " 5" in the two-character column, "5" in the old
        // one-character one (a padded text would be cut to a blank there).
        if (c_.vs >= 0) w.Text(c_.vs, PadLeftSpaces(IntText(k.vs), Table().Field(c_.vs).width));
        w.Text(c_.nomul, k.nomul);
        w.Text(c_.nom, k.nom);
        w.Number(c_.typ, k.typ);
        w.Number(c_.plan, k.plan);
        w.Number(c_.kat, k.kat);
        w.Number(c_.kat2, k.kat2);
        w.Number(c_.kat3, k.kat3);
        w.Number(c_.wast, k.wast);
        w.Number(c_.nimot, k.nimot);
        w.Number(c_.mes, k.mes);
        w.Text(c_.nwg, IntText(k.nwg));
        w.Number(c_.revir, k.revir);
        w.Text(c_.nomer14, k.nomer14);
        w.Date(c_.date14, k.date14);
        w.Text(c_.nomeroc, k.nomeroc);
        w.Date(c_.dateoc, k.dateoc);
        w.Number(c_.ogr1, k.ogr1);
        w.Number(c_.ogr2, k.ogr2);
        w.Number(c_.ogr3, k.ogr3);
        w.Text(c_.skicanomer, k.skicanomer);
        w.Date(c_.skicadata, k.skicadata);
        w.Bool(c_.reg, k.reg);
        w.Text(c_.datatype, std::string(1, k.datatype));
        w.Date(c_.regdate, k.regdate);
        w.Date(c_.enddate, k.enddate);
        w.Text(c_.partida, k.partida);
        w.Bool(c_.vavod, k.vavod);
        w.Number(c_.docarea, k.docarea);
        w.Number(c_.a2, k.a2);
        w.Number(c_.a3, k.a3);
        if (c_.imtype >= 0 && !w.Failed()) {
            int32_t imtype = 0;
            tcadreader r(Table());
            r.Int(c_.imtype, imtype);
            if (imtype == 0) w.Number(c_.imtype, ImtypeOf(rec.nomke));
        }
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

std::optional<tinsertsql> tkedbfile::MakeInsertSql(const timot& rec) {
    if (!CheckOpen() || !CanModify()) return std::nullopt;
    const timotrec& k = rec.ke;
    // Texts go between apostrophes through SqlQuote, so a street number holding one cannot
    // end its literal early.
    auto text = [](std::string_view value) { return "," + SqlQuote(value); };
    auto whole = [](int64_t value) { return "," + std::to_string(value); };
    auto fixed2 = [](double value) { return "," + DoubleToStrW(value, 1, 2); };
    tinsertsql sql;
    sql.columns = "(ekatte,nomke,ntp,ntpnew,vt,vtnew,vs,plost,nomul,nom,typ,kat,kat2,kat3,wast,mes,nwg,datatype,"
                  "regdate,enddate,docarea,imtype)";
    sql.values = " values (" + SqlQuote(Ekatte()) + whole(rec.nomke) + text(std::to_string(k.ntp)) +
                 text(std::to_string(k.ntpnew)) + text(std::to_string(k.vt)) + text(std::to_string(k.vtnew)) +
                 text(IntToStrW(k.vs, 2)) + fixed2(rec.plost) + text(k.nomul) + text(k.nom) + whole(k.typ) +
                 whole(k.kat) + whole(k.kat2) + whole(k.kat3) + whole(k.wast) + whole(k.mes) +
                 text(std::to_string(k.nwg)) + text(std::string(1, k.datatype)) + "," + SqlDateLiteral(k.regdate) +
                 "," + SqlDateLiteral(k.enddate) + fixed2(k.docarea) + whole(ImtypeOf(rec.nomke)) + ")";
    return sql;
}

void tkedbfile::InitImot(std::string_view key, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.nomke = StrToInt64Trim(key);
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
    fKey_ = Col("NOMKE");
    fPlost_ = Col("PLOST");
    c_.fname = Col("FNAME");
    c_.podnomer = Col("PODNOMER");
    c_.vt = Col("VT");
    c_.dv = Col("DV");
    c_.vg = Col("VG");
    c_.vp = Col("VP");
    c_.proizhod = Col("PROIZHOD");
    c_.pred = Col("PRED");
    c_.dl = Col("DL");
    c_.wasr = Col("WASR");
    c_.wiso = Col("WISO");
    c_.diam = Col("DIAM");
    c_.mes = Col("MES");
    c_.zapas = Col("ZAPAS");
    c_.vs = Col("VS");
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
    tlerec& l = rec.le;
    r.Int64(fKey_, rec.nomke);
    r.Number(fPlost_, rec.plost);
    r.Text(c_.fname, rec.fname);
    r.Text(c_.podnomer, l.podnomer, 4);
    r.TextInt(c_.vt, l.vt);
    r.Int(c_.dv, l.dv);
    r.TextInt(c_.vg, l.vg);
    r.Int(c_.vp, l.vp);
    r.TextInt(c_.proizhod, l.proizhod);
    r.Int(c_.pred, l.pred);
    r.Text(c_.dl, l.dl, 2);
    r.Int(c_.wasr, l.wasr);
    r.Int(c_.wiso, l.wiso);
    r.Int(c_.diam, l.diam);
    r.Int(c_.mes, l.mes);
    r.Number(c_.zapas, l.zapas);
    r.TextInt(c_.vs, l.vs);
}

void tledbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    const tlerec& l = rec.le;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(fKey_, static_cast<double>(rec.nomke));
        w.Number(fPlost_, rec.plost);
        w.Text(c_.fname, rec.fname);
        w.Text(c_.podnomer, l.podnomer);
        w.Text(c_.vt, IntText(l.vt));
        w.Number(c_.dv, l.dv);
        w.Number(c_.vg, l.vg);
        w.Number(c_.vp, l.vp);
        w.Number(c_.proizhod, l.proizhod);
        w.Number(c_.pred, l.pred);
        w.Text(c_.dl, l.dl);
        w.Number(c_.wasr, l.wasr);
        w.Number(c_.wiso, l.wiso);
        w.Number(c_.diam, l.diam);
        w.Number(c_.mes, l.mes);
        w.Number(c_.zapas, l.zapas);
        w.Number(c_.vs, l.vs);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

void tledbfile::InitImot(std::string_view key, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.nomke = StrToInt64Trim(key);
    tlerec l;
    l.podnomer = SubCompartmentText(rec.nomke);
    l.vt = 2;
    l.vg = 1;
    l.vp = 1;
    l.proizhod = 1;
    l.pred = 1;
    l.dl = " ";
    l.spare2 = 2;
    l.vs = 1;
    rec.le = l;
}

// ---- regulation parcels ("RG") ------------------------------------------------------------

void trgdbfile::BindFields() {
    fKey_ = Col("PARCEL");
    fPlost_ = Col("PLOST");
    c_.fname = Col("FNAME");
    c_.otr = Col("OTR");
    c_.vidz = Col("VIDZ");
    c_.harz = Col("HARZ");
    c_.plan = Col("PLAN");
    c_.vs = Col("VS");
}

bool trgdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), RgFields());
    return true;
}

void trgdbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() <= 7) (void)Restructure();
}

int64_t trgdbfile::KeyOfText(std::string_view text) {
    return LeadingInt(text) * 100;
}

void trgdbfile::ReadImot(timot& rec) {
    tcadreader r(Table());
    tregrec& g = rec.rg;
    int64_t parcel = rec.nomke * 100;
    r.Int64(fKey_, parcel);
    rec.nomke = parcel / 100;
    r.Number(fPlost_, rec.plost);
    r.Text(c_.fname, rec.fname);
    r.Int(c_.otr, g.otr);
    r.Int(c_.vidz, g.vidz);
    r.Int(c_.harz, g.harz);
    r.Int(c_.plan, g.plan);
    r.Int(c_.vs, g.vs);
    // The ownership kinds a plot of these kinds may not have.
    const bool publicPlot = g.otr == 2 || (g.otr >= 6 && g.otr <= 9);
    const bool privateKind =
        g.vs == 2 || g.vs == 4 || g.vs == 5 || g.vs == 6 || g.vs == 11 || g.vs == 89 || g.vs == 97 || g.vs == 99;
    if (g.vs == 0 || (publicPlot && privateKind)) {
        g.vs = publicPlot ? 3 : 5;
        if (CanModify()) WriteImot(rec);
    }
}

void trgdbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    const tregrec& g = rec.rg;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(fKey_, static_cast<double>(rec.nomke * 100));
        w.Number(fPlost_, rec.plost);
        w.Text(c_.fname, rec.fname);
        w.Number(c_.otr, g.otr);
        w.Number(c_.vidz, g.vidz);
        w.Number(c_.harz, g.harz);
        w.Number(c_.plan, g.plan);
        w.Number(c_.vs, g.vs);
    }
    if (!w.Finish().ok()) ReportWriteError(w.status());
}

void trgdbfile::InitImot(std::string_view key, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    rec.nomke = StrToInt64Trim(key);
    rec.rg = {1, 1, 1, 1, 0};
}

// ---- attached places ("PM") -----------------------------------------------------------------

void tpmdbfile::BindFields() {
    fKey_ = Col("PRNOMER");
    fPlost_ = Col("PLOST");
    c_.nomke = Col("NOMKE");
    c_.parcel = Col("PARCEL");
    c_.ured = Col("URED");
    c_.datdok = Col("DATDOK");
    c_.nomdok = Col("NOMDOK");
}

bool tpmdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), PmFields());
    return true;
}

void tpmdbfile::ReadImot(timot& rec) {
    tcadreader r(Table());
    tpmrec& p = rec.pm;
    r.Int64(fKey_, rec.nomke);
    r.Number(fPlost_, rec.plost);
    int64_t nomke = p.nomke * 100;
    r.Int64(c_.nomke, nomke);
    p.nomke = nomke / 100;
    int32_t parcel = p.parcel * 100;
    r.Int(c_.parcel, parcel);
    p.parcel = parcel / 100;
    r.Bool(c_.ured, p.ured);
    r.Date(c_.datdok, p.datdok, 10);
    r.Text(c_.nomdok, p.nomdok, 13);
}

void tpmdbfile::WriteImot(const timot& rec) {
    if (!CanModify()) return;
    const tpmrec& p = rec.pm;
    tcadwriter w(Table());
    if (w.Edit()) {
        w.Number(fKey_, static_cast<double>(rec.nomke));
        w.Number(fPlost_, rec.plost);
        w.Number(c_.nomke, static_cast<double>(p.nomke * 100));
        w.Number(c_.parcel, static_cast<double>(int64_t{p.parcel} * 100));
        w.Bool(c_.ured, p.ured);
        w.Date(c_.datdok, p.datdok);
        w.Text(c_.nomdok, p.nomdok);
    }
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
    const bool current = Table().FieldCount() > 28 && DbfSameName(Table().Field(22).name, "LENGTH");
    if (!current) (void)Restructure();
}

void tpkdbfile::InitImot(std::string_view, timot& rec) {
    rec.state = 1;
    rec.plost = 0;
    rec.fname.clear();
    tpkad p;
    p.layer = 1;
    p.nomer = " ";
    p.god = 1900;
    p.owner = "  ";
    p.operator_ = "  ";
    rec.pk = p;
    rec.shaht = tshahti{};
}

} // namespace qm
