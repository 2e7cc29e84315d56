#include "db/forest/gs.h"

#include "db/codes/lookups.h"

#include "core/codepage.h"
#include "platform/dbase/dbffolderlock.h"

#include <filesystem>

namespace qm {

tgs::~tgs() {
    FreeTables();
}

void tgs::FreeTables() {
    dv.reset();
    co.reset();
    po.reset();
    O.reset();
    tu.reset();
    ze.reset();
    sl.reset();
    poim.reset();
    pic.reset();
    folderLock_.reset(); // after the tables are closed
}

void tgs::FillIdentity() {
    const tgsinfo info = GetGsInfo(code);
    name = info.ime;
    eknm = info.eknm;
    sname = info.sname;
    vid = info.vid;
    rdgname = GetRdgName(code);
    // Taken after the lookups: an open on the way may have found a file changed.
    identityGeneration_ = EnterpriseLookupsGeneration();
}

void tgs::FollowIdentity() {
    if (identityGeneration_ != 0 && EnterpriseLookupsGeneration() != identityGeneration_) FillIdentity();
}

void tgs::Init(std::string_view enterpriseCode) {
    code = std::string(enterpriseCode);
    FillIdentity();
}

namespace {

template <class T> std::unique_ptr<T> MakeTable(const std::string& code, const std::string& mapPath) {
    auto table = std::make_unique<T>();
    table->Init(code, mapPath);
    return table;
}

} // namespace

void tgs::Open(std::string_view enterpriseCode, const std::string& mapPath) {
    code = AnsiUpperCase(enterpriseCode);
    FillIdentity();
    FreeTables();
    // The project stays held by this program while its tables are open here: a program
    // that opens it meanwhile is told (the opening code asks first and refuses then).
    Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(
        std::filesystem::path(mapPath).parent_path().empty() ? std::filesystem::path(".")
                                                             : std::filesystem::path(mapPath).parent_path());
    folderLock_ = held.ok() ? held.value() : nullptr;
    // Table objects report their own failures; errors are values, so every table of the
    // set is made even when an earlier one could not be opened.
    po = MakeTable<tpodbfile>(code, mapPath);
    dv = MakeTable<tdvdbfile>(code, mapPath);
    co = MakeTable<tcodbfile>(code, mapPath);
    O = MakeTable<todbfile>(code, mapPath);
    tu = MakeTable<ttudbfile>(code, mapPath);
    ze = MakeTable<tzedbfile>(code, mapPath);
    sl = MakeTable<tsldbfile>(code, mapPath);
    poim = MakeTable<tpoimdbfile>(code, mapPath);
    pic = MakeTable<tpicdbfile>(code, mapPath);
}

bool tgs::AllEmpty() {
    tdbfile* const order[] = {dv.get(), co.get(),   po.get(),  O.get(), tu.get(),
                              ze.get(), poim.get(), pic.get(), sl.get()};
    for (tdbfile* table : order)
        if (!table || !table->IsEmpty()) return false;
    return true;
}

void tgs::EmptyAll() {
    tdbfile* const order[] = {dv.get(), co.get(), po.get(),   O.get(),  tu.get(),
                              ze.get(), sl.get(), poim.get(), pic.get()};
    for (tdbfile* table : order)
        if (table) table->Empty();
}

void tgs::GetOtdel(std::string_view otdel, torec& rec) {
    if (O) {
        O->FindOtdel(otdel, rec);
        return;
    }
    rec.Clear(otdel);
}

void tgs::PutOtdel(std::string_view otdel, const torec& rec) {
    if (O) O->PutOtdel(otdel, rec);
}

bool tgs::GetPod(std::string_view otdel, std::string_view pod, bool fromDos, tpodrec& rec) {
    if (po) return po->FindPod(otdel, pod, fromDos, rec);
    rec.Clear(otdel, fromDos ? OemToAnsiStr(pod) : std::string(pod));
    return false;
}

void tgs::PutPic(tpicrec& rec) {
    if (pic) pic->PutPic(rec);
}

} // namespace qm
