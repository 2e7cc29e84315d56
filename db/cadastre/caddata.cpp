/*
 * Holds the tables and queries through which the windows see one land territory. The constructor
 * registers each component with its table code, index and master links; pointing the module at a
 * folder and territory then closes everything, renames the files and opens the tables again.
 * Several components read the same file, each with a row position and index of its own.
 * Nomenclature lists are connected separately and feed both the lookup fields and the information
 * panel. The maintenance functions do not use the components: they take a folder and territory
 * code and run SQL on the files.
 */
#include "db/cadastre/caddata.h"

#include "db/cadastre/cadbase.h"
#include "platform/dbase/dbreport.h"

#include "platform/dbase/dbfpath.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadident.h"
#include "db/codes/dmnom.h"

#include <chrono>
#include <random>

namespace qm {

void SetupCadDataFields(T_dmCadData& module);

namespace {

// Letters and digits of Windows-1251: the alphabet of identification numbers and codes.
bool IsCodeText(std::string_view text) {
    // The cast matters where char is signed: a Cyrillic byte would be negative there and fail the
    // test against 0xC0. Spaces, quotes, dots and slashes are refused, so "12 34" fails. Empty
    // text passes, so callers test for blanks themselves.
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 ||
                        c == 0xA8 || c == 0xB8;
        if (!ok) return false;
    }
    return true;
}

// How messages name the table of a table code.
const char* TableCaption(std::string_view code) {
    static const std::pair<const char*, const char*> captions[] = {
        {"KE", "таблицата на имотите"},
        {"ME", "таблицата на местностите"},
        {"NP", "таблицата на плановете и заповедите"},
        {"RG", "таблицата на имотите по регулационния план"},
        {"NU", "таблицата на улиците"},
        {"IZ", "таблицата на издателите на документи"},
        {"NK", "таблицата на районите"},
        {"LE", "таблицата на горските данни на имотите"},
        {"PM", "таблицата на придаваемите места"},
        {"OT", "таблицата на собствеността и правата"},
        {"SK", "таблицата на имотите от стария кадастър"},
        {"IM", "таблицата на допълнителните данни на имотите"},
        {"SG", "таблицата на сградите"},
        {"SO", "таблицата на физическите и юридическите лица"},
        {"GI", "таблицата на връзките на имотите с подотделите"},
        {"HI", "таблицата на историята на имотите"},
        {"OG", "таблицата на ограниченията на имотите"},
        {"PK", "таблицата на мрежите на техническата инфраструктура"},
    };
    for (const auto& [table, caption] : captions)
        if (DbfSameName(table, code)) return caption;
    // An unknown code gives an empty caption, not null, because the result is converted as text in
    // AddTable.
    return "";
}

// The value of a nomenclature name, none when the list is not connected or lacks the fields.
DbfValue NomName(const tnomlink& list, const DbfValue& key, std::string_view nameField) {
    // Both columns are tested first, so a list with a different structure yields an empty value
    // instead of a lookup on a missing field.
    if (!list.dataSet || !list.dataSet->FindField(list.keyField) || !list.dataSet->FindField(nameField)) return {};
    return list.dataSet->Lookup(list.keyField, {key}, nameField);
}

// Only texts and numbers have a text form here; any other kind of value, the empty one included,
// becomes an empty string.
std::string ValueText(const DbfValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return DbfNumberText(*d);
    return {};
}

} // namespace

// ---- the components ---------------------------------------------------------------------------

