/*
 * Describes the code lists the browser can show and holds the SQL that reads and changes the
 * project's unit and territory tables. A list's number is its index in one static array, and the
 * rules on searching and permitted actions are written as ranges of that number. Project tables
 * are named by the enterprise code plus a suffix, in the given folder. Reads go through SelectRows
 * and writes through RunSequence; a renumbering touches several tables, so it is also wrapped in
 * WriteKeepingTables. Deletes first look for rows that still use the number.
 */
#include "forest/nomlists.h"

#include "forest/forestsql.h"

#include "db/projects/tablesbefore.h"

#include "core/codepage.h"

#include <cstdlib>
#include <string>

namespace qm {

namespace {

// Position is the list number: tNGS is 0, tTU 1, tZE 11, tNOBLAST 34. Inserting or moving a row
// shifts every later number and breaks the ranges tested in NomListHasSearch and NomActionEnabled.
// Captions begin with a blank because NomListCaption joins them straight onto its fixed words.
const tnomlist kLists[kNomListCount] = {
    {" горски стопанства", "tNGS", "GS", "IME", "ngs.rtf"},
    {" горско-стопански участъци", "tTU", "TU", "NAME", "nltu.rtf"},
    {" вид подотдел", "tNVP", "VP", "NAME", "nvp.rtf"},
    {" вид сеч", "tNSECH", "SECH", "NAME", "nsech.rtf"},
    {" стопански класове", "tNKLAS", "KLAS", "NAME", "nstopkl.rtf"},
    {" месторастене", "tNMESTO", "MESTORASTE", "NAME", "nmesto.rtf"},
    {" предназначения", "tNPRED", "PRED", "NAME", "predn.rtf"},
    {" почвоподготовка", "tNPPOD", "PODG", "NAME", "pochvopod.rtf"},
    {" вид основна скала", "tNOSS", "OSS", "NAME", "oskala.rtf"},
    {" вид почва", "tNPOCHVA", "POCHVA", "NAME", "poch.rtf"},
    {" дървесен вид", "tNDV", "DV", "NAME", "ndv.rtf"},
    {" землища", "tZE", "ZEML", "EKNM", "nzeml.rtf"},
    {" землища", "tNZEML", "EKNM", "EKNM", "nzemls.rtf"},
    {" зони за местообитание по натура 2000", "tNN2kH", "COD", "IME", "nn2kh.rtf"},
    {" зони за птици по натура 2000", "tNN2kB", "COD", "IME", "nn2kb.rtf"},
    {" местообитание", "tnnatob", "MESTOOB", "NAME", "mestoob.rtf"},
    {" вид територия", "tNVT", "VT", "NAME", "vidter.rtf"},
    {" вид гори", "tNVG", "VG", "NAME", "vidgori.rtf"},
    {" вид собственост", "tNVS", "VS", "NAME", "vidsobs.rtf"},
    {" цел на произв.", "tNCELZA", "CEL", "NAME", "celproizv.rtf"},
    {" смесване", "tNSMES", "SMES", "NAME", "smesvane.rtf"},
    {" вид ерозия", "tNVIDERO", "EROZIA", "NAME", "vid_erozia.rtf"},
    {" паша", "tNPASHA", "PASHA", "NAME", "pasha.rtf"},
    {" богатство", "tNBOG", "BOG", "NAME", "bogatstvo.rtf"},
    {" ерозия", "tNEROZIA", "EROZIA", "NAME", "erozia.rtf"},
    {" влажност", "tNVL", "VLAGA", "NAME", "vlajnost.rtf"},
    {" дълбочина", "tNDEPTH", "DEPTH", "NAME", "depth.rtf"},
    {" каменливост", "tNKAMEN", "KAMEN", "NAME", "kamenlivost.rtf"},
    {" мех. състав", "tNMEHSAST", "SASTAV", "NAME", "meh_sust.rtf"},
    {" строеж", "tNSTROEJ", "STROEJ", "NAME", "stroej.rtf"},
    {" състояние", "tNSAST", "SAST", "NAME", "state.rtf"},
    {" релеф", "tNRELEF", "RELEF", "NAME", "relef.rtf"},
    {" изложение", "tNIZL", "IZL", "NAME", "izl.rtf"},
    {" подпояс", "tNPODPOAS", "PODPOAS", "NAME", "podpoas.rtf"},
    {" област", "tNOBLAST", "OBLAST", "NAME", "oblast.rtf"},
};

// Numbers travel to and from SQL as doubles, which hold every 32-bit integer exactly.
double D(int32_t v) {
    return static_cast<double>(v);
}

Result<int32_t> MaxOf(const std::string& folder, const std::string& table, const char* column) {
    auto rows = SelectRows(folder, {std::string("select max(") + column + ") from " + TableRef(table), {}});
    if (!rows.ok()) return rows.status();
    if (rows.value().empty() || rows.value()[0].empty()) return 0;
    const double* v = std::get_if<double>(&rows.value()[0][0]);
    // An empty table has no maximum, so the cell holds no double and the result is 0. A failed
    // query is returned as an error instead, so 0 is not mistaken for one.
    return v ? static_cast<int32_t>(*v) : 0;
}

// Errs towards "in use": a wrong yes only refuses a delete, while a wrong no would leave rows
// pointing at a number that is gone.
bool Any(const std::string& folder, const std::string& table, const char* column, int32_t value) {
    auto rows = SelectRows(folder, {"SELECT * from " + TableRef(table) + " where " + column + "=?", {D(value)}});
    return !rows.ok() || !rows.value().empty(); // an unreadable table counts as using it
}

// Builds the update and its reverse from one text by swapping the parameters. For 3 to 7, run sets
// 7 where the column is 3, and undo sets 3 where it is 7. The target number must be free
// beforehand, since rows already at 7 would merge with the moved ones and undo could not tell them
// apart.
tsqlstep RenumberStep(const std::string& table, const char* column, int32_t from, int32_t to) {
    tsqlstep s;
    s.table = table;
    const std::string head = "UPDATE " + TableRef(table) + " SET " + column + "=? where " + column + "=?";
    s.run = {head, {D(to), D(from)}};
    s.undo = {head, {D(from), D(to)}};
    return s;
}

} // namespace

const tnomlist* NomList(int list) {
    // An out-of-range number gives null, which NomListCaption turns into a caption without a list
    // name.
    return list >= 0 && list < kNomListCount ? &kLists[list] : nullptr;
}

std::string NomListCaption(int list) {
    const tnomlist* l = NomList(list);
    return W1251("Избор на") + (l ? W1251(l->caption) : std::string());
}

bool IsProjectList(int list) {
    return list == kListForestUnits || list == kListLandTerritories;
}

bool NomListHasSearch(int list) {
    return list >= 12 && list <= 34;
}

// Answers by exclusion: whatever the two tests do not refuse is allowed. List 13 refuses all four
// row actions, while list 16 falls through to true, as do the project's lists 1 and 11.
bool NomActionEnabled(int list, tnomaction action) {
    if (list == 0 || list == kListNationalTerritories)
        return !(action == naEdit || action == naNew || action == naDelete);
    if ((list >= 2 && list <= 10) || (list >= 13 && list <= 15))
        return !(action == naEdit || action == naNew || action == naDelete || action == naRenumber);
    return true;
}

// Has three outcomes: an error when the query fails, an empty optional when nothing was asked or
// found, and otherwise the code of the first match.
Result<std::optional<std::string>> SearchNationalTerritory(const std::string& programFolder, std::string_view codePart,
                                                           std::string_view namePart) {
    if (codePart.empty() && namePart.empty()) return std::optional<std::string>();
    tsqlstatement st;
    st.sql = "select EKNM from 'nzeml.dbf' where ";
    if (!codePart.empty()) {
        // The percent sign is added to the bound value, making this a prefix search that ignores
        // case. A code part "12" with no name gives UPPER(EKNM) LIKE UPPER('12%').
        st.sql += "UPPER(EKNM) LIKE UPPER(?)";
        st.params.emplace_back(std::string(codePart) + "%");
    }
    if (!namePart.empty()) {
        // The joining "and" is added only when the code condition was written before it; the
        // parameters are appended in the same order as their question marks.
        st.sql += std::string(codePart.empty() ? "" : " and ") + "UPPER(IME) like UPPER(?)";
        st.params.emplace_back(std::string(namePart) + "%");
    }
    // Sorting makes the row taken below the lowest matching code, not whichever the table holds
    // first.
    st.sql += " ORDER BY EKNM";
    auto rows = SelectRows(programFolder, st);
    if (!rows.ok()) return rows.status();
    if (rows.value().empty() || rows.value()[0].empty()) return std::optional<std::string>();
    const std::string* s = std::get_if<std::string>(&rows.value()[0][0]);
    return std::optional<std::string>(s ? *s : std::string());
}

Result<int32_t> MaxTU(const std::string& folder, std::string_view code) {
    // The enterprise code is the file name's prefix, so code "07" reads 07tu.dbf.
    return MaxOf(folder, std::string(code) + "tu.dbf", "tu");
}

Result<int32_t> MaxZeml(const std::string& folder, std::string_view code) {
    return MaxOf(folder, std::string(code) + "ze.dbf", "zeml");
}

bool TUExists(const std::string& folder, std::string_view code, int32_t tu) {
    auto rows =
        SelectRows(folder, {"SELECT TU FROM " + TableRef(std::string(code) + "tu.dbf") + " where tu=?", {D(tu)}});
    // A failed read also gives false, so false means "no such row was seen" and not that the
    // number is proven free.
    return rows.ok() && !rows.value().empty();
}

bool ZemlExists(const std::string& folder, std::string_view code, int32_t zeml) {
    auto rows =
        SelectRows(folder, {"SELECT ZEML FROM " + TableRef(std::string(code) + "ze.dbf") + " where ZEML=?", {D(zeml)}});
    return rows.ok() && !rows.value().empty();
}

// Does not look for an existing row with this number; TUExists answers that question. The
// remaining columns named here start at zero.
Status InsertTU(const std::string& folder, std::string_view code, int32_t tu, std::string_view name) {
    tsqlstep s;
    s.table = std::string(code) + "tu.dbf";
    s.run = {"INSERT INTO " + TableRef(s.table) + " (TU,NAME,NGO,NPO,NTL,AREA,XA) VALUES(?,?,0,0,0,0,0.0)",
             {D(tu), std::string(name)}};
    return RunSequence(folder, {s});
}

Status UpdateTUName(const std::string& folder, std::string_view code, int32_t tu, std::string_view name) {
    tsqlstep s;
    s.table = std::string(code) + "tu.dbf";
    // TU is set to the value it is matched on, so only the name changes. Moving a unit to another
    // number goes through RenumberTURows, which takes the dependent tables along.
    s.run = {"UPDATE " + TableRef(s.table) + " SET TU=?,NAME=? where TU=?", {D(tu), std::string(name), D(tu)}};
    return RunSequence(folder, {s});
}

Status InsertZeml(const std::string& folder, std::string_view code, const trecze& rec) {
    tsqlstep s;
    s.table = std::string(code) + "ze.dbf";
    s.run = {"INSERT INTO " + TableRef(s.table) + " (ZEML,NAME,EKNM) VALUES(?,?,?)",
             {D(std::atoi(rec.ZEML.c_str())), rec.NAME, rec.EKNM}};
    return RunSequence(folder, {s});
}

Status UpdateZeml(const std::string& folder, std::string_view code, const trecze& rec) {
    tsqlstep s;
    s.table = std::string(code) + "ze.dbf";
    // One converted value serves as both the new ZEML and the match, so the row's number cannot
    // change here.
    const double z = D(std::atoi(rec.ZEML.c_str()));
    s.run = {"UPDATE " + TableRef(s.table) + " SET ZEML=?,NAME=?,EKNM=? where ZEML=?", {z, rec.NAME, rec.EKNM, z}};
    return RunSequence(folder, {s});
}

// False means the unit is still used, or that its use could not be ruled out; an error status
// means the delete itself failed.
Result<bool> DeleteTUIfUnused(const std::string& folder, std::string_view code, int32_t tu) {
    const std::string c(code);
    // Units are referred to from both the o and po tables, so both must be free of the number
    // before the list row goes.
    if (Any(folder, c + "o.dbf", "TU", tu) || Any(folder, c + "po.dbf", "TU", tu)) return false;
    tsqlstep s;
    s.table = c + "tu.dbf";
    s.deleteFrom = true;
    s.where = "TU=?";
    s.whereParams = {D(tu)};
    if (Status st = RunSequence(folder, {s}); !st.ok()) return st;
    return true;
}

Result<bool> DeleteZemlIfUnused(const std::string& folder, std::string_view code, int32_t zeml) {
    const std::string c(code);
    // Only the po table is searched for territories, matching the pair of tables that
    // RenumberZemlRows updates.
    if (Any(folder, c + "po.dbf", "ZEML", zeml)) return false;
    tsqlstep s;
    s.table = c + "ze.dbf";
    s.deleteFrom = true;
    s.where = "ZEML=?";
    s.whereParams = {D(zeml)};
    if (Status st = RunSequence(folder, {s}); !st.ok()) return st;
    return true;
}

// Moves the list row and the rows that refer to it together. Going from 3 to 7 runs the same
// update on the tu, o and po tables in turn. The new number must not be in use already, or two
// units would become one.
Status RenumberTURows(const std::string& folder, std::string_view code, int32_t oldTu, int32_t newTu) {
    const std::string c(code);
    const std::vector<std::string> tables = {c + "tu.dbf", c + "o.dbf", c + "po.dbf"};
    // Checked before anything is kept or written, so a table that cannot be written refuses the
    // command with no row changed.
    if (Status st = CheckTablesWritable(folder, tables); !st.ok()) return st;
    std::vector<tsqlstep> steps;
    for (const std::string& t : tables)
        steps.push_back(RenumberStep(t, "TU", oldTu, newTu));
    // Kept until the last table is written: stopped part way, the program would leave
    // compartments under a unit the list no longer has.
    return WriteKeepingTables(folder,
                              W1251("Преномериране на горскостопански участък ") + std::to_string(oldTu) +
                                  W1251(" в ") + std::to_string(newTu),
                              tables, [&] { return RunSequence(folder, steps, tsequenceundo::keptTables); });
}

Status RenumberZemlRows(const std::string& folder, std::string_view code, int32_t oldZeml, int32_t newZeml) {
    const std::string c(code);
    const std::vector<std::string> tables = {c + "po.dbf", c + "ze.dbf"};
    if (Status st = CheckTablesWritable(folder, tables); !st.ok()) return st;
    std::vector<tsqlstep> steps;
    for (const std::string& t : tables)
        steps.push_back(RenumberStep(t, "ZEML", oldZeml, newZeml));
    // As with units, keptTables tells RunSequence that undoing rests on the tables kept by this
    // wrapper, so the two must stay together.
    return WriteKeepingTables(
        folder, W1251("Преномериране на землище ") + std::to_string(oldZeml) + W1251(" в ") + std::to_string(newZeml),
        tables, [&] { return RunSequence(folder, steps, tsequenceundo::keptTables); });
}

} // namespace qm
