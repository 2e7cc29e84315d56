// What the engine would have shown the user, collected for a test to look at: the failures
// the database layer reports, and the texts of the dialogs a scripted dialog set was asked.
#pragma once

#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"

#include <string>
#include <vector>

namespace qm::test {

enum class ReportText { Utf8, Win1251 };

// A report hook for SetDbReportHook that keeps each report (prefix and text joined) in
// reports instead of showing it; as UTF-8 unless told to keep the Windows-1251 bytes.
inline DbReportHook CollectDbReports(std::vector<std::string>& reports, ReportText as = ReportText::Utf8) {
    return [&reports, as](const std::string& prefix, const std::string& text) {
        reports.push_back(as == ReportText::Utf8 ? Win1251ToUtf8(prefix + text) : prefix + text);
    };
}

// The texts of every dialog the scripted dialogs were asked to show, in order, as UTF-8.
inline std::vector<std::string> DialogTexts(const ScriptedDialogs& dialogs) {
    std::vector<std::string> texts;
    for (const DialogRequest& request : dialogs.asked)
        texts.push_back(Win1251ToUtf8(request.text));
    return texts;
}

} // namespace qm::test