T_dmCadData::T_dmCadData() {
    // The order of registration is the order of opening, and the destructor closes in reverse.
    // Each master is registered before the views that follow it, for example tNomKESgradi before
    // tOtSgradi before tLicSgr; a new view must be added after its master.
    AddTable(tNomKE, "KE", "NOMKE");
    AddTable(tNomME, "ME", "MES");
    AddTable(tNomPlanove, "NP", "PLAN");
    AddTable(tRegKvartParc, "RG", "PARCEL");
    AddTable(tNomUl, "NU", "NOMUL");
    AddTable(tNomIz, "IZ", "COD");
    // An empty index name means that AddTable sets no index for this view.
    AddTable(tNomRajoAdr, "NK", "");
    AddTable(tDanniLes, "LE", "NOMKE");
    AddTable(tPridavMest, "PM", "PARCEL");
    AddTable(tOtnSobst, "OT", "NOMKE");
    AddTable(tStarK, "SK", "NOMKE");
    AddTable(tDopDanniIm, "IM", "NOMKE");
    AddTable(tDopDannSgr, "SG", "NOMKE");
    AddTable(tFizIUridLica, "SO", "EGN");
    AddTable(tOgrLookUp, "KE", "NOMKE");
    AddTable(tSobstLookUp, "OT", "NOMKE");
    AddTable(tImotiLookUp, "IM", "NOMKE");
    AddTable(tIM, "KE", "NOMKE");
    AddTable(tImParc, "KE", "");
    AddTable(tNomSvLic, "SO", "EGN");
    AddTable(tpersons, "SO", "EGN");
    AddTable(tPridavaemiM, "PM", "PRNOMER");
    AddTable(tNomKESgradi, "KE", "NOMKE");
    AddTable(tSgradi, "SG", "NOMKE");
    AddTable(tOtSgradi, "OT", "NOMKE");
    AddQuery(qIMSGR);
    AddTable(tOtSO, "OT", "NOMKE");
    AddTable(tLicSgr, "SO", "EGN");
    AddTable(tLicSO, "SO", "EGN");
    AddTable(tLicIm, "SO", "EGN");
    AddTable(tLicImSK, "SO", "EGN");
    AddTable(tLEKE, "GI", "NOMKE");
    AddQuery(qIMLES);
    AddQuery(qrenom);
    AddTable(tRajMas, "KE", "NOMKE");
    AddTable(trenomrajon, "KE", "NOMKE");
    AddTable(thisnew, "HI", "IMOT1");
    AddTable(tHisold, "HI", "IMOT2");
    AddTable(tOTDelbaNew, "OT", "NOMKE");
    AddQuery(qImPlan);
    AddQuery(qSgrAP);
    AddTable(tRatZem, "IM", "NOMKE");
    AddTable(tIMOGR, "OG", "NOMKE");
    AddQuery(qPlanove);
    AddQuery(qAllSoAddr);
    AddQuery(qAP);
    AddTable(tOldRajon, "SK", "NOMKE");
    AddTable(tPK, "PK", "ID");

    // Master links: each view follows the current row of another through the field named.
    tPridavMest.SetMaster(&tRegKvartParc, "PARCEL");
    LinkParcelDetails();
    tSgradi.SetMaster(&tNomKESgradi, "NOMKE");
    tOtSgradi.SetMaster(&tNomKESgradi, "NOMKE");
    // Second step of a chain: the current parcel selects its rights through NOMKE, and the current
    // right selects its person through EGN.
    tLicSgr.SetMaster(&tOtSgradi, "EGN");
    tLicSO.SetMaster(&tOtSO, "EGN");
    tLicIm.SetMaster(&tSobstLookUp, "EGN");
    tLEKE.SetMaster(&tNomKE, "NOMKE");
    // The key has another name in the history table, so the detail column is given too. The two
    // views split the links of the current parcel: here it stands in IMOT1, in the next one in
    // IMOT2.
    thisnew.SetMaster(&tNomKE, "NOMKE", "IMOT1");
    tHisold.SetMaster(&tNomKE, "NOMKE", "IMOT2");
    tIMOGR.SetMaster(&tNomKE, "NOMKE");

    SetupCadDataFields(*this);
}

T_dmCadData::~T_dmCadData() {
    // Details first: no dataset follows a master that is gone.
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
        (*it)->Close();
}

void T_dmCadData::AddTable(ttable& table, const char* code, const char* index) {
    components_.push_back(&table);
    // The code is kept because the file name is built from it again at each change of territory.
    tables_.push_back({&table, code});
    table.SetCaption(W1251(TableCaption(code)));
    if (*index) (void)table.SetIndexName(index);
}

void T_dmCadData::AddQuery(tquery& query) {
    // A query goes into both lists: this one serves closing, refreshing and search by name, the
    // other one setting the folder.
    components_.push_back(&query);
    queries_.push_back(&query);
}

