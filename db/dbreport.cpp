/*
 * Passes database failures to one replaceable hook held in a function-local static, so it exists
 * even for a report made during static initialisation.
 */
#include "db/dbreport.h"

#include "core/codepage.h"

#include <cstdio>

namespace qm {

static DbReportHook& Hook() {
    static DbReportHook hook;
    return hook;
}

void SetDbReportHook(DbReportHook hook) {
    Hook() = std::move(hook);
}

void DbReport(const std::string& prefix, const std::string& text) {
    if (Hook()) {
        Hook()(prefix, text);
        return;
    }
    std::fprintf(stderr, "%s\n", Win1251ToUtf8(prefix + text).c_str());
}

} // namespace qm
