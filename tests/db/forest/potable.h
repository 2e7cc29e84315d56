// A sub-compartment table as another program writes it, for the tests of what the table
// objects make of a file whose columns stand in another order.
#pragma once

#include "db/forest/invtables.h"
#include "db/forest/keys.h"

#include "core/codepage.h"
#include "tests/support/dbf_test_support.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::test {

// What a map's label reads of a sub-compartment.
struct tlabelvalues {
    int32_t vt = 0, vg = 0, vp = 0;
    double larea = 0;
    bool operator==(const tlabelvalues&) const = default;
};

inline void PrintTo(const tlabelvalues& v, std::ostream* os) {
    *os << "vt " << v.vt << " vg " << v.vg << " vp " << v.vp << " larea " << v.larea;
}

// Writes "ABpo.DBF" into the folder with the columns of the field list (in reverse order
// when asked) and one row of the compartment and sub-compartment (Windows-1251 texts) with
// the values. The file is written beside and renamed into place, as a rebuilt table arrives.
inline void WritePoTable(const std::filesystem::path& folder, bool reversed, const std::string& otdel,
                         const std::string& pod, const tlabelvalues& v) {
    std::vector<DbfFieldDef> defs;
    for (const tdefrec& f : PoFieldList())
        defs.push_back(DbfFieldOf(f));
    if (reversed) std::reverse(defs.begin(), defs.end());
    std::vector<DbfValue> row(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        const std::string& name = defs[i].name;
        if (name == "OTDEL") row[i] = OtdelKey(otdel);
        if (name == "POD") row[i] = PodKey(pod);
        if (name == "VT") row[i] = double(v.vt);
        if (name == "VG") row[i] = double(v.vg);
        if (name == "VP") row[i] = double(v.vp);
        if (name == "LAREA") row[i] = v.larea;
    }
    const std::filesystem::path temp = folder / "NEWPO.DBF";
    MakeDbf(temp, defs, {row});
    std::filesystem::rename(temp, folder / "ABpo.DBF");
}

} // namespace qm::test
