// The project's tables behind a forest map document, read and written through its
// forest-enterprise data set (`tgs`): the sub-compartment table (project areas, areas
// written back, the inventory lines of labels) and the photo table. A data set whose
// tables are not open answers as a project without rows.
//
// Compartment numbers and sub-compartment names come from the map (MIK); the texts handed
// back are Windows-1251. Main thread only.
#pragma once

#include "db/forest/invtables.h"
#include "map/forest/gslinks.h"
#include "map/tablelinks.h"

#include <vector>

namespace qm {

class tgs;

// The sub-compartment side comes whole from tgspodtable; this adds the label lines and
// the photo rows.
class tgstables : public tgspodtable, public tphototable {
public:
    explicit tgstables(tgs& gs) : tgspodtable(gs) {}

    // The short names of the territory, ownership and sub-compartment kinds, the name of the
    // forest kind, and the tree species of the first storey (with their shares) and of the
    // second, as far as asked for.
    bool LabelInfo(std::string_view otdelNo, std::string_view podName, uint32_t parts, tpodlabelinfo& info) override;
    // The labels show names from the code tables of the program folder as well: their
    // writes move the generation too, and a look at the disk looks at them.
    uint64_t Generation() override;
    void LookAtDisk() override;
    // The photo table's rows in table order: number, kind and WGS84 position.
    bool ReadRows(std::vector<tphotorow>& rows) override;

private:
    std::vector<tdvlabelrow> species_; // kept between labels: one allocation for a drawing
};

} // namespace qm
