/*
 * Holds the program's code lists, the project register and a few queries as one set of named
 * datasets. The constructor builds them all, closed, from one definition table, binds references
 * to those used by name in the code, and adds lookups, calculated fields, display texts and
 * filters. FormCreate then points each at the program folder and opens it, reporting failures one
 * by one. Other code reaches a component by its name or by a data source name, both compared
 * without regard to ASCII case. Components refer to one another, so they are closed together
 * before they are destroyed.
 */
#include "db/codes/dmnom.h"

#include "db/codes/lookups.h"

#include "geo/coordsys.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <stdexcept>

namespace qm {

// Null until it is assigned; nothing in T_dmNom itself reads it.
std::unique_ptr<T_dmNom> _dmNom;

namespace {

// One component: a table on a file with its active tag (empty: record order), or a query;
// and how messages name it to the user (a list whose use the user knows by no name is "the
// nomenclature", its file's name following).
struct tcomponentdef {
    // The key for Component(), Named() and DataSource(). Names must differ by more than case,
    // since a search stops at the first match.
    const char* name;
    const char* file; // tables
    // For a table this is "" and not null when there is no tag, because BuildComponents reads its
    // first character.
    const char* index;
    // Being non-null is what makes the component a query; file and index are then not read.
    const char* sql;     // queries
    const char* caption; // UTF-8
};

// The order of the rows is the order of opening, closing and searching, so where two rows could
// answer to one data source name, the earlier wins. Some files appear twice, such as NZEML.DBF as
// tNZEML and Table4, or NN2K.DBF as tNN2kH and tNN2kB: each row becomes a dataset of its own, with
// its own fields and filter. A row that the constructor asks for by name cannot be removed or
// renamed here alone, or the construction throws.
const tcomponentdef kComponents[] = {
    {"tNBOG", "NBOG.DBF", "BOG", nullptr, "номенклатурата богатство"},
    {"tNCELZA", "NCELZA.dbf", "CEL", nullptr, "номенклатурата цел на производството"},
    {"tNDENS", "NDENS.dbf", "DENSITY", nullptr, "номенклатурата плътност"},
    {"tNDEPTH", "NDEPTH.dbf", "DEPTH", nullptr, "номенклатурата дълбочина"},
    {"tNDV", "NDV.dbf", "DV", nullptr, "номенклатурата дървесни видове"},
    {"tNEROZIA", "NEROZIA.DBF", "EROZIA", nullptr, "номенклатурата ерозия"},
    {"tNETAJDV", "NETAJDV.DBF", "ETAJ", nullptr, "номенклатурата етаж"},
    {"tNGS", "NGS.DBF", "GS", nullptr, "номенклатурата горски стопанства"},
    {"tNIZL", "NIZL.dbf", "IZL", nullptr, "номенклатурата изложение"},
    {"tNKAMEN", "NKAMEN.dbf", "KAMEN", nullptr, "номенклатурата каменливост"},
    {"tNKLAS", "NKLAS.DBF", "KLAS", nullptr, "номенклатурата стопански класове"},
    {"tNMEHSAST", "NMEHSAST.DBF", "SASTAV", nullptr, "номенклатурата механичен състав"},
    {"tNMESTO", "NMESTO.dbf", "MESTORASTE", nullptr, "номенклатурата месторастене"},
    {"tNOBLAST", "NOBLAST.DBF", "OBLAST", nullptr, "номенклатурата област"},
    {"tNOBS", "NOBS.DBF", "OBS", nullptr, "номенклатурата общини"},
    {"tNOSS", "NOSS.dbf", "OSS", nullptr, "номенклатурата основна скала"},
    {"tNPASHA", "NPASHA.dbf", "PASHA", nullptr, "номенклатурата паша"},
    {"tNPO", "NPO.DBF", "PO", nullptr, "номенклатурата пожарна опасност"},
    {"tNPOCHVA", "NPOCHVA.dbf", "POCHVA", nullptr, "номенклатурата почва"},
    {"tNPODPO", "NPODPO.dbf", "PODPOAS", nullptr, "номенклатурата подпояс"},
    {"tNPODPOAS", "NPODPOAS.dbf", "PODPOAS", nullptr, "номенклатурата подпояс"},
    {"tNPOP", "NPOP.dbf", "OP", nullptr, "номенклатурата пожарна опасност"},
    {"tNPOVREDI", "NPOVREDI.dbf", "CKOD", nullptr, "номенклатурата повреди"},
    {"tNPPOD", "NPPOD.dbf", "PODG", nullptr, "номенклатурата почвоподготовка"},
    {"tNPRED", "NPRED.dbf", "PRED", nullptr, "номенклатурата предназначения"},
    {"tNPROIZ", "NPROIZ.DBF", "PROIZ", nullptr, "номенклатурата произход"},
    {"tNRDG", "NRDG.DBF", "RDG", nullptr, "номенклатурата регионални дирекции по горите"},
    {"tNRELEF", "NRELEF.DBF", "RELEF", nullptr, "номенклатурата релеф"},
    {"tNSECH", "NSECH.DBF", "SECH", nullptr, "номенклатурата вид сеч"},
    {"tNSAST", "NSAST.DBF", "SAST", nullptr, "номенклатурата състояние"},
    {"tNSMES", "NSMES.DBF", "SMES", nullptr, "номенклатурата смесване"},
    {"tNSTCEL", "NSTCEL.DBF", "STCEL", nullptr, "номенклатурата"},
    {"tNSTROEJ", "NSTROEJ.DBF", "STROEJ", nullptr, "номенклатурата строеж"},
    {"tNTL", "NTL.DBF", "TL", nullptr, "номенклатурата"},
    {"tNVG", "NVG.DBF", "VG", nullptr, "номенклатурата вид гори"},
    {"tNVIDERO", "NVIDERO.DBF", "EROZIA", nullptr, "номенклатурата вид ерозия"},
    {"tNVL", "NVL.DBF", "VLAGA", nullptr, "номенклатурата влажност"},
    {"tNVO", "NVO.DBF", "VO", nullptr, "номенклатурата"},
    {"tNVP", "NVP.DBF", "VP", nullptr, "номенклатурата вид подотдел"},
    {"tNVS", "NVS.DBF", "VS", nullptr, "номенклатурата вид собственост"},
    {"tNVT", "NVT.DBF", "VT", nullptr, "номенклатурата вид територия"},
    {"tNZAPAS", "NZAPAS.DBF", "ZAPAS", nullptr, "номенклатурата запас"},
    {"tNZEML", "NZEML.DBF", "EKNM", nullptr, "номенклатурата землища"},
    {"Table1", "NOBL.DBF", "OBL", nullptr, "номенклатурата области"},
    {"tnnatob", "nmestoob.DBF", "MESTOOB", nullptr, "номенклатурата местообитание"},
    {"tProjects", "projects.dbf", "", nullptr, "регистъра на проектите"},
    {"tCadLoc", "cadloc.dbf", "PROJID", nullptr, "таблицата на кадастрите към проектите"},
    {"Table2", "NOBS.DBF", "OBS", nullptr, "номенклатурата общини"},
    {"tNntp", "NNTP.DBF", "NTP", nullptr, "номенклатурата начин на трайно ползване"},
    {"tNntpnew", "NNTPNEW.DBF", "NTP", nullptr, "номенклатурата нов начин на трайно ползване"},
    {"tNvtnew", "Nvtnew.DBF", "VT", nullptr, "номенклатурата трайно предназначение"},
    {"tNza", "NZA.DBF", "N1", nullptr, "номенклатурата употреба на документ"},
    {"Table4", "NZEML.DBF", "EKNM", nullptr, "номенклатурата землища"},
    {"tNobl", "NOBL.DBF", "OBL", nullptr, "номенклатурата области"},
    {"tNvids", "NVIDS.DBF", "VIDS", nullptr, "номенклатурата вид собственост"},
    {"tNzakon", "NZAKON.DBF", "NWG", nullptr, "номенклатурата"},
    {"tNntpnn", "NNTPNN.DBF", "TYP", nullptr, "номенклатурата"},
    {"Table5", "NVS.DBF", "VS", nullptr, "номенклатурата вид собственост"},
    {"tNvidz", "NVIDZ.DBF", "VIDZ", nullptr, "номенклатурата"},
    {"tNvidn", "NVIDN.DBF", "", nullptr, "номенклатурата"},
    {"tNstr", "NSTR.DBF", "KODSTR", nullptr, "номенклатурата страни"},
    {"tNtable1", "NTABLE1.DBF", "", nullptr, "номенклатурата"},
    {"tNconst", "NCONST.DBF", "CONST", nullptr, "номенклатурата конструкции"},
    {"tNdok", "NDOK.DBF", "VIDDOK", nullptr, "номенклатурата документи"},
    {"tNtyp", "NTYP.DBF", "NAME", nullptr, "номенклатурата"},
    {"tNfunc", "NFUNC.DBF", "FUNCP", nullptr, "номенклатурата функционално предназначение"},
    {"tNvpr", "NVPR.DBF", "VPR", nullptr, "номенклатурата вид право"},
    {"tNotr", "NOTR.DBF", "OTR", nullptr, "номенклатурата"},
    {"tNfpNew", "Nfpnew.DBF", "FUNCP", nullptr, "номенклатурата предназначение на сгради"},
    {"qNVT", nullptr, nullptr, "select * from NVT", "номенклатурата вид територия"},
    {"qNNtp", nullptr, nullptr, "select * from nntp order by NTP", "номенклатурата начин на трайно ползване"},
    {"tNres", "NRESE.DBF", "RESE", nullptr, "номенклатурата"},
    {"tNopp", "NOPP.DBF", "NOMER", nullptr, "номенклатурата ограничения"},
    {"qNFUNC", nullptr, nullptr, "select * from 'nfunc.dbf' order by funcp",
     "номенклатурата функционално предназначение"},
    {"qFuncpnew", nullptr, nullptr, "select * from 'nfpnew.dbf' \nwhere funcp>499 and funcp<701\norder by funcp",
     "номенклатурата предназначение на сгради"},
    {"tNreg", "Nreg.DBF", "REG", nullptr, "номенклатурата"},
    {"tNprid", "nprid.dbf", "COD", nullptr, "номенклатурата"},
    {"tNzem", "NZEM.DBF", "NOMER", nullptr, "номенклатурата"},
    {"tNN2kH", "NN2K.DBF", "COD", nullptr, "номенклатурата зони за местообитание по Натура 2000"},
    {"tNN2kB", "NN2K.DBF", "COD", nullptr, "номенклатурата зони за птици по Натура 2000"},
};

// Creates the datasets without opening them; the folder is not set until FormCreate. The captions
// are converted here, as the definitions hold them in UTF-8.
std::vector<std::unique_ptr<tdataset>> BuildComponents() {
    std::vector<std::unique_ptr<tdataset>> list;
    for (const tcomponentdef& def : kComponents) {
        if (def.sql) {
            auto query = std::make_unique<tquery>(def.name);
            query->SetSQL(def.sql);
            query->SetCaption(W1251(def.caption));
            list.push_back(std::move(query));
            continue;
        }
        auto table = std::make_unique<ttable>(def.name);
        table->SetTableName(def.file);
        // Rows with an empty tag, such as projects.dbf, are left in record order.
        if (*def.index) (void)table->SetIndexName(def.index);
        table->SetCaption(W1251(def.caption));
        list.push_back(std::move(table));
    }
    return list;
}

// The pointers do not own anything. They stay good when the owning vector is moved or grows,
// because each dataset is a separate heap object.
std::vector<tdataset*> PointersOf(const std::vector<std::unique_ptr<tdataset>>& owned) {
    std::vector<tdataset*> list;
    for (const auto& component : owned)
        list.push_back(component.get());
    return list;
}

// Folds only A to Z, independent of the locale; other bytes must match exactly. "tnnatob" and
// "tNNATOB" are equal.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A column the handlers read; a list without it (an older file) reads as empty.
std::string TextOfColumn(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f ? f->AsString() : std::string();
}

// A missing column and a false value give the same answer, so a filter built on this rejects every
// row of a table without the column.
bool TruthOfColumn(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f && f->AsBoolean();
}

// The settlement kind and its name: "гр." + " " + "Велинград".
void SettlementName(tdataset& ds) {
    // Runs as the calculated-field handler of both tNZEML and Table4, whose zemime fields differ
    // in width (35 and 25). A missing SELO or IME column counts as empty text, and the blank
    // between the two stays.
    tfield* name = ds.FindField("zemime");
    if (name) (void)name->SetValue(TextOfColumn(ds, "SELO") + " " + TextOfColumn(ds, "IME"));
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// owned_ must be declared first, then order_, then the references, because Named() searches
// order_. SetUpFields runs in the body, when all the references are bound.
T_dmNom::T_dmNom()
    : owned_(BuildComponents()), order_(PointersOf(owned_)), tNGS(Named("tNGS")), tNRDG(Named("tNRDG")),
      tNZEML(Named("tNZEML")), tNDV(Named("tNDV")), tNETAJDV(Named("tNETAJDV")), tNPROIZ(Named("tNPROIZ")),
      tNPOVREDI(Named("tNPOVREDI")), tNVT(Named("tNVT")), tNVS(Named("tNVS")), tNVG(Named("tNVG")), tNVP(Named("tNVP")),
      tNKLAS(Named("tNKLAS")), tNPOP(Named("tNPOP")), tProjects(Named("tProjects")), tCadLoc(Named("tCadLoc")),
      tNN2kH(Named("tNN2kH")), tNN2kB(Named("tNN2kB")), qNVT(NamedQuery("qNVT")) {
    SetUpFields();
}

T_dmNom::~T_dmNom() {
    // Details and lookups refer to other components: close them all before any goes.
    CloseAll();
    // Cuts the link from detail to master, so that it no longer matters in which order the owned
    // datasets are destroyed.
    tCadLoc.SetMaster(nullptr, {});
}

// Returns a pointer that T_dmNom still owns, or null for an unknown name. The search is linear
// over the definition order.
tdataset* T_dmNom::Component(std::string_view name) const {
    for (tdataset* ds : order_)
        if (SameAscii(ds->Name(), name)) return ds;
    return nullptr;
}

// Null both for an unknown name and for the name of a query, since the cast fails for anything but
// a table; a null from Component() passes through the cast as null.
ttable* T_dmNom::Table(std::string_view name) const {
    return dynamic_cast<ttable*>(Component(name));
}

// For names fixed in the code: a misspelt one throws at once, in the constructor, instead of
// leaving a null to be followed later. Use Table() where the name may be absent.
ttable& T_dmNom::Named(std::string_view name) const {
    ttable* table = Table(name);
    if (!table) throw std::logic_error("T_dmNom: no table " + std::string(name));
    return *table;
}

// The counterpart of Named() for queries: the name of a table throws here just as an unknown one
// does.
tquery& T_dmNom::NamedQuery(std::string_view name) const {
    auto* query = dynamic_cast<tquery*>(Component(name));
    if (!query) throw std::logic_error("T_dmNom: no query " + std::string(name));
    return *query;
}

// Finds the dataset behind a data source name by dropping the "ds" and comparing the rest with
// each component name, with or without its first letter. "dsNGS" gives tNGS and "dsTable2" gives
// Table2. "dsNVT" fits both tNVT and qNVT and gives tNVT, which is defined earlier; "dsqNVT"
// reaches the query. A name without the prefix, or with nothing after it, gives null.
tdataset* T_dmNom::DataSource(std::string_view dsName) const {
    if (dsName.size() < 3 || !SameAscii(dsName.substr(0, 2), "ds")) return nullptr;
    const std::string_view rest = dsName.substr(2);
    for (tdataset* ds : order_) {
        const std::string_view name = ds->Name();
        // Dropping the first character needs a component name that is not empty; substr would
        // throw on one. The names in kComponents all satisfy this.
        if (SameAscii(name.substr(1), rest) || SameAscii(name, rest)) return ds;
    }
    return nullptr;
}

// Called once, from the constructor, while all the datasets are still closed. A second call would
// add the same fields again.
void T_dmNom::SetUpFields() {
    // Further tags the forms switch to: damages by number and by letter, the register by id,
    // enterprise and year.
    tNPOVREDI.IndexDefs = {"POVREDI", "CKOD"};
    // These are the tags on offer, not the active one: the register starts in record order, as its
    // definition has an empty tag.
    tProjects.IndexDefs = {"PROJID", "GS", "GOD"};

    // Names of the enterprise's directorate, of an enterprise in the register, of a
    // territory of a project and of a municipality.
    tNGS.AddLookupField("rdgname", ftString, 30, "RDG", &tNRDG, "RDG", "IME");
    // The enterprise number in GS of a register row is sought in the GS column of tNGS, and the
    // IME found there is shown. The three lookups next to this one work in the same way with their
    // own keys.
    tProjects.AddLookupField("gsname", ftString, 30, "GS", &tNGS, "GS", "IME");
    tCadLoc.AddLookupField("zemlime", ftString, 50, "EKNM", &tNZEML, "EKNM", "IME");
    // A second dataset on NZEML.DBF, apart from tNZEML. Its municipality names come from Table2,
    // itself a second dataset on NOBS.DBF, so neither shares a current row with tNZEML or tNOBS.
    ttable& table4 = Named("Table4");
    table4.AddLookupField("obsname", ftString, 30, "OBS", &Named("Table2"), "OBS", "IME");

    // The settlement kind and name of a land territory.
    tNZEML.AddCalculatedField("zemime", ftString, 35);
    tNZEML.OnCalcFields = SettlementName;
    table4.AddCalculatedField("zemime", ftString, 25);
    table4.OnCalcFields = SettlementName;
    Named("tNopp").AddCalculatedField("ogrfull", ftString, 254);

    // The register: its territories follow it; status and coordinate system as words.
    tCadLoc.SetMaster(&tProjects, "PROJID");
    // The handler keeps a pointer to this object. That holds because the field belongs to
    // tProjects, which this object owns, so the handler cannot outlive it. The text is cleared
    // first, so a null status, an empty register or a code outside 0 to 2 shows as blank.
    tProjects.AddDataField("STATUS").OnGetText = [this](const tfield& f, std::string& text, bool) {
        text.clear();
        if (f.IsNull() || tProjects.IsEmpty()) return;
        switch (f.AsInteger()) {
        case 0:
            text = W1251("тестван");
            break;
        case 1:
            text = W1251("приет");
            break;
        case 2:
            text = W1251("работен");
            break;
        default:
            break;
        }
    };
    tProjects.AddDataField("CS").OnGetText = [](const tfield& f, std::string& text, bool) {
        // A null counts as system 0, unlike the other display handlers here, which show a null as
        // blank. The number is tested with ValidCoordSys before CoordSystem is asked for it, so an
        // unknown one gives empty text.
        const int cs = f.IsNull() ? 0 : f.AsInteger();
        text = ValidCoordSys(cs) ? CoordSystem(cs).longName : std::string();
    };
    tNGS.AddDataField("VID").OnGetText = [](const tfield& f, std::string& text, bool) {
        text = f.IsNull() ? std::string() : EnterpriseKindName(f.AsInteger());
    };
    // Shows the species code as a bare whole number and keeps a null apart from 0: a null is
    // blank, a zero is "0".
    tNDV.AddDataField("DV").OnGetText = [](const tfield& f, std::string& text, bool) {
        text = f.IsNull() ? std::string() : std::to_string(f.AsInteger());
    };

    // The Natura 2000 zones: habitat zones and bird zones of one table.
    tNN2kH.SetOnFilterRecord([](tdataset& ds) { return TruthOfColumn(ds, "HAB"); });
    tNN2kH.SetFiltered(true);
    tNN2kB.SetOnFilterRecord([](tdataset& ds) { return TruthOfColumn(ds, "BIRD"); });
    tNN2kB.SetFiltered(true);
}

// Opens everything from the given folder, in definition order, which puts the register before its
// detail tCadLoc. A component that fails is reported and the loop goes on, so one missing list
// does not keep the others from opening; afterwards a caller cannot assume that a given component
// is open.
void T_dmNom::FormCreate(const std::string& programFolder) {
    for (tdataset* ds : order_) {
        // Closed before its folder changes, so that a repeated call opens the component anew from
        // the new folder.
        ds->Close();
        if (auto* table = dynamic_cast<ttable*>(ds)) {
            table->SetDatabaseName(programFolder);
            // Passed one table at a time, so each failure gets its own message; an empty text
            // means that the table opened.
            const std::string failed = OpenClosedTables({table});
            if (!failed.empty()) ShowPlainMessage(failed);
        } else if (auto* query = dynamic_cast<tquery*>(ds)) {
            query->SetDatabaseName(programFolder);
            // Queries report through a Status, not through a text as the tables do, so the message
            // is put together here from the query's title and the status text.
            const Status st = query->Open();
            if (!st.ok()) ShowPlainMessage(query->ErrorTitle() + "....... " + st.message());
        }
    }
}

// Only closes: the datasets, their added fields and their filters remain, so FormCreate can open
// them again. The destructor relies on it to close every component while all of them still exist.
void T_dmNom::CloseAll() {
    for (tdataset* ds : order_)
        ds->Close();
}

} // namespace qm
