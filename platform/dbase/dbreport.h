// Where the database layer shows a failure that its callers never see: a table that could
// not be created, a rebuild that failed, a repair that did not help. By default the text
// goes to the plain message box of the shared dialogs (core/messagedialogs.h); a hook set
// here takes it instead.
#pragma once

#include "core/messagedialogs.h"

#include <functional>
#include <string>
#include <vector>

namespace qm {

// prefix and text are Windows-1251; the message shown is the prefix followed by the text.
using DbReportHook = std::function<void(const std::string& prefix, const std::string& text)>;

// Sets the hook; an empty function restores the plain message box. Returns the hook it
// replaces, so that a caller that takes the reports for a while can put it back.
DbReportHook SetDbReportHook(DbReportHook hook);

// Shows a failure.
void DbReport(const std::string& prefix, const std::string& text);

// Failures reported together as one message says them: the first, with the number of the
// others ("... (и още 2 грешки с таблиците)"); empty for none.
std::string DbReportsText(const std::vector<std::string>& reports);

// While a group lives, the failures reported are kept instead of shown; when it ends, the
// first is shown once with the number of the others, so that a run of failures (every table
// of a project that cannot be opened) is one message. Groups nest: an inner group hands each
// of its failures to the hook that was there before it (the outer group), and so does a
// group inside any other hook; only a group with no hook before it shows its message.
class DbReportGroup {
public:
    // The message is the plain message box.
    DbReportGroup();
    // The message is the shared dialog of that type, with its icon and OK.
    explicit DbReportGroup(TMsgDlgType shownAs);
    ~DbReportGroup();
    DbReportGroup(const DbReportGroup&) = delete;
    DbReportGroup& operator=(const DbReportGroup&) = delete;

    // Failures reported so far.
    int Count() const { return static_cast<int>(reports_.size()); }
    // The failures reported so far (prefix and text), which the group then neither shows nor
    // hands on: for a caller that words them in a message of its own.
    std::vector<std::string> Take();

private:
    DbReportHook previous_;
    std::vector<std::string> reports_; // prefix and text
    TMsgDlgType shownAs_ = mtCustom;
    bool plain_ = true;
};

} // namespace qm
