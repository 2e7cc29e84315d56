/*
 * Keeps one project's inventory tables open together and turns their rows into panel texts, plain
 * records and corrections. The constructor sets names, indexes, lookup fields and master links
 * first; SetDirEknm then puts the enterprise code into the table names and opens the tables. The
 * information methods move the current row of the shared tables, and linked detail tables move
 * with them. The species correction runs on queries of its own, in the folder of the given map but
 * with the module's current code.
 */
#include "db/forest/dmdata.h"

#include "db/codes/dmnom.h"
#include "db/forest/keys.h"
#include "db/tables/infovalues.h"

#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <cmath>

namespace qm {

T_DMData* _DMData = nullptr;

// A caption's position is its row number. getinfodatapo writes values by index, so a caption
// inserted or moved here needs the same change there.
const std::vector<std::string>& InfoCaptionsPod() {
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> list;
        for (const char* c : {"Отдел",      "Подотдел", "Площ ха",  "ГСУ",        "Вид подотд.",    "Вид собств.",
                              "Вид терит.", "Вид гори", "Землище",  "Стоп. клас", "Осн. дърв. вид", "Етаж",
                              "Участие",    "Произх.",  "Възраст",  "Пълнота",    "Височина м",     "Бонитет",
                              "Диаметър",   "Запас",    "Запас, ха"})
            list.push_back(W1251(c));
        return list;
    }();
    return captions;
}

const std::vector<std::string>& InfoCaptionsOtdel() {
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> list;
        for (const char* c : {"Отдел", "Площ ха", "ГСУ", "Стоп. лист", "Вид терит.", "Пожарна опас.", "Брой подотд."})
            list.push_back(W1251(c));
        return list;
    }();
    return captions;
}

namespace {

// A fixed-point text with the user's decimal separator, rounded as the printed lists round.
std::string Decimal(double value, int width, int decimals) {
    std::string text = DoubleToStrHalfAway(value, width, decimals);
    ReplaceChar(text, '.', Engine().DecimalSeparator);
    return text;
}

// Whether the current row of a data set has blank compartment and sub-compartment keys:
// such rows show no value.
bool BlankKeys(const tdataset& ds) {
    // A key field that the data set lacks counts as blank. Both keys must be blank to hide a
    // value: a row with only OTDEL filled still shows its numbers.
    const tfield* otdel = ds.FindField("OTDEL");
    const tfield* pod = ds.FindField("POD");
    return (!otdel || IsBlankStr(otdel->AsString())) && (!pod || IsBlankStr(pod->AsString()));
}

// A whole number followed by a unit, except on rows without keys.
tfield::GetTextHandler WithUnit(const char* unitUtf8) {
    // Converted once and captured by value, because the handler stays with the field after this
    // function has returned.
    const std::string unit = W1251(unitUtf8);
    return [unit](const tfield& f, std::string& text, bool) {
        text = BlankKeys(f.DataSet()) ? std::string() : std::to_string(f.AsInteger()) + unit;
    };
}

// The name of a code in a code list, without moving the list.
std::string NameOf(tdataset& list, const char* keyField, const DbfValue& key, const char* nameField = "NAME") {
    // A closed list or a missing column gives an empty name, so one code list that did not open
    // leaves its own row empty without stopping the others.
    if (!list.Active() || !list.FindField(keyField) || !list.FindField(nameField)) return {};
    const DbfValue name = list.Lookup(keyField, {key}, nameField);
    const auto* text = std::get_if<std::string>(&name);
    return text ? *text : std::string();
}

// A field the data set lacks reads as an empty value here, and as 0 or an empty text in the
// readers that follow, so callers need no check of the table's structure.
DbfValue ValueOf(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->Value() : DbfValue{};
}

int32_t IntOf(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->AsInteger() : 0;
}

double FloatOf(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->AsFloat() : 0;
}

std::string TextOf(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->AsString() : std::string();
}

std::string DisplayOf(const tdataset& ds, const char* field) {
    const tfield* f = ds.FindField(field);
    return f ? f->DisplayText() : std::string();
}

bool Readable(tdataset& ds) {
    return ds.Active() && ds.HasRecord();
}

} // namespace

// ---- the module ----------------------------------------------------------------------------

