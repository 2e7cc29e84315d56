// The rows of the main window's information panel: a caption and a value each, filled by
// the data modules for the element the user points at (a sub-compartment, a compartment,
// a parcel) and shown by the panel. Texts are Windows-1251. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace qm {

struct tinfodat {
    std::string caption;
    std::string value;
};

// The program's one list of rows.
std::vector<tinfodat>& InfoValues();

// InfoValues() := one row per caption, each with an empty value.
void ResetInfoValues(const std::vector<std::string>& captions);

} // namespace qm
