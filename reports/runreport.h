// `RunReport`: the one entry through which every printed document of the project runs.
// It points the inventory data module at the project of the map document, then hands the
// report number to its producer: the report catalogue (reports/rvrpts.h) for the numbers
// it holds; the compartment sketch (12) and the statistical forms (15 to 17) join as they
// are built. A number above 18 only re-points the data module.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class tafile;
class treportui;
struct treportcontext;

// Report numbers of the catalogue.
constexpr uint8_t kMaxReportNumber = 18;

// Runs one report. A failure is shown as its message through the ui.
void RunReport(uint8_t number, tafile* document, std::string_view text, int32_t value, treportcontext& context,
               treportui& ui);

// The report number of a menu item by its caption or tag (Windows-1251, as the menus name
// them: "Списък на подотделите" is 3); -1 for an item that runs no report.
int ReportNumberOfMenu(std::string_view caption);

// Whether the output dialog offers "към WORD" for the report (the reports that have a
// Word exporter); the dialog keeps it hidden while no exporter is built.
bool ReportHasWordExport(uint8_t number);

} // namespace qm
