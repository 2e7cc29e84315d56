#include "db/codes/dmnom.h"

#include "db/codes/lookups.h"

#include "geo/coordsys.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <stdexcept>

namespace qm {

std::unique_ptr<T_dmNom> _dmNom;

namespace {

// One component: a table on a file with its active tag (empty: record order), or a query.
struct tcomponentdef {
    const char* name;
    const char* file; // tables
    const char* index;
    const char* sql; // queries
};

const tcomponentdef kComponents[] = {
    {"tNBOG", "NBOG.DBF", "BOG", nullptr},
    {"tNCELZA", "NCELZA.dbf", "CEL", nullptr},
    {"tNDENS", "NDENS.dbf", "DENSITY", nullptr},
    {"tNDEPTH", "NDEPTH.dbf", "DEPTH", nullptr},
    {"tNDV", "NDV.dbf", "DV", nullptr},
    {"tNEROZIA", "NEROZIA.DBF", "EROZIA", nullptr},
    {"tNETAJDV", "NETAJDV.DBF", "ETAJ", nullptr},
    {"tNGS", "NGS.DBF", "GS", nullptr},
    {"tNIZL", "NIZL.dbf", "IZL", nullptr},
    {"tNKAMEN", "NKAMEN.dbf", "KAMEN", nullptr},
    {"tNKLAS", "NKLAS.DBF", "KLAS", nullptr},
    {"tNMEHSAST", "NMEHSAST.DBF", "SASTAV", nullptr},
    {"tNMESTO", "NMESTO.dbf", "MESTORASTE", nullptr},
    {"tNOBLAST", "NOBLAST.DBF", "OBLAST", nullptr},
    {"tNOBS", "NOBS.DBF", "OBS", nullptr},
    {"tNOSS", "NOSS.dbf", "OSS", nullptr},
    {"tNPASHA", "NPASHA.dbf", "PASHA", nullptr},
    {"tNPO", "NPO.DBF", "PO", nullptr},
    {"tNPOCHVA", "NPOCHVA.dbf", "POCHVA", nullptr},
    {"tNPODPO", "NPODPO.dbf", "PODPOAS", nullptr},
    {"tNPODPOAS", "NPODPOAS.dbf", "PODPOAS", nullptr},
    {"tNPOP", "NPOP.dbf", "OP", nullptr},
    {"tNPOVREDI", "NPOVREDI.dbf", "CKOD", nullptr},
    {"tNPPOD", "NPPOD.dbf", "PODG", nullptr},
    {"tNPRED", "NPRED.dbf", "PRED", nullptr},
    {"tNPROIZ", "NPROIZ.DBF", "PROIZ", nullptr},
    {"tNRDG", "NRDG.DBF", "RDG", nullptr},
    {"tNRELEF", "NRELEF.DBF", "RELEF", nullptr},
    {"tNSECH", "NSECH.DBF", "SECH", nullptr},
    {"tNSAST", "NSAST.DBF", "SAST", nullptr},
    {"tNSMES", "NSMES.DBF", "SMES", nullptr},
    {"tNSTCEL", "NSTCEL.DBF", "STCEL", nullptr},
    {"tNSTROEJ", "NSTROEJ.DBF", "STROEJ", nullptr},
    {"tNTL", "NTL.DBF", "TL", nullptr},
    {"tNVG", "NVG.DBF", "VG", nullptr},
    {"tNVIDERO", "NVIDERO.DBF", "EROZIA", nullptr},
    {"tNVL", "NVL.DBF", "VLAGA", nullptr},
    {"tNVO", "NVO.DBF", "VO", nullptr},
    {"tNVP", "NVP.DBF", "VP", nullptr},
    {"tNVS", "NVS.DBF", "VS", nullptr},
    {"tNVT", "NVT.DBF", "VT", nullptr},
    {"tNZAPAS", "NZAPAS.DBF", "ZAPAS", nullptr},
    {"tNZEML", "NZEML.DBF", "EKNM", nullptr},
    {"Table1", "NOBL.DBF", "OBL", nullptr},
    {"tnnatob", "nmestoob.DBF", "MESTOOB", nullptr},
    {"tProjects", "projects.dbf", "", nullptr},
    {"tCadLoc", "cadloc.dbf", "PROJID", nullptr},
    {"Table2", "NOBS.DBF", "OBS", nullptr},
    {"tNntp", "NNTP.DBF", "NTP", nullptr},
    {"tNntpnew", "NNTPNEW.DBF", "NTP", nullptr},
    {"tNvtnew", "Nvtnew.DBF", "VT", nullptr},
    {"tNza", "NZA.DBF", "N1", nullptr},
    {"Table4", "NZEML.DBF", "EKNM", nullptr},
    {"tNobl", "NOBL.DBF", "OBL", nullptr},
    {"tNvids", "NVIDS.DBF", "VIDS", nullptr},
    {"tNzakon", "NZAKON.DBF", "NWG", nullptr},
    {"tNntpnn", "NNTPNN.DBF", "TYP", nullptr},
    {"Table5", "NVS.DBF", "VS", nullptr},
    {"tNvidz", "NVIDZ.DBF", "VIDZ", nullptr},
    {"tNvidn", "NVIDN.DBF", "", nullptr},
    {"tNstr", "NSTR.DBF", "KODSTR", nullptr},
    {"tNtable1", "NTABLE1.DBF", "", nullptr},
    {"tNconst", "NCONST.DBF", "CONST", nullptr},
    {"tNdok", "NDOK.DBF", "VIDDOK", nullptr},
    {"tNtyp", "NTYP.DBF", "NAME", nullptr},
    {"tNfunc", "NFUNC.DBF", "FUNCP", nullptr},
    {"tNvpr", "NVPR.DBF", "VPR", nullptr},
    {"tNotr", "NOTR.DBF", "OTR", nullptr},
    {"tNfpNew", "Nfpnew.DBF", "FUNCP", nullptr},
    {"qNVT", nullptr, nullptr, "select * from NVT"},
    {"qNNtp", nullptr, nullptr, "select * from nntp order by NTP"},
    {"tNres", "NRESE.DBF", "RESE", nullptr},
    {"tNopp", "NOPP.DBF", "NOMER", nullptr},
    {"qNFUNC", nullptr, nullptr, "select * from 'nfunc.dbf' order by funcp"},
    {"qFuncpnew", nullptr, nullptr, "select * from 'nfpnew.dbf' \nwhere funcp>499 and funcp<701\norder by funcp"},
    {"tNreg", "Nreg.DBF", "REG", nullptr},
    {"tNprid", "nprid.dbf", "COD", nullptr},
    {"tNzem", "NZEM.DBF", "NOMER", nullptr},
    {"tNN2kH", "NN2K.DBF", "COD", nullptr},
    {"tNN2kB", "NN2K.DBF", "COD", nullptr},
};

std::vector<std::unique_ptr<tdataset>> BuildComponents() {
    std::vector<std::unique_ptr<tdataset>> list;
    for (const tcomponentdef& def : kComponents) {
        if (def.sql) {
            auto query = std::make_unique<tquery>(def.name);
            query->SetSQL(def.sql);
            list.push_back(std::move(query));
            continue;
        }
        auto table = std::make_unique<ttable>(def.name);
        table->SetTableName(def.file);
        if (*def.index) (void)table->SetIndexName(def.index);
        list.push_back(std::move(table));
    }
    return list;
}

std::vector<tdataset*> PointersOf(const std::vector<std::unique_ptr<tdataset>>& owned) {
    std::vector<tdataset*> list;
    for (const auto& component : owned)
        list.push_back(component.get());
    return list;
}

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

bool TruthOfColumn(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f && f->AsBoolean();
}

// The settlement kind and its name: "гр." + " " + "Велинград".
void SettlementName(tdataset& ds) {
    tfield* name = ds.FindField("zemime");
    if (name) (void)name->SetValue(TextOfColumn(ds, "SELO") + " " + TextOfColumn(ds, "IME"));
}

} // namespace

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
    tCadLoc.SetMaster(nullptr, {});
}

