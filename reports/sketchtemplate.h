// The parts of a sketch template: the header between two "$глава$", the footer between
// two "$пета$" and the body, and the placeholders put into them. Main thread only.
#pragma once

#include "platform/report/rtfreader.h"
#include "reports/sketch.h"

#include <string>

namespace qm {

struct tsketchtemplate {
    trichtext header, footer, body;
};

// Cuts the header and the footer out of the template (without the markers, and without a
// line break that follows the first marker); the body keeps the rest.
tsketchtemplate SplitSketchTemplate(const trichtext& source);
// Replaces the placeholders of each part; "$брой.страници$" stays for the page count.
void FillSketchTemplate(tsketchtemplate& parts, const tsketchvalues& values);

// "1 страница", "2 страници" (Windows-1251).
std::string PageCountText(int pages);

} // namespace qm
