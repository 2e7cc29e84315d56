// Pieces the catalogue's reports share: the page head of the table reports (bold titles,
// the directorate and date line, the page numbers), a table column with centred heading,
// and the texts of a row value. Texts are Windows-1251.
#pragma once

#include "platform/report/tableprinter.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

class TfRVRPTS;

// The page head of a table report: the titles (y, text) centred in bold, the directorate
// line "РУГ " + directorate + "  Дата: " + today at dirY from the left edge with the page
// numbers right-aligned at the page width minus the right offset; the cursor goes to tableY.
void TablePageHead(treportwriter& w, const std::vector<std::pair<double, std::string>>& titles,
                   const std::string& directorate, double left, double rightOffset, double dirY, double tableY);

// The organisation line: "в " + kind (long form) + "  " + enterprise name.
std::string OrganisationLine(const TfRVRPTS& catalogue);

// A column whose heading is centred and whose cells are right-justified (numbers) or left.
ttablecolumn HeadedColumn(std::string field, const char* headingUtf8, double width, bool number, bool total = false);

// Row values.
treportvalue TextCell(std::string text);
treportvalue NumberCell(double number);

// The current day as "dd" + date separator + "mm" + date separator + "yyyy" + "г.".
std::string TodayDateG();

} // namespace qm
