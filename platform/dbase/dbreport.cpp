#include "platform/dbase/dbreport.h"

#include "core/messagedialogs.h"

#include <utility>

namespace qm {

static DbReportHook& Hook() {
    static DbReportHook hook;
    return hook;
}

DbReportHook SetDbReportHook(DbReportHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void DbReport(const std::string& prefix, const std::string& text) {
    if (Hook()) {
        Hook()(prefix, text);
        return;
    }
    ShowPlainMessage(prefix + text);
}

} // namespace qm