// Kept apart from the other links because SetDirEknm sets these three again after the tables have
// been given new files.
void T_dmCadData::LinkParcelDetails() {
    tSobstLookUp.SetMaster(&tNomKE, "NOMKE");
    tImotiLookUp.SetMaster(&tNomKE, "NOMKE");
    tOgrLookUp.SetMaster(&tNomKE, "NOMKE");
}

tdataset* T_dmCadData::DataSet(std::string_view name) const {
    for (tdataset* ds : components_)
        if (DbfSameName(ds->Name(), name)) return ds;
    return nullptr;
}

std::unique_ptr<T_dmCadData> T_dmCadData::CreateForTerritory(const std::string& folder, const std::string& ekatte) {
    auto module = std::make_unique<T_dmCadData>();
    // Widened to 13 characters, the width of the EGN column in both the "so" and "ot" field lists.
    // This comes before SetDirEknm, which opens the tables.
    for (ttable* t : {&module->tFizIUridLica, &module->tSobstLookUp}) {
        tfield& egn = t->FieldByName("EGN");
        egn.SetSize(13);
        egn.SetDisplayWidth(13);
    }
    module->SetDirEknm(folder, ekatte);
    return module;
}

// ---- pointing, opening, closing ---------------------------------------------------------------

void T_dmCadData::SetDirEknm(const std::string& folder, const std::string& ekatte) {
    // An empty code or the territory already set changes nothing, so repeated calls do not reopen
    // tables or lose their current rows. The folder is compared through tNomKE, since all tables
    // get the same one.
    if (ekatte.empty() || (folder == tNomKE.DatabaseName() && ekatte == ekatte_)) return;
    ekatte_ = ekatte;
    // Everything is closed before any name changes, queries too, as they may still be reading the
    // previous folder.
    for (tdataset* ds : components_)
        ds->Close();
    const std::string fileCode = TerritoryFileCode(ekatte);
    for (const ttableentry& e : tables_) {
        e.table->SetDatabaseName(folder);
        // With the file code "12345" the parcels become "12345KE.DBF". getinfodataim relies on
        // this form when it takes the territory back from the first five characters.
        e.table->SetTableName(fileCode + e.code + ".DBF");
    }
    // Queries get only the folder and stay closed; OpenTables opens tables alone.
    for (tquery* q : queries_)
        q->SetDatabaseName(folder);
    LinkParcelDetails();
    OpenTables();
}

void T_dmCadData::OpenTables() {
    std::vector<ttable*> tables;
    for (const ttableentry& e : tables_)
        tables.push_back(e.table);
    // Failures come back as one text and are reported together, so the caller of SetDirEknm gets
    // no status.
    const std::string failed = OpenClosedTables(tables);
    if (!failed.empty()) DbReport(std::string(), failed);
}

void T_dmCadData::CloseTables() {
    for (tdataset* ds : components_)
        if (ds->Active()) ds->Close();
    // Without this, SetDirEknm would take the same territory for already open and return at once.
    ekatte_.clear();
}

// Also opens components that were closed before. It stops at the first failure, leaving that
// component closed and the later ones untouched.
Status T_dmCadData::Refreshtables() {
    for (tdataset* ds : components_) {
        if (auto* q = dynamic_cast<tquery*>(ds); q && q->SQL().empty()) continue; // a query no window has set
        ds->Close();
        Status st = ds->Open();
        if (!st.ok()) return st;
    }
    return {};
}

void T_dmCadData::SetNomenclature(const tcadnomenclature& lists) {
    // The copy holds pointers to the datasets, not the datasets, so the lists must outlive their
    // use here or be replaced by another call.
    nomenclature_ = lists;
    for (const tnomfield& nf : nomFields_) {
        // The entry names its list by a pointer to member, so one loop serves every field. Its own
        // name column, when given, goes before that of the list.
        const tnomlink& list = lists.*(nf.list);
        const std::string name = nf.nameField ? nf.nameField : list.nameField;
        const bool usable = list.dataSet && list.dataSet->FindField(list.keyField) && list.dataSet->FindField(name);
        // An unusable list disconnects the field, which also removes a link left from an earlier
        // call.
        nf.field->LookupDataSet = usable ? list.dataSet : nullptr;
        nf.field->LookupKeyFields = list.keyField;
        nf.field->LookupResultField = name;
    }
}

