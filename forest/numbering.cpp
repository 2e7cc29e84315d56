/*
 * Deletes and renumbers compartments and sub-compartments across a project's inventory tables, and
 * answers the key questions that come before such a change. Each change checks its whole table
 * list with CheckTablesWritable, builds one step per table and hands both to RunKept. Keys are
 * used as stored and trimmed only for messages. The rename functions do not test whether the new
 * key is free, so PodExists, OtdelExists or OtdelRenumberClashes has to be asked first.
 */
#include "forest/numbering.h"

#include "forest/forestsql.h"

#include "db/projects/tablesbefore.h"

#include "core/codepage.h"
#include "core/textutil.h"

namespace qm {

namespace {

// One condition and one set of parameters serve each table, so each must have the columns named in
// the condition. The steps carry no undo statement, so taking a deletion back depends on the
// copies RunKept keeps.
std::vector<tsqlstep> DeleteSteps(const std::vector<std::string>& tables, const std::string& where,
                                  const std::vector<DbfValue>& params) {
    std::vector<tsqlstep> steps;
    for (const std::string& t : tables) {
        tsqlstep s;
        s.table = t;
        s.deleteFrom = true;
        s.where = where;
        s.whereParams = params;
        steps.push_back(std::move(s));
    }
    return steps;
}

// A sub-compartment as the commands' names show it: "отдел 12 подотдел а".
std::string PodName(std::string_view otdel, std::string_view pod) {
    // Only the literals go through W1251, because the keys are Windows-1251 already.
    return W1251("отдел ") + TrimSpaces(otdel) + W1251(" подотдел ") + TrimSpaces(pod);
}

// Runs the steps over the four tables with the tables kept until the last is written: a
// step that fails, or the program stopped part way, puts them back from their copies.
Status RunKept(const tinventory& inv, const std::string& command, const std::vector<std::string>& tables,
               const std::vector<tsqlstep>& steps) {
    // The list of tables must cover each table the steps change; a step on any other table would
    // have no copy to go back to.
    return WriteKeepingTables(inv.folder, command, tables,
                              [&] { return RunSequence(inv.folder, steps, tsequenceundo::keptTables); });
}

std::string Text(const DbfValue& v) {
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

} // namespace

// Blanks alone count as empty. The compartment is tested first, so when both are missing the
// message names the compartment.
Status CheckPodNumbers(std::string_view otdel, std::string_view pod) {
    if (TrimSpaces(otdel).empty()) return Status(1, W1251("Не е въведен номер на отдел. Подотделът не е записан."));
    if (TrimSpaces(pod).empty()) return Status(1, W1251("Не е въведен номер на подотдел. Подотделът не е записан."));
    return Status();
}

// The key is bound as given, without padding or trimming. A read that fails gives false, the same
// as an absent key.
bool PodExists(const tinventory& inv, std::string_view otdel, std::string_view pod) {
    auto rows = SelectRows(inv.folder, {"SELECT OTDEL,POD FROM " + TableRef(inv.poTable) + " WHERE OTDEL=? and POD=?",
                                        {std::string(otdel), std::string(pod)}});
    return rows.ok() && !rows.value().empty();
}

bool OtdelExists(const tinventory& inv, std::string_view otdel) {
    auto rows = SelectRows(inv.folder,
                           {"SELECT OTDEL FROM " + TableRef(inv.OTable()) + " WHERE OTDEL=?", {std::string(otdel)}});
    return rows.ok() && !rows.value().empty();
}

// The numbers are returned untrimmed, so OtdelRenumberClashes can bind them again as keys. A
// failed read gives an empty list.
std::vector<std::string> PodsOfOtdel(const tinventory& inv, std::string_view otdel) {
    std::vector<std::string> pods;
    auto rows = SelectRows(inv.folder,
                           {"SELECT OTDEL,POD FROM " + TableRef(inv.poTable) + " WHERE OTDEL=?", {std::string(otdel)}});
    if (rows.ok())
        for (const auto& r : rows.value())
            if (r.size() >= 2) pods.push_back(Text(r[1]));
    return pods;
}

// None of the columns that PodFields marks as Text, such as SHEMA or EXPLAN1, is listed here.
const std::vector<std::string>& NewPodZeroFields() {
    static const std::vector<std::string> fields = {
        "AREA",     "XA",       "NTL",   "TU",       "ZEML",   "VT",         "VG",     "VP",     "KLAS",   "PRED1",
        "PRED2",    "PRED3",    "PRED4", "PRED5",    "PRED6",  "PRED7",      "PRED8",  "PRED9",  "PRED10", "OBLAST",
        "PODPOAS",  "WISO",     "IZL",   "RELEF",    "NAKLON", "MESTORASTE", "STROEJ", "STATUS", "POCHVA", "MEHS",
        "KAMEN",    "PLATNOST", "DEPTH", "WLAJNOST", "EROZIA", "OSNSKALA",   "NELESO", "BOGAT",  "PASHA",  "SECHGOD",
        "SECH1",    "SECH2",    "SECH3", "SECH4",    "SECH5",  "SECH6",      "SECH7",  "SECH8",  "SECH9",  "SECH10",
        "SECSECT",  "DV1",      "U1",    "PR1",      "W1",     "P1",         "H1",     "B1",     "D1",     "LAREA",
        "LR",       "DV2",      "U2",    "PR2",      "W2",     "P2",         "H2",     "B2",     "STALK",  "EROSION1",
        "EROSION2", "NASOKA",   "PCP1",  "PCPAREA1", "PCP2",   "PCPAREA2",   "MERGE",  "PURPOS", "VS"};
    return fields;
}

const std::vector<std::string>& NewOtdelZeroFields() {
    static const std::vector<std::string> fields = {"AREA", "XA", "SL", "NTL", "TU", "VT", "VO", "PO"};
    return fields;
}

// The o table is not in the list, so the compartment's own row stays even when its last
// sub-compartment goes.
Status DeletePodRows(const tinventory& inv, std::string_view otdel, std::string_view pod) {
    const std::vector<std::string> tables = {inv.poTable, inv.CoTable(), inv.DvTable()};
    if (Status st = CheckTablesWritable(inv.folder, tables); !st.ok()) return st;
    return RunKept(inv, W1251("Изтриване на ") + PodName(otdel, pod), tables,
                   DeleteSteps(tables, "OTDEL=? and POD=?", {std::string(otdel), std::string(pod)}));
}

Status RenamePodRows(const tinventory& inv, std::string_view oldOtdel, std::string_view oldPod,
                     std::string_view newOtdel, std::string_view newPod) {
    const std::vector<std::string> tables = {inv.poTable, inv.CoTable(), inv.DvTable()};
    if (Status st = CheckTablesWritable(inv.folder, tables); !st.ok()) return st;
    std::vector<tsqlstep> steps;
    for (const std::string& t : tables) {
        tsqlstep s;
        s.table = t;
        // Parameters bind in order, the SET values before those of WHERE. Moving 12/а to 13/б
        // binds 13, б, 12, а to run and 12, а, 13, б to undo. The undo finds its rows by the new
        // key alone, so rows that held that key beforehand would move as well.
        const std::string head = "UPDATE " + TableRef(t) + " SET OTDEL=?, POD=? WHERE OTDEL=? and POD=?";
        s.run = {head, {std::string(newOtdel), std::string(newPod), std::string(oldOtdel), std::string(oldPod)}};
        s.undo = {head, {std::string(oldOtdel), std::string(oldPod), std::string(newOtdel), std::string(newPod)}};
        steps.push_back(std::move(s));
    }
    return RunKept(inv, RenamePodCommand(oldOtdel, oldPod, newOtdel, newPod), tables, steps);
}

std::string RenamePodCommand(std::string_view oldOtdel, std::string_view oldPod, std::string_view newOtdel,
                             std::string_view newPod) {
    return W1251("Преномериране на ") + PodName(oldOtdel, oldPod) + W1251(" в ") + PodName(newOtdel, newPod);
}

Status DeleteOtdelRows(const tinventory& inv, std::string_view otdel) {
    const std::vector<std::string> tables = {inv.poTable, inv.CoTable(), inv.DvTable(), inv.OTable()};
    if (Status st = CheckTablesWritable(inv.folder, tables); !st.ok()) return st;
    return RunKept(inv, W1251("Изтриване на отдел ") + TrimSpaces(otdel), tables,
                   DeleteSteps(tables, "OTDEL=?", {std::string(otdel)}));
}

// POD is left alone, so each sub-compartment keeps its number under the new compartment. If both
// compartments hold а, two rows end up with one key.
Status RenameOtdelRows(const tinventory& inv, std::string_view oldOtdel, std::string_view newOtdel) {
    const std::vector<std::string> tables = {inv.OTable(), inv.poTable, inv.CoTable(), inv.DvTable()};
    if (Status st = CheckTablesWritable(inv.folder, tables); !st.ok()) return st;
    std::vector<tsqlstep> steps;
    for (const std::string& t : tables) {
        tsqlstep s;
        s.table = t;
        const std::string head = "UPDATE " + TableRef(t) + " SET OTDEL=? WHERE OTDEL=?";
        s.run = {head, {std::string(newOtdel), std::string(oldOtdel)}};
        s.undo = {head, {std::string(oldOtdel), std::string(newOtdel)}};
        steps.push_back(std::move(s));
    }
    return RunKept(inv,
                   W1251("Преномериране на отдел ") + TrimSpaces(oldOtdel) + W1251(" в отдел ") + TrimSpaces(newOtdel),
                   tables, steps);
}

// Use it only for a failure that came before the map was touched, since the added line is not
// checked against the map.
Status MapLeftAsItWas(const Status& failure) {
    if (failure.ok()) return failure;
    return Status(failure.code(), failure.message() + "\n" + W1251("Графиката не е променена."));
}

// With а and б in the old compartment and б in the new one, the second lookup finds the clash. A
// compartment that has sub-compartments clashes with its own number. The o table is not consulted.
bool OtdelRenumberClashes(const tinventory& inv, std::string_view oldOtdel, std::string_view newOtdel) {
    for (const std::string& pod : PodsOfOtdel(inv, oldOtdel))
        if (PodExists(inv, newOtdel, pod)) return true;
    return false;
}

} // namespace qm
