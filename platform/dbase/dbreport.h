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

// While a group lives, the failures reported are kept instead of shown; when it ends, the
// first is shown once (where it would have gone without the group) with the number of the
// others, so that a run of failures (every table of a project that cannot be opened) is one
// message. Groups nest: an inner group's message goes to the outer one.
class DbReportGroup {
public:
    DbReportGroup();
    ~DbReportGroup();
    DbReportGroup(const DbReportGroup&) = delete;
    DbReportGroup& operator=(const DbReportGroup&) = delete;

    // Failures reported so far.
    int Count() const { return count_; }

private:
    DbReportHook previous_;
    std::string first_; // prefix and text
    int count_ = 0;
};

} // namespace qm
