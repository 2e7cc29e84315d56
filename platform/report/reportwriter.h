// The report writer: puts texts, lines, boxes, bitmaps and rows of tab stops on the pages
// of a page stream, page by page, with a cursor in centimetres.
//
// The cursor's Y is the baseline for the single texts (PrintLeft, PrintCenter, PrintRight)
// and the top of the next row for the rows of tab stops (PrintTabRow), which leave it at
// the row's bottom. A page is begun by NewPage, which calls OnNewPage (the page head);
// the finished page is handed to OnPageDone (the status window), which may cancel the run.
#pragma once

#include "platform/report/pagestream.h"
#include "platform/report/reportfonts.h"

#include "core/printerinfo.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A tab stop: its left edge, width, the justification of its text, the inner margin, an
// outline and a grey shade in percent.
struct treporttab {
    double pos = 0;
    double width = 1;
    treportjust just = treportjust::Left;
    double margin = 0.05;
    bool box = true;
    uint8_t shade = 0;
};

// What a printer cannot print at each edge of the sheet, in centimetres.
struct tpageedges {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The unprintable edges of a printer's page; a negative one counts as none.
tpageedges PrinterEdges(const tprinterinfo& info);

class treportwriter {
public:
    explicit treportwriter(tpagestream& stream);

    // Empty space kept at the bottom of each page, in centimetres.
    double bottomMargin = 1.0;
    // The other margins of the page, in centimetres, as the page head sets them.
    double leftMargin = 0, topMargin = 0, rightMargin = 0;
    // The unprintable edges of the printer the pages are made for (none: all 0).
    tpageedges unprintable;
    // Raises each of the four margins to the printer's unprintable edge where it is smaller.
    void EnsurePrinterMargins();
    // The page head, called at the start of every page.
    std::function<void(treportwriter&)> OnNewPage;
    // A page is finished (its number from 1); false cancels the run.
    std::function<bool(int page)> OnPageDone;

    // Starts the first page.
    void Begin();
    // Finishes the last page.
    void End();
    // Finishes the page and starts the next one (nothing once cancelled).
    void NewPage();
    bool Cancelled() const { return cancelled_; }
    // The number of the page being written, from 1.
    int PageNumber() const { return int(stream_.pages.size()); }

    double PageWidth() const { return stream_.width; }
    double PageHeight() const { return stream_.height; }
    // The lowest Y a row may reach on this page.
    double BottomLimit() const { return stream_.height - bottomMargin; }

    treportfont font;
    void SetFont(std::string name, double size) {
        font.name = std::move(name);
        font.size = size;
    }
    double X = 0, Y = 0;

    double LineHeight() const { return metrics_.LineHeight(font); }
    void NewLine() { Y += LineHeight(); }
    double TextWidth(std::string_view text) const { return metrics_.TextWidth(font, text); }

    void PrintLeft(std::string_view text, double x);
    void PrintCenter(std::string_view text, double x);
    void PrintRight(std::string_view text, double x);
    void Line(double x1, double y1, double x2, double y2, double pen = 0.5);
    void Box(double x1, double y1, double x2, double y2, uint8_t shade, bool border);
    void Bitmap(double x1, double y1, double x2, double y2, std::string png);

    // Tab stops of the next rows.
    std::vector<treporttab> tabs;
    // The text broken into lines that fit the width (memo text in a tab): at blanks where
    // it can, inside a word longer than the width; line breaks of the text are kept.
    std::vector<std::string> WrapText(std::string_view text, double width) const;
    // The height of a row whose cells (one per tab) wrap as WrapText.
    double TabRowHeight(const std::vector<std::string>& cells) const;
    // Prints one row: each cell wrapped inside its tab, every tab of the row as high as the
    // highest one; Y moves to the row's bottom.
    void PrintTabRow(const std::vector<std::string>& cells);
    // The same with a justification per cell.
    void PrintTabRow(const std::vector<std::string>& cells, const std::vector<treportjust>& justs);

    const treportmetrics& Metrics() const { return metrics_; }

private:
    void Add(treportitem item);
    void FinishPage();

    tpagestream& stream_;
    treportmetrics metrics_;
    bool cancelled_ = false;
    bool open_ = false;
};

} // namespace qm