T_DMData::T_DMData(T_dmNom& nom, const std::string& folder, std::string_view code) : nom_(nom) {
    // The order matters: closing, re-pointing and opening follow it, and DataSource returns the
    // first match. "dsDV" fits both tDV and qDV and gives tDV because it stands earlier.
    components_ = {&tOtdeli, &tpo, &tDV, &tCO, &tTU, &tSL, &tOTPOD, &qDV, &qCO, &tZE, &qInfo, &qDV1};
    // Design-time names: the first two characters are replaced by the enterprise code.
    const std::pair<ttable*, const char*> names[] = {
        {&tOtdeli, "xxO.DBF"}, {&tpo, "xxPO.DBF"}, {&tDV, "xxDV.DBF"},    {&tCO, "xxCO.DBF"},
        {&tTU, "xxTU.DBF"},    {&tSL, "xxSL.DBF"}, {&tOTPOD, "xxPO.DBF"}, {&tZE, "xxZE.DBF"},
    };
    for (const auto& [table, name] : names)
        table->SetTableName(name);
    // Messages name a table as the user knows it, not by its component.
    const std::pair<ttable*, const char*> captions[] = {
        {&tOtdeli, "таблицата на отделите"},
        {&tpo, "таблицата на подотделите"},
        {&tDV, "таблицата на дървесните видове"},
        {&tCO, "таблицата на бъдещия състав"},
        {&tTU, "таблицата на горско-стопанските участъци"},
        {&tSL, "таблицата на стопанските листове"},
        {&tOTPOD, "таблицата на подотделите"},
        {&tZE, "таблицата на землищата"},
    };
    for (const auto& [table, caption] : captions)
        table->SetCaption(W1251(caption));
    (void)tOtdeli.SetIndexName("OTDEL");
    (void)tpo.SetIndexName("OTDEL+POD");
    (void)tDV.SetIndexName("OTDEL");
    (void)tTU.SetIndexName("TU");
    (void)tOTPOD.SetIndexName("OTDEL");
    (void)tZE.SetIndexName("ZEML");
    qDV.SetSQL("select * from 'rmdv.dbf'");
    qCO.SetSQL("select * from 'rmco.dbf'");
    qDV1.SetSQL("select * from 'rmdv.dbf'");
    SetUpFields();
    // Comes last, as it opens the tables with the names, indexes, fields and links set above. With
    // a blank code it returns at once and the names keep their "xx".
    SetDirEknm(folder, code);
}

T_DMData::~T_DMData() {
    CloseAllTables();
    // The two detail tables are unlinked while their masters still exist, since the members are
    // destroyed only after this body ends.
    tDV.SetMaster(nullptr, {});
    tOTPOD.SetMaster(nullptr, {});
}

tdataset* T_DMData::DataSource(std::string_view dsName) const {
    // The length test guarantees at least one character after "ds". That prefix is compared
    // exactly, the rest ignoring case.
    if (dsName.size() < 3 || dsName.substr(0, 2) != "ds") return nullptr;
    for (tdataset* ds : components_)
        if (AnsiLowerCase(ds->Name().substr(1)) == AnsiLowerCase(dsName.substr(2))) return ds;
    return nullptr;
}

