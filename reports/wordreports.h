// "към WORD" of the output dialog: which reports have a Word export, under which default
// file name and title, and the arming of a run's export in the report context, which the
// dialog calls with the chosen file: the report prepares its data, the exporter writes the
// RTF file, the report releases its data.
#pragma once

#include "reports/reportcontext.h"
#include "reports/wordexport.h"

#include "core/result.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

// The default file name of a report's Word export ("Spis", "OGF2", ...); empty: none.
std::string WordExportName(uint8_t number);
// The title the table-report exporter prints for the report (report 13 with the sheet number,
// 14 with the compartment).
std::string WordExportTitle(uint8_t number, const treportcontext& context);
// The message of a missing word processor by exporter.
std::string WordExportMissingMessage(uint8_t number);

// Arms context.WordExport for the report of context.CurrentReportNumber: prepare, build the
// document, write it, release (also on failure). A report without a Word export clears it.
void ArmWordExport(treportcontext& context, std::function<Status()> prepare, std::function<void()> release,
                   std::function<trtfdocument()> build);
void DisarmWordExport(treportcontext& context);

} // namespace qm
