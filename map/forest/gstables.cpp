#include "map/forest/gstables.h"

#include "core/textutil.h"
#include "db/cadastre/cadnom.h"
#include "db/forest/gs.h"

#include <string>

namespace qm {

bool tgstables::LabelInfo(std::string_view otdelNo, std::string_view podName, tpodlabelinfo& info) {
    tpodlabelrow row;
    if (!gs_.po || !gs_.po->FindLabelRow(otdelNo, podName, true, row)) return false;
    std::string name;
    GetVtNames(std::to_string(row.vt), name, info.TerritoryKind);
    GetVsNames(std::to_string(row.vs), name, info.OwnershipKind);
    info.ForestKind = GetVgName(std::to_string(row.vg));
    info.PodKind = GetVpShortName(std::to_string(row.vp));
    info.Storey1.clear();
    info.Storey2.clear();
    if (!gs_.dv) return true;
    gs_.dv->GetLabelRows(otdelNo, podName, species_);
    for (const tdvlabelrow& species : species_) {
        if (species.et != 2 && species.et != 3) continue;
        std::string shortName;
        GetDvNames(species.dv, name, shortName);
        shortName = TrimSpaces(shortName);
        if (species.et == 2) info.Storey1.emplace_back(std::move(shortName), species.u);
        if (species.et == 3) info.Storey2.push_back(std::move(shortName));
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
