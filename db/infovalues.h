// The rows of the main window's information panel: (caption, value) pairs that the data
// modules fill for the compartment, sub-compartment or parcel under the pointer, and the
// panel shows. Texts are Windows-1251. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace qm {

struct tinfodat {
    std::string caption;
    std::string value;
};

// The panel's rows, replaced by each data module that fills them.
extern std::vector<tinfodat> InfoValues;

// InfoValues := one row per caption, each with an empty value.
void ResetInfoValues(const std::vector<std::string>& captions);

} // namespace qm
