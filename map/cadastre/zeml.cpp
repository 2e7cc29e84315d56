/*
 * Keeps one land territory of a cadastral document together: its tables, the six contour groups
 * that look into them, its names and its plan kinds. Opening makes the tables for a code and
 * folder, points the groups at them, reads the names and then records the first failure, in that
 * order, because each step uses the one before. The groups reach their tables through raw
 * pointers, so whatever remakes or frees the tables has to link them again. Repair, emptying and
 * index rebuilding run over the whole table set, and the territory list passes such calls on to
 * each member.
 */
#include "map/cadastre/zeml.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "db/cadastre/cadnom.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/nomenclature/nomenclature.h"
#include "platform/dataset/datasetquery.h"

namespace qm {

std::string PadEkatte(std::string_view code) {
    std::string padded(code);
    // Zeros go in front until there are five characters: "151" becomes "00151", an empty code
    // "00000", and a longer one passes unchanged.
    while (padded.size() < 5)
        padded.insert(padded.begin(), '0');
    return padded;
}

// --- Parcel-table links ---

bool tcadparceltable::FindImot(std::string_view number, std::string_view, tparcelrow& row) {
    if (!Table) return false;
    timot rec;
    // The row is filled from rec even when the number is not found, so callers go by the result
    // first. With no table linked the row is left untouched.
    const bool found = Table->FindImot(number, rec);
    row.Wast = static_cast<uint8_t>(rec.ke.wast);
    row.Nwg = static_cast<uint8_t>(rec.ke.nwg);
    row.Typ = static_cast<uint8_t>(rec.ke.typ);
    row.Vs = rec.ke.vs;
    row.Vt = rec.ke.vt;
    row.DataType = rec.ke.datatype;
    row.PodText = AnsiToOemStr(rec.le.podnomer);
    return found;
}

// The eighteen tables of a territory hold no apartment rows: a separate object has no type
// letter of its own.
bool tcadparceltable::FindApartmentType(std::string_view, int32_t, std::string& typeText) {
    typeText.clear();
    return false;
}

void tcadparceltable::SetPlost(std::string_view number, double area) {
    if (Table) Table->SetPlost(number, area);
}

uint64_t tcadparceltable::Generation() {
    return Table ? Table->Generation() : 0;
}

namespace {

// The casts to the common base let tables of different types share one list. Pointers that are
// null, as when the document has no folder yet, are skipped.
template <class Visit> void EachDrawnTable(const tcadtables& t, Visit&& visit) {
    for (const tdbfile* table : {static_cast<const tdbfile*>(t.ke.get()), static_cast<const tdbfile*>(t.rg.get()),
                                 static_cast<const tdbfile*>(t.pm.get()), static_cast<const tdbfile*>(t.sk.get()),
                                 static_cast<const tdbfile*>(t.le.get()), static_cast<const tdbfile*>(t.ot.get()),
                                 static_cast<const tdbfile*>(t.so.get()), static_cast<const tdbfile*>(t.sg.get())})
        if (table) visit(*table);
}

} // namespace

uint64_t tzeml::DrawnTablesGeneration() const {
    // Generations only grow: the sum moves whenever one of them does.
    uint64_t sum = 0;
    // With generations 4 and 7 the sum is 11; one change makes it 12, so a caller compares a
    // single number instead of eight.
    EachDrawnTable(Tables, [&](const tdbfile& table) { sum += table.Generation(); });
    return sum;
}

void tzeml::LookAtDrawnTables() const {
    EachDrawnTable(Tables, [](const tdbfile& table) { table.LookAtDisk(); });
}

// --- Territory ---

tzeml::tzeml(std::string_view code, tafilec* document) : Code(code), Document(document) {
    // The groups start nameless; OpenTables below gives them their names and tables.
    for (int32_t n = 1; n <= 6; ++n)
        MakeGroup(n, {});
    GroupCount = 6;
    // Has to exist before OpenTables, which closes it and sets its folder without a null check.
    Query = std::make_unique<tquery>("ZemlQuery");
    // A failure is kept in TablesStatus for the drawing to record.
    (void)OpenTables(Code, document ? document->FileName : std::string());
    KadPlan = 1;
    RegPlan = 2;
}

// Groups and query go first, since both refer to the tables freed last.
tzeml::~tzeml() {
    for (auto& group : Groups)
        group.reset();
    Query.reset();
    Tables.Free();
}

tcadgroup* tzeml::Group(int32_t n) const {
    return n >= 1 && n <= 6 ? Groups[n - 1].get() : nullptr;
}

void tzeml::MakeGroup(int32_t n, std::string_view name) {
    Groups[n - 1] = MakeCadGroup(n, name, Document, &ParcelLinks[n - 1], this);
}

// Must run after every Make or Free, as the pointers taken earlier are then stale. Group 4 has no
// parcel table, and only groups 1 and 5 get the rights table.
void tzeml::LinkGroupTables() {
    ParcelLinks[0].Table = Tables.ke.get();
    ParcelLinks[1].Table = Tables.rg.get();
    ParcelLinks[2].Table = Tables.pm.get();
    ParcelLinks[3].Table = nullptr;
    ParcelLinks[4].Table = Tables.sk.get();
    ParcelLinks[5].Table = Tables.le.get();
    if (Groups[0]) Groups[0]->Rights = Tables.ot.get();
    if (Groups[4]) Groups[4]->Rights = Tables.ot.get();
    if (Groups[3]) {
        Groups[3]->Table = nullptr;
        Groups[3]->SecondValue = 4;
    }
}

// The code is taken by value because ReopenTables passes Code itself, which is assigned here.
Status tzeml::OpenTables(std::string code, const std::string& folder) {
    code = PadEkatte(code);
    const std::string dir = SplitFileName(folder).folder;
    // Same code and folder with tables already made: the earlier result is returned and nothing is
    // reopened. The test of nu lets the constructor's first call through, although Code is already
    // set by then.
    if (code == Code && dir == Folder && Tables.nu) return TablesStatus;
    Code = code;
    if (dir.empty()) {
        // A document not yet named has no folder: its tables are made when it gets one,
        // never in whatever folder the program happens to run in.
        Tables.Free();
    } else {
        Tables.Make(Code, dir);
    }
    for (int32_t n = 1; n <= 6; ++n) {
        // Ten characters at most: a five-digit code leaves room for five of the layer code.
        const std::string name = (Code + Nom().Layers[n - 1].Code).substr(0, 10);
        if (!Groups[n - 1]) MakeGroup(n, name);
        Groups[n - 1]->GroupName = name;
    }
    LinkGroupTables();
    FirstGroupName = Groups[0]->GroupName;
    // Comes before TablesFailure, which puts the settlement name into its message.
    ReadNames();
    Folder = dir;
    // Closed before its folder changes, so no result set of the previous tables stays open.
    Query->Close();
    Query->SetDatabaseName(Tables.ke ? Tables.ke->Folder() : dir);
    CheckReadOnly();
    TablesStatus = TablesFailure();
    return TablesStatus;
}

Status tzeml::ReopenTables(const std::string& folder) {
    return OpenTables(Code, folder);
}

Status tzeml::TablesFailure() const {
    // A table that opened keeps an empty LastError even after the open-table cache closed
    // it again, so only the tables that failed are counted.
    const tcaddbfile* first = nullptr;
    int failed = 0;
    for (const tcaddbfile* t : Tables.All())
        if (t && !t->LastError().ok()) {
            if (!first) first = t;
            ++failed;
        }
    if (!first) return {};
    std::string message = W1251("Грешка при инициализация на землище ") +
                          (Name.empty() ? Code : Name + W1251(", ЕКАТТЕ ") + Code) + ": " +
                          first->LastError().message();
    // Three failed tables give the first one's error followed by a count of 2 more; the status
    // code is the first one's too.
    if (failed > 1) message += W1251(" (и още ") + std::to_string(failed - 1) + W1251(" таблици)");
    return Status(first->LastError().code(), std::move(message));
}

// An unknown name gives 1, the same answer as the first group's name.
int32_t tzeml::GroupIndex(std::string_view name) const {
    for (int32_t n = 1; n <= 6; ++n)
        if (Groups[n - 1] && Groups[n - 1]->GroupName == name) return n;
    return 1;
}

void tzeml::ReadNames() {
    const tzemlinfo info = GetZemlInfo(Code);
    Name = info.settlement;
    MunicipalityCode = info.municipalityCode;
    Municipality = info.municipality;
    Region = info.region;
    Postcode = info.postcode;
    CentreMunicipality = info.centre;
    District = info.district;
    // Taken after the reads: an open on the way may have found a file changed.
    NamesRead = ZemlInfoGeneration();
}

void tzeml::FollowNames() {
    // Zero means the names were never read, and then nothing is refreshed here.
    if (NamesRead != 0 && ZemlInfoGeneration() != NamesRead) ReadNames();
}

std::string tzeml::Caption() {
    FollowNames();
    return Name + W1251(", ЕКАТТЕ ") + Code + W1251(", община ") + Municipality + W1251(", област ") + Region;
}

bool tzeml::AllTablesOpen() {
    const std::vector<tcaddbfile*> all = Tables.All();
    // An empty set counts as not open, otherwise the loop would report success for no tables.
    if (all.empty()) return false;
    for (tcaddbfile* t : all)
        if (!t || !t->Opened()) return false;
    return true;
}

bool tzeml::CheckReadOnly() {
    bool readOnly = false;
    // One read-only table makes the whole territory read-only.
    for (tcaddbfile* t : Tables.All())
        if (t && t->IsReadOnly()) readOnly = true;
    ReadOnly = readOnly ? 1 : 0;
    return readOnly;
}

void tzeml::TestTables(tfeedback* progress) {
    if (!Tables.nu) return;
    if (progress) {
        progress->SetCaption(W1251("Пакетиране"));
        progress->SetCaption(W1251("Индексиране"));
    }
    // In the order of the territory's fields, which is not the order the tables are made in.
    const tcadtables& t = Tables;
    const std::initializer_list<tcaddbfile*> order{
        t.nu.get(), t.nk.get(), t.np.get(), t.sg.get(), t.so.get(), t.ot.get(), t.pm.get(), t.ke.get(), t.le.get(),
        t.rg.get(), t.pk.get(), t.sk.get(), t.me.get(), t.iz.get(), t.gi.get(), t.im.get(), t.hi.get(), t.og.get()};
    for (tcaddbfile* table : order) {
        if (!table) continue;
        table->TestAndRepair(progress);
        // Runs once sg itself has been repaired, and before the tables after it in the order are
        // tested. A null sg never gets here, since null entries are skipped above.
        if (table == t.sg.get()) t.sg->FixLegal(progress);
    }
}

void tzeml::EmptyTables() {
    for (tcaddbfile* t : Tables.All())
        if (t) t->Empty();
    // Rebuilt once after the last table is emptied, so the indexes do not keep entries of removed
    // rows.
    RegenAllIndexes();
}

bool tzeml::AllTablesEmpty() {
    for (tcaddbfile* t : Tables.All())
        if (t && t->CheckOpen() && !t->Table().IsEmpty()) return false;
    return true;
}

void tzeml::RegenAllIndexes() {
    // Each table keeps a failure of its rebuild in its LastError().
    for (tcaddbfile* t : Tables.All())
        if (t) t->RegenIndexes();
}

void tzeml::ReadPlanKinds(const MemIniFile& ini) {
    // The present value is passed as the default, so a missing key leaves it alone; the section is
    // the padded territory code.
    KadPlan = ini.ReadInteger(Code, "kadplan", KadPlan);
    RegPlan = ini.ReadInteger(Code, "regplan", RegPlan);
}

void tzeml::WritePlanKinds(MemIniFile& ini) const {
    ini.WriteInteger(Code, "kadplan", KadPlan);
    ini.WriteInteger(Code, "regplan", RegPlan);
}

void tzeml::CalcGroupAreas(bool store) {
    for (auto& group : Groups)
        if (group) group->CalcAreas(store);
}

// --- Territory list ---

void tzemlcollection::ReadPlanKinds(const MemIniFile& ini) {
    // The cast is unchecked, here and in the loops below: the list may hold nothing but
    // territories.
    for (tbaseobject* item : Items())
        static_cast<tzeml*>(item)->ReadPlanKinds(ini);
}

void tzemlcollection::WritePlanKinds(MemIniFile& ini) const {
    for (tbaseobject* item : Items())
        static_cast<tzeml*>(item)->WritePlanKinds(ini);
}

void tzemlcollection::CalcAreas(bool store) {
    for (tbaseobject* item : Items())
        static_cast<tzeml*>(item)->CalcGroupAreas(store);
}

void tzemlcollection::TestTables(tfeedback* progress) {
    for (tbaseobject* item : Items())
        static_cast<tzeml*>(item)->TestTables(progress);
}

} // namespace qm
