/*
 * Supplies the page head, column set-up and cell values that table reports have in common. The
 * functions keep no state of their own: the head leaves its font and cursor in the writer for the
 * table that follows, and the cell makers fill a value's text together with its null and number
 * flags.
 */
#include "reports/catalogueheads.h"

#include "reports/rvrpts.h"

#include "platform/report/reportnumber.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/shortdate.h"

#include <cstdio>

namespace qm {

// Leaves the writer in 8 point upright type at tableY, so the table must be printed after it. The
// titles may come in any order, as each carries its own y.
void TablePageHead(treportwriter& w, const std::vector<std::pair<double, std::string>>& titles,
                   const std::string& directorate, double left, double rightOffset, double dirY, double tableY) {
    w.font = treportfont{"MS Sans Serif", 12, true, false};
    for (const auto& [y, text] : titles) {
        w.Y = y;
        w.PrintCenter(text, w.PageWidth() / 2);
    }
    w.font = treportfont{"MS Sans Serif", 8, false, true};
    w.Y = dirY;
    w.PrintLeft(W1251("РУГ ") + directorate + W1251("  Дата: ") + TodayText(), left);
    w.PrintRight(W1251("Стр: ") + std::string(kMacroPage) + W1251("  от  ") + std::string(kMacroCount),
                 w.PageWidth() - rightOffset);
    w.font.italic = false;
    w.Y = tableY;
}

std::string OrganisationLine(const TfRVRPTS& catalogue) {
    return W1251("в ") + catalogue.OrgKindLong + "  " + catalogue.EnterpriseName();
}

ttablecolumn HeadedColumn(std::string field, const char* headingUtf8, double width, bool number, bool total) {
    ttablecolumn col;
    col.field = std::move(field);
    col.heading = W1251(headingUtf8);
    col.width = width;
    col.total = total;
    col.just = number ? treportjust::Right : treportjust::Left;
    // The heading callbacks change the column itself, so the second must restore the justification
    // the cells use.
    col.OnHeaderBefore = [](ttablecolumn& c) { c.just = treportjust::Center; };
    col.OnHeaderAfter = [number](ttablecolumn& c) { c.just = number ? treportjust::Right : treportjust::Left; };
    return col;
}

treportvalue TextCell(std::string text) {
    treportvalue v;
    v.text = std::move(text);
    v.isNull = v.text.empty();
    return v;
}

// The text comes from a one-value sum, so a cell is written just as a total of the same amount.
treportvalue NumberCell(double number) {
    treportvalue v;
    v.isNumber = true;
    v.isNull = false;
    v.number = number;
    thundredthsum s;
    s.Add(number);
    v.text = s.Text();
    return v;
}

// Pads day and month to two digits: 5 March 2024 with a point as separator starts "05.03.2024".
std::string TodayDateG() {
    const std::chrono::year_month_day d = Engine().Today();
    char buf[32];
    const char sep = Engine().DateSeparator;
    std::snprintf(buf, sizeof buf, "%02u%c%02u%c%04d", unsigned(d.day()), sep, unsigned(d.month()), sep, int(d.year()));
    return buf + W1251("г.");
}

} // namespace qm
