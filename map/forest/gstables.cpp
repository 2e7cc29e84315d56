/*
 * Builds label texts and photo rows on top of the base class's inventory answers. LabelInfo turns
 * the codes of a kept label row into names, then sorts the species rows into two storeys. Since
 * those names come from code tables, Generation and LookAtDisk extend the base versions with these
 * tables.
 */
#include "map/forest/gstables.h"

#include "core/textutil.h"
#include "db/cadastre/cadnom.h"
#include "db/forest/gs.h"

#include <string>

namespace qm {

bool tgstables::LabelInfo(std::string_view otdelNo, std::string_view podName, uint32_t parts, tpodlabelinfo& info) {
    tpodlabelrow row;
    if (!gs_.po || !labelRows_.PodRow(*gs_.po, otdelNo, podName, row)) return false;
    if (parts & lpTerritoryKind) info.TerritoryKind = VtShortName(row.vt);
    if (parts & lpOwnershipKind) info.OwnershipKind = VsShortName(row.vs);
    if (parts & lpForestKind) info.ForestKind = VgName(row.vg);
    if (parts & lpPodKind) info.PodKind = VpShortName(row.vp);
    // The storeys are emptied even when not asked for, whereas a kind text outside parts keeps its
    // old content.
    info.Storey1.clear();
    info.Storey2.clear();
    if (!gs_.dv || !(parts & (lpStorey1 | lpStorey2))) return true;
    labelRows_.SpeciesRows(*gs_.dv, otdelNo, podName, species_);
    for (const tdvlabelrow& species : species_) {
        // A row has one et value, so at most one flag is true and shortName is moved only once.
        const bool first = species.et == 2 && (parts & lpStorey1), second = species.et == 3 && (parts & lpStorey2);
        if (!first && !second) continue;
        std::string shortName = TrimSpaces(DvShortName(species.dv));
        if (first) info.Storey1.emplace_back(std::move(shortName), species.u);
        if (second) info.Storey2.push_back(std::move(shortName));
    }
    return true;
}

uint64_t tgstables::Generation() {
    return tgspodtable::Generation() + LabelCodeTablesGeneration();
}

void tgstables::LookAtDisk() {
    tgspodtable::LookAtDisk();
    LookAtLabelCodeTables();
}

bool tgstables::ReadRows(std::vector<tphotorow>& rows) {
    // Cleared before the table is tested, so a false answer comes with no rows.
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