void T_DMData::SetUpFields() {
    // The forest unit's name of a compartment, and the compartment's unit, name and sheet
    // beside each sub-compartment.
    tOtdeli.AddLookupField("TEHNUNAME", ftString, 30, "TU", &tTU, "TU", "NAME");
    // A lookup over a lookup: TEHNUNAME is itself computed in tOtdeli from tTU, so the name
    // reaches tpo through two tables, and both must be open for it to show.
    tpo.AddLookupField("tehnuna", ftString, 30, "OTDEL", &tOtdeli, "OTDEL", "TEHNUNAME");
    tpo.AddLookupField("stoplist", ftInteger, 0, "OTDEL", &tOtdeli, "OTDEL", "SL");
    tpo.AddLookupField("TUcod", ftInteger, 0, "OTDEL", &tOtdeli, "OTDEL", "TU");
    // The record filter, used while a window switches it on.
    tpo.SetOnFilterRecord([this](tdataset& ds) { return TextOf(ds, "OTDEL") == FilterOtdel; });

    // The tree species follow the sub-compartments; the sub-compartments of a compartment
    // follow the compartments.
    tDV.SetMaster(&tpo, "OTDEL");
    // The link field is the one of the OTDEL index selected in the constructor. getinfodatao
    // relies on this link when it counts the sub-compartments.
    tOTPOD.SetMaster(&tOtdeli, "OTDEL");
    tOTPOD.AddLookupField("VGNAME", ftString, 30, "VG", &nom_.tNVG, "VG", "NAME");
    tOTPOD.AddLookupField("vpname", ftString, 30, "VP", &nom_.tNVP, "VP", "NAME");
    tOTPOD.AddLookupField("vtname", ftString, 30, "VT", &nom_.tNVT, "VT", "NAME");
    tOTPOD.AddDataField("SECH").OnGetText = WithUnit(" %");
    tOTPOD.AddDataField("LAREA").OnGetText = [](const tfield& f, std::string& text, bool) {
        text = Decimal(f.AsFloat(), 10, 1) + W1251(" ха");
    };

    // The names of the tree species' codes.
    for (tquery* q : {&qDV, &qDV1}) {
        // qDV1 needs the same field names as qDV, because getinfodatapo reads dvname, etname and
        // prname from it.
        q->AddLookupField("dvname", ftString, 30, "DV", &nom_.tNDV, "DV", "NAME");
        q->AddLookupField("etname", ftString, 10, "ET", &nom_.tNETAJDV, "ETAJ", "NAME");
        q->AddLookupField("prname", ftString, 30, "PR", &nom_.tNPROIZ, "PROIZ", "NAME");
        q->AddLookupField("damagename", ftString, 25, "DAMAGE", &nom_.tNPOVREDI, "POVREDI", "NAME");
    }
    qCO.AddLookupField("dvname", ftString, 30, "DV", &nom_.tNDV, "DV", "NAME");
    // These handlers belong to qDV alone and change the shown text, not the stored value. qDV1 has
    // none, so the information panel gets its numbers without units.
    qDV.AddDataField("W").OnGetText = WithUnit(" г.");
    qDV.AddDataField("H").OnGetText = WithUnit(" м");
    qDV.AddDataField("D").OnGetText = WithUnit(" см.");
    // The density is kept in tenths: 7 shows as 0.7.
    qDV.AddDataField("P").OnGetText = [](const tfield& f, std::string& text, bool) {
        // Dividing by 10.0 keeps the fraction that a whole-number division would drop: 10 shows as
        // 1.0 with the user's separator, while zero is written as a bare 0.
        const int32_t p = f.AsInteger();
        text = p == 0 ? std::string("0") : Decimal(p / 10.0, 3, 1);
    };
}

void T_DMData::SetDirEknm(const std::string& folder, std::string_view code) {
    // An empty code would turn "xxPO.DBF" into "PO.DBF", and the next change of project would then
    // cut away "PO" itself.
    if (IsBlankStr(code)) return;
    // tpo stands for all components here, since they are pointed at a folder together. The code is
    // compared exactly, so a difference in case alone also re-points.
    const bool repointed = folder != tpo.DatabaseName() || code != prefix_;
    if (repointed) {
        prefix_ = std::string(code);
        told_ = false;
        for (tdataset* ds : components_) {
            ds->Close();
            if (auto* table = dynamic_cast<ttable*>(ds)) {
                table->SetDatabaseName(folder);
                const std::string& name = table->TableName();
                // The first two characters give way to the new code: "xxPO.DBF" becomes
                // "ABPO.DBF", and "CDPO.DBF" at the next project. The cut has a fixed length, so
                // this relies on codes of two characters.
                table->SetTableName(prefix_ + (name.size() > 2 ? name.substr(2) : std::string()));
                table->SetReadOnly(false);
            } else if (auto* query = dynamic_cast<tquery*>(ds)) {
                query->SetDatabaseName(folder);
            }
        }
    }
    // Tables that cannot be opened (a folder without the project's tables, a code that
    // names none) are told in one message.
    std::vector<ttable*> tables;
    // Only tables are opened; the queries stay closed after a re-pointing until something opens
    // them, as getinfodatapo does with qDV1.
    for (tdataset* ds : components_)
        if (auto* table = dynamic_cast<ttable*>(ds)) tables.push_back(table);
    const std::string failed = OpenClosedTables(tables);
    // Every refresh of the windows points the module again: tables that stay missing were
    // told once, when it was pointed at them.
    if (!failed.empty() && !told_) ShowPlainMessage(failed);
    // A call in which everything opens clears the mark, so a table that fails later is told again
    // even though the project has not changed.
    told_ = !failed.empty();
}

