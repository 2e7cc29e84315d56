// Failures met while a cadastral document is drawn. A drawing runs inside the map window's
// paint job and never opens a dialog: a territory whose tables could not be opened, a
// report of the database layer and an exception of the layers below are recorded in the
// document's list instead, and the window takes the list after the drawing and shows it.
// A text is recorded once in the life of the list, so a failure met on every repaint is
// shown once. Texts are Windows-1251. Main thread only.
#pragma once

#include "platform/dbase/dbreport.h"

#include <set>
#include <string>
#include <vector>

namespace qm {

class tdrawerrors {
public:
    // Keeps the text for the window unless the list has recorded it before.
    void Record(const std::string& text);
    // The texts recorded and not yet taken, in order.
    const std::vector<std::string>& Pending() const { return pending_; }
    // The pending texts; afterwards none is pending (the texts stay known).
    std::vector<std::string> Take();

private:
    std::vector<std::string> pending_;
    std::set<std::string> known_;
};

// For the life of the object the reports of the database layer (platform/dbase/dbreport.h)
// go into the list instead of a message box; the receiver before it is put back afterwards.
class tdrawreportguard {
public:
    explicit tdrawreportguard(tdrawerrors& errors);
    ~tdrawreportguard();
    tdrawreportguard(const tdrawreportguard&) = delete;
    tdrawreportguard& operator=(const tdrawreportguard&) = delete;

private:
    DbReportHook previous_;
};

} // namespace qm
