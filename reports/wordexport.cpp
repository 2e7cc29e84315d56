/*
 * Small shared pieces for the document builders: the footer line, number text and table cells,
 * plus thin calls that save a finished document and open it. Saving comes before opening, since
 * opening takes only the path.
 */
#include "reports/wordexport.h"

#include "platform/office/office.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/shortdate.h"

#include <algorithm>

namespace qm {

trtfparagraph WordFooterLine() {
    trtfparagraph p;
    p.text = W1251("Система:  Quillmarsh v1.00\tДата: ") + TodayText();
    return p;
}

std::string WordNumber(double value, int width, int decimals) {
    // Rounded as on the printed pages, so one figure reads the same in both.
    std::string text = DoubleToStrHalfAway(value, width, decimals);
    // Swapped after rounding and padding; one character replaces another, so the width holds: 12.5
    // at width 6 becomes "  12,5" with a comma separator.
    std::replace(text.begin(), text.end(), '.', Engine().DecimalSeparator);
    return text;
}

trtfcell WordCell(std::string text, trtfalign align) {
    trtfcell c;
    c.text = std::move(text);
    c.align = align;
    return c;
}

Status WriteWordDocument(const std::string& path, const trtfdocument& document) {
    return WriteRtfFile(path, document);
}

bool OpenWordDocument(const std::string& path, std::string_view missingMessage) {
    return OpenOfficeDocument(path, missingMessage);
}

} // namespace qm