// The pointing itself is kept: SetDirEknm with the same folder and code skips the re-pointing but
// opens the closed tables again.
void T_DMData::CloseAllTables() {
    for (tdataset* ds : components_)
        ds->Close();
}

void T_DMData::ReadChangedTables(std::initializer_list<ttable*> tables) {
    // Refreshing only in the Browse state keeps the unsaved values of a row under edit. A failed
    // refresh is ignored and does not stop the tables after it.
    for (ttable* table : tables)
        if (table->Active() && table->State() == tdatasetstate::Browse) (void)table->Refresh();
}

// ---- information rows ----------------------------------------------------------------------

// The keys of texts that come from a map are converted from MIK first, as every table
// operation does with map texts; texts from tables and windows are Windows-1251 already.
int T_DMData::getinfodatapo(std::string_view otdel, std::string_view pod, bool fromMap) {
    // Runs before any test because every path returns 21: a sub-compartment that is not found
    // still needs the captions of this panel, not those of the one shown before.
    ResetInfoValues(InfoCaptionsPod());
    const std::string otdelKey = OtdelKey(TrimSpaces(fromMap ? OemToAnsiStr(otdel) : std::string(otdel)));
    const std::string podKey = PodKey(TrimSpaces(fromMap ? OemToAnsiStr(pod) : std::string(pod)));
    // A successful search leaves tpo on the found row, which the reads below depend on; whatever
    // else shows tpo moves there too.
    if (!tpo.Active() || !tpo.Locate("OTDEL;POD", {otdelKey, podKey})) return 21;

    InfoValues()[0].value = otdelKey;
    InfoValues()[1].value = podKey;
    InfoValues()[2].value = DoubleToStrHalfAway(FloatOf(tpo, "XA"), 7, 1);
    InfoValues()[4].value = NameOf(nom_.tNVP, "VP", ValueOf(tpo, "VP"));
    InfoValues()[5].value = NameOf(nom_.tNVS, "VS", ValueOf(tpo, "VS"));
    InfoValues()[6].value = NameOf(nom_.tNVT, "VT", ValueOf(tpo, "VT"));
    InfoValues()[7].value = NameOf(nom_.tNVG, "VG", ValueOf(tpo, "VG"));
    InfoValues()[8].value = NameOf(tZE, "ZEML", ValueOf(tpo, "ZEML"));
    InfoValues()[9].value = NameOf(nom_.tNKLAS, "KLAS", ValueOf(tpo, "KLAS"));
    // A row with a blank key may have been found above. It shows its own values, but no tree
    // species are searched for it.
    if (IsBlankStr(otdel) || IsBlankStr(pod)) return 21;

    // The main species of the main storey: the first storey-2 row by number. The keys and
    // the table's name are bound and quoted, never written into the statement as they are.
    qDV1.Close();
    qDV1.SetSQL("select * from " + SqlQuote(tDV.TableName()) +
                " where OTDEL=:otdel and POD=:pod AND ET=2 ORDER by NUMBER");
    qDV1.SetParam("otdel", otdelKey);
    qDV1.SetParam("pod", podKey);
    // The opened query stands on its first row, the one with the lowest number. Without a storey-2
    // row, or when the query fails, rows 10 to 20 stay as the reset left them.
    if (qDV1.Open().ok() && Readable(qDV1)) {
        const char* const rows[] = {"dvname", "etname", "U", "prname", "W", "P", "H", "B", "D"};
        // The names follow the captions from index 10: dvname fills row 10 and D, the ninth name,
        // fills row 18. The two stock values after the loop take rows 19 and 20.
        for (size_t i = 0; i < std::size(rows); ++i)
            InfoValues()[10 + i].value = DisplayOf(qDV1, rows[i]);
        InfoValues()[19].value = DoubleToStrHalfAway(FloatOf(qDV1, "HOARD"), 1, 0);
        InfoValues()[20].value = DoubleToStrHalfAway(FloatOf(qDV1, "HOARDH"), 1, 0);
    }
    // Closed on success and failure alike, so that no rows or keys of this sub-compartment remain
    // in the query between calls.
    qDV1.Close();
    qDV1.ClearParams();
    return 21;
}