tcadnomenclature CadNomenclatureOf(const T_dmNom& nom) {
    // The key is the column of the list, not of the cadastre table: new land uses are keyed by
    // "NTP" although the parcel column is "NTPNEW". Lists whose name column is not "NAME" pass it
    // explicitly.
    auto link = [&nom](const char* component, const char* key, const char* name = "NAME") {
        return tnomlink{nom.Component(component), key, name};
    };
    tcadnomenclature n;
    n.settlements = link("tNZEML", "EKNM", "IME");
    n.landUses = link("tNntp", "NTP");
    n.landUsesNew = link("tNntpnew", "NTP");
    n.territoryKinds = link("tNVT", "VT");
    n.territoryKindsNew = link("tNvtnew", "VT");
    n.propertyKinds = link("tNVS", "VS");
    n.restrictions = link("tNopp", "NOMER");
    n.rightKinds = link("tNvpr", "VPR");
    n.documentKinds = link("tNdok", "VIDDOK");
    n.acquisitionKinds = link("tNprid", "COD", "IME");
    n.personKinds = link("tNvids", "VIDS");
    n.buildingKinds = link("tNntpnn", "TYP");
    n.constructions = link("tNconst", "CONST");
    n.functions = link("tNfunc", "FUNCP");
    n.functionsNew = link("tNfpNew", "FUNCP");
    n.forestKinds = link("tNVG", "VG");
    n.treeSpecies = link("tNDV", "DV");
    n.subcompartmentKinds = link("tNVP", "VP");
    n.origins = link("tNPROIZ", "PROIZ");
    n.purposes = link("tNPRED", "PRED");
    n.restitutionWays = link("tNzem", "NOMER");
    n.restitutionLaws = link("tNzakon", "NWG");
    n.countries = link("tNstr", "KODSTR");
    return n;
}

// ---- the information panel ---------------------------------------------------------------------

const std::vector<std::string>& InfoCaptionsCad() {
    // The order is fixed by getinfodataim, which fills the values by position and reads eight
    // captions. They are converted once, on the first call.
    static const std::vector<std::string> captions = {W1251("Землище"),       W1251("Номер"),      W1251("Площ кв.м"),
                                                      W1251("НТП"),           W1251("Нов НТП"),    W1251("Вид тер."),
                                                      W1251("Предн. терит."), W1251("Вид собств.")};
    return captions;
}

int T_dmCadData::getinfodataim(std::string_view key) {
    std::vector<tinfodat>& rows = InfoValues();
    // Captions are set before anything can fail, so a closed table or an unknown number still
    // shows eight rows, with empty values.
    rows.assign(8, {});
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].caption = InfoCaptionsCad()[i];
    if (!tNomKE.Active()) return 8;
    // Moves the current row of tNomKE, and the views linked to it follow. A ten-digit number is
    // held exactly in a double.
    Result<bool> found = tNomKE.FindKey({static_cast<double>(StrToInt64Trim(key))});
    if (!found.ok() || !found.value()) return 8;

    const tcadnomenclature& n = nomenclature_;
    const std::string territory = tNomKE.TableName().substr(0, 5);
    const DbfValue kind = NomName(n.settlements, territory, "SELO");
    const DbfValue name = NomName(n.settlements, territory, n.settlements.nameField);
    if (!std::holds_alternative<std::monostate>(name)) rows[0].value = ValueText(kind) + " " + ValueText(name);
    rows[1].value = FormatCadId(0, false, tNomKE.FieldByName("NOMKE").AsLargeInt());
    rows[2].value = DoubleToStrHalfAway(tNomKE.FieldByName("PLOST").AsFloat(), 7, 2);
    const std::pair<const tnomlink*, const char*> codes[] = {{&n.landUses, "NTP"},
                                                             {&n.landUsesNew, "NTPNEW"},
                                                             {&n.territoryKinds, "VT"},
                                                             {&n.territoryKindsNew, "VTNEW"},
                                                             {&n.propertyKinds, "VS"}};
    // Codes fill rows 3 to 7 in the order of the captions: "NTP" goes to row 3 and "VS", with i =
    // 4, to row 7. A column the table lacks leaves its row empty.
    for (size_t i = 0; i < std::size(codes); ++i) {
        const tfield* code = tNomKE.FindField(codes[i].second);
        if (!code) continue;
        rows[3 + i].value = ValueText(NomName(*codes[i].first, code->Value(), codes[i].first->nameField));
    }
    return 8;
}

