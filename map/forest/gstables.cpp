#include "map/forest/gstables.h"

#include "core/textutil.h"
#include "db/cadastre/cadnom.h"
#include "db/forest/gs.h"

#include <string>

namespace qm {

bool tgstables::LabelInfo(std::string_view otdelNo, std::string_view podName, tpodlabelinfo& info) {
    tpodrec rec;
    if (!gs_.GetPod(otdelNo, podName, true, rec)) return false;
    std::string name;
    GetVtNames(std::to_string(rec.vt), name, info.TerritoryKind);
    GetVsNames(std::to_string(rec.vs), name, info.OwnershipKind);
    info.ForestKind = GetVgName(std::to_string(rec.vg));
    info.PodKind = GetVpShortName(std::to_string(rec.vp));
    info.Storey1.clear();
    info.Storey2.clear();
    if (!gs_.dv) return true;
    const std::unique_ptr<tdvlist> species = gs_.dv->GetList(otdelNo, podName);
    for (int32_t i = 0; i < species->Count(); ++i) {
        const tdvrec& row = *species->Row(i);
        std::string shortName;
        GetDvNames(row.dv, name, shortName);
        shortName = TrimSpaces(shortName);
        if (row.et == 2) info.Storey1.emplace_back(shortName, row.u);
        if (row.et == 3) info.Storey2.push_back(shortName);
    }
    return true;
}

bool tgstables::ReadRows(std::vector<tphotorow>& rows) {
    rows.clear();
    if (!gs_.pic || !gs_.pic->CheckOpen()) return false;
    DbfTable& table = gs_.pic->Table();
    for (table.First(); !table.Eof(); table.Next()) {
        tpicrec rec;
        gs_.pic->ReadPic(rec);
        rows.push_back({rec.pic_id, rec.pic_typ, rec.lon, rec.lat});
    }
    return true;
}

} // namespace qm