int T_DMData::getinfodatao(std::string_view otdel, bool fromMap) {
    ResetInfoValues(InfoCaptionsOtdel());
    const std::string key = OtdelKey(TrimSpaces(fromMap ? OemToAnsiStr(otdel) : std::string(otdel)));
    if (!tOtdeli.Active()) return 7;
    // Searches by the OTDEL index selected in the constructor and moves tOtdeli, which also brings
    // tOTPOD to the sub-compartments of the found compartment.
    Result<bool> found = tOtdeli.FindKey({key});
    if (!found.ok() || !found.value()) return 7;
    InfoValues()[0].value = key;
    InfoValues()[1].value = DoubleToStrHalfAway(FloatOf(tOtdeli, "XA"), 7, 1);
    InfoValues()[2].value = NameOf(tTU, "TU", ValueOf(tOtdeli, "TU"));
    InfoValues()[3].value = std::to_string(IntOf(tOtdeli, "SL"));
    InfoValues()[4].value = NameOf(nom_.tNVT, "VT", ValueOf(tOtdeli, "VT"));
    // The code is named PO in the compartment table but OP in the code list.
    InfoValues()[5].value = NameOf(nom_.tNPOP, "OP", ValueOf(tOtdeli, "PO"));
    // Right only after the search above: through the master link tOTPOD holds just the rows of the
    // current compartment, so its row count is the number of sub-compartments.
    InfoValues()[6].value = std::to_string(tOTPOD.RecordCount());
    return 7;
}

// ---- the tree-species correction -----------------------------------------------------------

// The rows are read by sub-compartment and number, so that "the first row of each
// sub-compartment" is its first by number; every value goes into the statements bound.
Result<int64_t> T_DMData::FillTreeSpeciesAgeDensity(const std::string& mapFile, tfeedback* progress) {
    const std::string folder = SplitFileName(mapFile).folder;
    // The folder comes from the map file but the code from the module, so the module must already
    // be pointed at a project with the same code as the map's.
    const std::string table = SqlQuote(prefix_ + "dv.dbf");
    tquery rows("qFill");
    rows.SetDatabaseName(folder);
    rows.SetSQL("SELECT * FROM " + table +
                " po where ((po.otdel not like '%*%') and (po.pod not like '%*%')) and et=2 and (w>0 or p>0)"
                " order by otdel, pod, number");
    if (Status st = rows.Open(); !st.ok()) return st;
    const int count = rows.RecordCount();
    // Nothing to correct is a success with 0 changes, and the progress is left untouched.
    if (count == 0) return int64_t{0};
    if (progress) {
        progress->Reset(count);
        progress->SetCaption(W1251("Корекция на данните за дървесни видове на подотдели"));
    }

    // A second query object, because rows is still being walked while the updates run.
    tquery update("qUpdate");
    update.SetDatabaseName(folder);
    int64_t changed = 0;
    std::string lastOtdel, lastPod;
    bool first = true;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const std::string otdel = TextOf(rows, "OTDEL");
        const std::string pod = TextOf(rows, "POD");
        // The flag makes the very first row open a group even if its keys are empty and so equal
        // the initial last keys.
        if (first || otdel != lastOtdel || pod != lastPod) {
            // Both values come from this one row. With W=80 and P=0 only the age is copied; a
            // density in a later row of the same sub-compartment is not looked for.
            const std::pair<const char*, int32_t> values[] = {{"w", IntOf(rows, "W")}, {"p", IntOf(rows, "P")}};
            for (const auto& [column, value] : values) {
                if (value <= 0) continue;
                // Only the two literal column names and the quoted table name are joined into the
                // text. The condition et>1 takes in storey 2 as well, so a further main-storey row
                // without an age is filled too, while storey 1 is left alone. Filled values no
                // longer match, so a second run does not count them again.
                update.SetSQL("UPDATE " + table + " set " + column + "=:value where (" + column + "=0 or " + column +
                              " is null) and otdel=:otdel AND pod=:pod and et>1 ");
                update.SetParam("value", static_cast<double>(value));
                update.SetParam("otdel", otdel);
                update.SetParam("pod", pod);
                Result<int64_t> done = update.ExecSQL();
                // An error ends the run at once. Updates made for earlier sub-compartments are not
                // undone here, and their count is not returned.
                if (!done.ok()) return done.status();
                changed += done.value();
            }
            lastOtdel = otdel;
            lastPod = pod;
            first = false;
        }
        // Steps for each row read, including those that only repeat a sub-compartment, because the
        // total was set from the row count.
        if (progress) progress->StepBy(1);
    }
    return changed;
}

