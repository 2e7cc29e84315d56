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

DbReportGroup::DbReportGroup()
    : previous_(SetDbReportHook([this](const std::string& prefix, const std::string& text) {
          if (count_++ == 0) first_ = prefix + text;
      })) {}

DbReportGroup::~DbReportGroup() {
    SetDbReportHook(std::move(previous_));
    if (count_ == 0) return;
    std::string text = first_;
    if (count_ > 1)
        text += W1251(" (и още ") + std::to_string(count_ - 1) +
                (count_ == 2 ? W1251(" грешка с таблиците)") : W1251(" грешки с таблиците)"));
    DbReport("", text);
}

} // namespace qm
