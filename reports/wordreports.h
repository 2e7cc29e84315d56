// "към WORD" of the output dialog: which reports have a Word export, under which default
// file name and title, and the arming of a run's export in the report context, which the
// dialog calls with the chosen file: the report prepares its data, the exporter writes the
// RTF file, the report releases its data.
#pragma once

#include "reports/ogf1.h"
#include "reports/ogfrows.h"
#include "reports/reportcontext.h"
#include "reports/wordexport.h"

#include "core/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TfRVRPTS;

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

// "към WORD" of a table report of the catalogue: the table printer's columns over its table
// (both kept alive by keep), the kind of the totals row ("qSpis", "qStop", "tBalG", "qPOLi",
// other: empty), the title of the report number (read when the document is built, after the
// report prepared; context may be null for titles without values).
std::function<trtfdocument()> TableReportWord(TfRVRPTS& catalogue, const treportcontext* context, uint8_t number,
                                              std::string kind, bool landscape, std::shared_ptr<const void> keep,
                                              const ttableprinter* printer, const treporttable* table);

// The rows of the Word exporters from the forms' own tables: ОГФ 1 from the working table's
// rows (hundredths) and the land-kind names, ОГФ 2 and 3 (15, 16) from the filled tables.
std::vector<togf1wordrow> Ogf1WordRows(const std::vector<togf1row>& rows, const std::map<int64_t, std::string>& names);
std::vector<togfwordrow> OgfWordRows(uint8_t number, const togfrows& tables);

} // namespace qm
