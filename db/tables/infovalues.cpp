/*
 * Keeps one list, built on first use; a reset refills it in place, so references to old rows
 * become invalid.
 */
#include "db/tables/infovalues.h"

namespace qm {

std::vector<tinfodat>& InfoValues() {
    static std::vector<tinfodat> values;
    return values;
}

void ResetInfoValues(const std::vector<std::string>& captions) {
    std::vector<tinfodat>& rows = InfoValues();
    rows.clear();
    for (const std::string& caption : captions)
        rows.push_back({caption, {}});
}

} // namespace qm