// ---- row readers ---------------------------------------------------------------------------

void ClearRecDV(trecdv& rec) {
    rec = trecdv{};
}
void ClearRecCO(trecco& rec) {
    rec = trecco{};
}
void ClearRecTU(trectu& rec) {
    rec = trectu{};
}
void ClearRecZE(trecze& rec) {
    rec = trecze{};
}

void ReadRecDV(trecdv& rec, tdataset& ds) {
    // The record keeps its earlier contents when there is no current row, so a caller that reuses
    // one clears it first with ClearRecDV. The other readers behave the same way.
    if (!Readable(ds)) return;
    rec.OTDEL = TextOf(ds, "OTDEL");
    rec.POD = TextOf(ds, "POD");
    rec.DAMRANGE = TextOf(ds, "DAMRANGE");
    const std::pair<const char*, int32_t trecdv::*> ints[] = {
        {"NUMBER", &trecdv::NUMBER}, {"DV", &trecdv::DV},         {"ET", &trecdv::ET},
        {"U", &trecdv::U},           {"PR", &trecdv::PR},         {"W", &trecdv::W},
        {"P", &trecdv::P},           {"H", &trecdv::H},           {"B", &trecdv::B},
        {"D", &trecdv::D},           {"HOARD", &trecdv::HOARD},   {"HOARDH", &trecdv::HOARDH},
        {"HOARDM", &trecdv::HOARDM}, {"HOARDK", &trecdv::HOARDK}, {"USAGEK", &trecdv::USAGEK},
        {"DAMAGE", &trecdv::DAMAGE}};
    // A whole-number column is added by one more pair in the list. A column the data set lacks
    // sets its member to 0 instead of keeping the old number.
    for (const auto& [name, member] : ints)
        rec.*member = IntOf(ds, name);
    // Read apart from the list because its member is a double and keeps the fraction.
    rec.USAGE = FloatOf(ds, "USAGE");
}

void ReadRecCO(trecco& rec, tdataset& ds) {
    if (!Readable(ds)) return;
    rec.OTDEL = TextOf(ds, "OTDEL");
    rec.POD = TextOf(ds, "POD");
    rec.SHEMAL = TextOf(ds, "SHEMAL");
    rec.NUMBER = IntOf(ds, "NUMBER");
    rec.DV = IntOf(ds, "DV");
    rec.U = IntOf(ds, "U");
    rec.B = IntOf(ds, "B");
    rec.AR = FloatOf(ds, "AR");
}

void ReadRecTU(trectu& rec, tdataset& ds) {
    if (!Readable(ds)) return;
    rec.NAME = TextOf(ds, "NAME");
    rec.TU = IntOf(ds, "TU");
    rec.NGO = IntOf(ds, "NGO");
    rec.NPO = IntOf(ds, "NPO");
    rec.NTL = IntOf(ds, "NTL");
    // AREA goes through the whole-number reader, while XA below keeps its decimals.
    rec.AREA = IntOf(ds, "AREA");
    rec.XA = FloatOf(ds, "XA");
}

void ReadRecZE(trecze& rec, tdataset& ds) {
    if (!Readable(ds)) return;
    // All three texts are overwritten, with an empty one where the data set lacks the column.
    rec.ZEML = TextOf(ds, "ZEML");
    rec.NAME = TextOf(ds, "NAME");
    rec.EKNM = TextOf(ds, "EKNM");
}

} // namespace qm
