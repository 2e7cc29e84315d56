// The layout of rich text (rtfreader.h) into lines of a given width, and their printing
// with the report writer. Main thread only; measuring needs the Qt GUI application.
#pragma once

#include "platform/report/reportfonts.h"
#include "platform/report/rtfreader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class treportwriter;

// One laid-out line: pieces of text (Windows-1251) at offsets from the left edge, in cm.
struct trichpiece {
    double x = 0;
    double width = 0;
    treportfont font;
    bool underline = false;
    std::string text;
};
struct trichline {
    double height = 0; // cm
    double ascent = 0;
    std::vector<trichpiece> pieces;
};

// The text broken into lines of at most width cm at blanks (inside a word longer than the
// width), each paragraph aligned.
std::vector<trichline> LayoutRich(const trichtext& text, double width, const treportmetrics& metrics);
double LinesHeight(const std::vector<trichline>& lines, size_t first = 0, size_t count = SIZE_MAX);

// Prints lines [first, first + count) with their top at the writer's Y between left and
// left + the layout width; Y moves below them.
void PrintRichLines(treportwriter& writer, const std::vector<trichline>& lines, double left, size_t first = 0,
                    size_t count = SIZE_MAX);

} // namespace qm
