/*
 * Keeps the rows in one global list; a reset drops the old ones and adds the captions in the order
 * given.
 */
#include "db/infovalues.h"

namespace qm {

std::vector<tinfodat> InfoValues;

void ResetInfoValues(const std::vector<std::string>& captions) {
    InfoValues.clear();
    for (const std::string& caption : captions)
        InfoValues.push_back({caption, {}});
}

} // namespace qm
