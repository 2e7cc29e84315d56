// Where the database layer shows a failure that its callers never see: a table that could
// not be created, closed or freed. The shared message dialog is connected here at start-up;
// until then, and in tests that do not set it, the text goes to the standard error stream.
#pragma once

#include <functional>
#include <string>

namespace qm {

// prefix and text are Windows-1251; the message shown is the prefix followed by the text.
using DbReportHook = std::function<void(const std::string& prefix, const std::string& text)>;

// Sets the hook; an empty function restores the default (standard error, as UTF-8).
void SetDbReportHook(DbReportHook hook);

// Shows a failure through the hook.
void DbReport(const std::string& prefix, const std::string& text);

} // namespace qm
