#include "db/infovalues.h"

namespace qm {

std::vector<tinfodat>& InfoValues() {
    static std::vector<tinfodat> values;
    return values;
}

} // namespace qm