tdataset* T_dmNom::Component(std::string_view name) const {
    for (tdataset* ds : order_)
        if (SameAscii(ds->Name(), name)) return ds;
    return nullptr;
}

ttable* T_dmNom::Table(std::string_view name) const {
    return dynamic_cast<ttable*>(Component(name));
}

ttable& T_dmNom::Named(std::string_view name) const {
    ttable* table = Table(name);
    if (!table) throw std::logic_error("T_dmNom: no table " + std::string(name));
    return *table;
}

tquery& T_dmNom::NamedQuery(std::string_view name) const {
    auto* query = dynamic_cast<tquery*>(Component(name));
    if (!query) throw std::logic_error("T_dmNom: no query " + std::string(name));
    return *query;
}

tdataset* T_dmNom::DataSource(std::string_view dsName) const {
    if (dsName.size() < 3 || !SameAscii(dsName.substr(0, 2), "ds")) return nullptr;
    const std::string_view rest = dsName.substr(2);
    for (tdataset* ds : order_) {
        const std::string_view name = ds->Name();
        if (SameAscii(name.substr(1), rest) || SameAscii(name, rest)) return ds;
    }
    return nullptr;
}

void T_dmNom::SetUpFields() {
    // Further tags the forms switch to: damages by number and by letter, the register by id,
    // enterprise and year.
    tNPOVREDI.IndexDefs = {"POVREDI", "CKOD"};
    tProjects.IndexDefs = {"PROJID", "GS", "GOD"};

    // Names of the enterprise's directorate, of an enterprise in the register, of a
    // territory of a project and of a municipality.
    tNGS.AddLookupField("rdgname", ftString, 30, "RDG", &tNRDG, "RDG", "IME");
    tProjects.AddLookupField("gsname", ftString, 30, "GS", &tNGS, "GS", "IME");
    tCadLoc.AddLookupField("zemlime", ftString, 50, "EKNM", &tNZEML, "EKNM", "IME");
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
        const int cs = f.IsNull() ? 0 : f.AsInteger();
        text = ValidCoordSys(cs) ? CoordSystem(cs).longName : std::string();
    };
    tNGS.AddDataField("VID").OnGetText = [](const tfield& f, std::string& text, bool) {
        text = f.IsNull() ? std::string() : EnterpriseKindName(f.AsInteger());
    };
    tNDV.AddDataField("DV").OnGetText = [](const tfield& f, std::string& text, bool) {
        text = f.IsNull() ? std::string() : std::to_string(f.AsInteger());
    };

    // The Natura 2000 zones: habitat zones and bird zones of one table.
    tNN2kH.SetOnFilterRecord([](tdataset& ds) { return TruthOfColumn(ds, "HAB"); });
    tNN2kH.SetFiltered(true);
    tNN2kB.SetOnFilterRecord([](tdataset& ds) { return TruthOfColumn(ds, "BIRD"); });
    tNN2kB.SetFiltered(true);
}

void T_dmNom::FormCreate(const std::string& programFolder) {
    for (tdataset* ds : order_) {
        ds->Close();
        if (auto* table = dynamic_cast<ttable*>(ds))
            table->SetDatabaseName(programFolder);
        else if (auto* query = dynamic_cast<tquery*>(ds))
            query->SetDatabaseName(programFolder);
        const Status st = ds->Open();
        if (!st.ok()) ShowPlainMessage(W1251("Грешка ") + ds->Name() + " " + st.message());
    }
}

void T_dmNom::CloseAll() {
    for (tdataset* ds : order_)
        ds->Close();
}

} // namespace qm
