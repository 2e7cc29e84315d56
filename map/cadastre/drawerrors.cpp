/*
 * Queues drawing failures for the window, letting each distinct text through once, and steers the
 * database layer's reports into that queue for as long as a guard lives.
 */
#include "map/cadastre/drawerrors.h"

#include <utility>

namespace qm {

void tdrawerrors::Record(const std::string& text) {
    if (known_.insert(text).second) pending_.push_back(text);
}

std::vector<std::string> tdrawerrors::Take() {
    return std::exchange(pending_, {});
}

tdrawreportguard::tdrawreportguard(tdrawerrors& errors)
    : previous_(SetDbReportHook(
          [&errors](const std::string& prefix, const std::string& text) { errors.Record(prefix + text); })) {}

tdrawreportguard::~tdrawreportguard() {
    SetDbReportHook(std::move(previous_));
}

} // namespace qm
