// Where the database layer shows a failure that its callers never see: a table that could
// not be created, a rebuild that failed, a repair that did not help. By default the text
// goes to the plain message box of the shared dialogs (core/messagedialogs.h); a hook set
// here takes it instead.
#pragma once

#include <functional>
#include <string>

namespace qm {

// prefix and text are Windows-1251; the message shown is the prefix followed by the text.
using DbReportHook = std::function<void(const std::string& prefix, const std::string& text)>;

// Sets the hook; an empty function restores the plain message box. Returns the hook it
// replaces, so that a caller that takes the reports for a while can put it back.
DbReportHook SetDbReportHook(DbReportHook hook);

// Shows a failure.
void DbReport(const std::string& prefix, const std::string& text);

} // namespace qm