// ---- maintenance by local SQL ----------------------------------------------------------------

namespace {

// Runs one statement with one bound text in the folder.
Status RunBound(const std::string& folder, const std::string& sql, std::string_view value) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) return q.status();
    Status st = q.value().Bind(1, std::string(value));
    if (!st.ok()) return st;
    // The count of rows is dropped, so a statement that matches nothing is a success.
    Result<int64_t> run = q.value().Execute();
    return run.ok() ? Status{} : run.status();
}

Status CheckCodes(std::string_view ekatte, std::string_view value, const char* what) {
    // The territory code becomes part of a file name inside the SQL text and cannot be bound as a
    // parameter, hence the check of its characters. The value is checked without its outer spaces
    // but bound as given.
    if (!IsCodeText(ekatte)) return DbfError(kDbfErrValue, "Невалиден код на землище");
    if (!IsCodeText(TrimSpaces(value))) return DbfError(kDbfErrValue, std::string("Невалиден ") + what);
    return {};
}

} // namespace

Status T_dmCadData::DeletePersonRights(const std::string& folder, const std::string& ekatte, std::string_view egn) {
    // A blank number must stop here, or the statements would match the rows whose EGN or EGN1 is
    // empty.
    if (IsBlankStr(egn)) return {};
    Status st = CheckCodes(ekatte, egn, "ЕГН");
    if (!st.ok()) return st;
    const std::string e(ekatte);
    // Rights go first, then the references to the person in other rows; the person's own row
    // stays. A failure skips the remaining statements, and what has already run is not undone.
    st = RunBound(folder, "DELETE FROM " + SqlQuoteName(e + "OT.DBF") + " WHERE EGN=?", egn);
    if (st.ok()) st = RunBound(folder, "UPDATE " + SqlQuoteName(e + "SO.DBF") + " SET EGN1='' WHERE EGN1=?", egn);
    // The shares of separate objects exist only after an exchange import made them.
    if (st.ok() && FindTableFile(std::filesystem::path(folder) / (e + "SS.DBF")))
        st = RunBound(folder, "DELETE FROM " + SqlQuoteName(e + "SS.DBF") + " WHERE EGN=?", egn);
    return st;
}

Status T_dmCadData::ClearStreetCode(const std::string& folder, const std::string& ekatte, std::string_view code) {
    if (IsBlankStr(code)) return {};
    Status st = CheckCodes(ekatte, code, "код на улица");
    if (!st.ok()) return st;
    // Clears the street in parcels, persons and old parcels; the row in the street table is not
    // touched. After a failure the call can be repeated, since cleared rows no longer match.
    for (const char* table : {"ke.DBF", "SO.DBF", "SK.DBF"}) {
        st = RunBound(folder, "UPDATE " + SqlQuoteName(ekatte + table) + " SET NOMUL='' WHERE NOMUL=?", code);
        if (!st.ok()) return st;
    }
    return {};
}

// ---- small helpers ----------------------------------------------------------------------------

std::string CadRandomSqlName() {
    // Seeded once, at the first call; later calls continue the same sequence.
    static std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Both bounds are inclusive, hence the minus one. A drawn 42 gives "sql42.sql", without
    // leading zeros.
    std::uniform_int_distribution<uint32_t> below(0, 1110000000 - 1);
    return "sql" + std::to_string(below(random)) + ".sql";
}

std::string CadLeftPad(std::string_view text, int width) {
    return PadLeftSpaces(text, width);
}

} // namespace qm
