/*
 * Answers code-to-name questions from three table objects made on demand and kept in one shared
 * holder. A query takes its object from LookupTable, Lookup places it on the row of the key and
 * copies the name, and Column then reads more fields from that same row. Column therefore belongs
 * after a successful Lookup, before another search moves the table.
 */
#include "db/codes/lookups.h"

#include "db/tables/dbfields.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"

#include <memory>

namespace qm {

void tlookupdbf::Init(const std::string& programFolder, const std::string& table, const std::string& keyColumn,
                      const std::string& nameColumn) {
    nameColumn_ = nameColumn;
    tdbfile::Init(programFolder + table, {keyColumn});
}

bool tlookupdbf::Lookup(std::string_view key, std::string& name) {
    name.clear();
    // Another program may have written the table since it was opened (the code tables of
    // the program folder are shared by every program that uses it): a stat, and the rows
    // read again when it changed, so that a name is never taken from rows no longer there.
    if (!CheckOpenFresh() || TagNames().empty()) return false;
    DbfTable& t = Table();
    // The key search goes through the current index, so the first tag is selected when none is.
    if (t.IndexName().empty()) (void)t.SetIndex(TagNames()[0]);
    Result<bool> found = t.FindKey({std::string(key)});
    if (!found.ok() || !found.value()) return false;
    name = FieldStr(t, BindField(t, nameColumn_));
    return true;
}

std::string tlookupdbf::Column(std::string_view column) {
    return FieldStr(Table(), BindField(Table(), column));
}

const std::array<std::string, 2>& EnterpriseKindNames() {
    static const std::array<std::string, 2> names = {W1251("ДГС"), W1251("ДЛС")};
    return names;
}

std::string EnterpriseKindName(int32_t vid) {
    // The range test comes before the cast: -1 gives an empty text instead of a huge index.
    return vid == 0 || vid == 1 ? EnterpriseKindNames()[static_cast<size_t>(vid)] : std::string();
}

namespace {

struct tlookups {
    std::unique_ptr<tlookupdbf> ngs, nzeml, nrdg;
};

tlookups& Lookups() {
    static tlookups lookups;
    return lookups;
}

tlookupdbf& LookupTable(std::unique_ptr<tlookupdbf>& slot, const char* table, const char* key, const char* name) {
    // The arguments and ProgramFolder count only on the call that fills the slot; later calls
    // return the same object.
    if (!slot) {
        slot = std::make_unique<tlookupdbf>();
        slot->Init(Engine().ProgramFolder, table, key, name);
    }
    return *slot;
}

} // namespace

tgsinfo GetGsInfo(std::string_view code) {
    tgsinfo info;
    tlookupdbf& ngs = LookupTable(Lookups().ngs, "ngs", "gs", "ime");
    if (!ngs.Lookup(code, info.ime)) return info;
    info.eknm = ngs.Column("eknm");
    info.sname = ngs.Column("sname");
    info.vid = FieldInt(ngs.Table(), BindField(ngs.Table(), "vid"));
    return info;
}

std::string GetZemlName(std::string_view eknm) {
    tlookupdbf& nzeml = LookupTable(Lookups().nzeml, "nzeml", "eknm", "ime");
    std::string ime;
    if (!nzeml.Lookup(eknm, ime)) return {};
    return LTrimSpaces(nzeml.Column("selo")) + ime;
}

std::string GetRdgName(std::string_view code) {
    tlookupdbf& nrdg = LookupTable(Lookups().nrdg, "nrdg", "rdg", "ime");
    std::string ime;
    // The result can be ignored because Lookup clears the name first. An empty code gives an empty
    // key here, not an exception.
    nrdg.Lookup(code.substr(0, 1), ime);
    return ime;
}

uint64_t EnterpriseLookupsGeneration() {
    tlookupdbf& ngs = LookupTable(Lookups().ngs, "ngs", "gs", "ime");
    tlookupdbf& nrdg = LookupTable(Lookups().nrdg, "nrdg", "rdg", "ime");
    ngs.LookAtDisk();
    nrdg.LookAtDisk();
    return ngs.Generation() + nrdg.Generation();
}

void FreeLookupTables() {
    // Destroys the objects, so a reference from LookupTable must not be kept across this call.
    Lookups() = tlookups{};
}

} // namespace qm
