/*
 * Routes each failure report to a single process-wide hook, or to the plain message box while that
 * hook is empty. A group swaps itself in as the hook, collects what arrives and puts the earlier
 * hook back when destroyed, so nested groups must end in reverse order of creation.
 */
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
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

std::string DbReportsText(const std::vector<std::string>& reports) {
    if (reports.empty()) return {};
    std::string text = reports.front();
    const size_t others = reports.size() - 1;
    if (others > 0)
        text += W1251(" (и още ") + std::to_string(others) +
                (others == 1 ? W1251(" грешка с таблиците)") : W1251(" грешки с таблиците)"));
    return text;
}

// The hook holds this, so the group has to stay at its address while it lives.
DbReportGroup::DbReportGroup()
    : previous_(SetDbReportHook(
          [this](const std::string& prefix, const std::string& text) { reports_.push_back(prefix + text); })) {}

DbReportGroup::DbReportGroup(TMsgDlgType shownAs) : DbReportGroup() {
    shownAs_ = shownAs;
    plain_ = false;
}

std::vector<std::string> DbReportGroup::Take() {
    return std::exchange(reports_, {});
}

DbReportGroup::~DbReportGroup() {
    // The earlier hook goes back first: otherwise the loop below would feed the reports into this
    // group's own reports_.
    SetDbReportHook(std::move(previous_));
    if (reports_.empty()) return;
    if (Hook()) {
        for (const std::string& report : reports_)
            Hook()("", report);
        return;
    }
    const std::string text = DbReportsText(reports_);
    if (plain_)
        ShowPlainMessage(text);
    else
        MessageBoxBg(text, shownAs_, mbOK, 0);
}

} // namespace qm
