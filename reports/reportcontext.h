// The values of the report being run, in one context object handed to the report forms,
// the output dialog and the Word exporters: which report it is, for which map document,
// its table printer, and the few numbers a dialog hands back to a report. A run sets them
// before its report system starts; they keep the last run's values until the next run.
#pragma once

#include "platform/report/pagestream.h"

#include "core/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm {

class tafile;
class ttableprinter;

// The column layout of a table report as the Word exporters read it: the title and, per
// column, its heading, width in centimetres and whether it holds numbers.
struct ttablelayout {
    struct tcolumn {
        std::string heading; // Windows-1251
        double width = 0;
        bool number = false;
    };
    std::string title; // Windows-1251
    std::vector<tcolumn> columns;
};

struct treportcontext {
    uint8_t CurrentReportNumber = 0;
    tafile* CurrentReportDocument = nullptr;      // not owned
    ttableprinter* CurrentTablePrinter = nullptr; // not owned; valid while its run lasts
    std::string CurrentReportTable;               // path of the working table of a report that has one
    std::string CurrentReportShell;               // the shell of a running statistical report
    std::string CurrentReportTitle;               // Windows-1251
    ttablelayout CurrentTableLayout;
    std::string PlanVedCompartment;    // Windows-1251
    int32_t ManagementSheetNumber = 0; // 0: all compartments
    // The generated pages of the last run (what the preview, a printer or a file got).
    tpagestream LastPages;
    // "към WORD" of the report being set up (reports/wordreports.h): the default file name,
    // the message when no word processor opens the file, and the writer of the RTF file
    // (empty: the report offers no Word export).
    std::string WordDefaultName;
    std::string WordMissingMessage;
    std::function<Status(const std::string& file)> WordExport;
};

// The context of the program's report runs.
treportcontext& ReportContext();

} // namespace qm
