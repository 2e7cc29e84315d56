/*
 * Turns drawing calls into items on the pages of the stream; nothing is painted here. Begin opens
 * a run, NewPage closes the current page and opens the next, and End closes the last. In between,
 * the print and shape calls build items that Add puts on the last page. Rows of tab stops are made
 * from the same calls. A cancel from OnPageDone stops new pages until the next Begin.
 */
#include "platform/report/reportwriter.h"

#include <algorithm>
#include <cassert>

namespace qm {

treportwriter::treportwriter(tpagestream& stream) : stream_(stream) {}

tpageedges PrinterEdges(const tprinterinfo& info) {
    auto cm = [](double mm) { return std::max(0.0, mm / 10); };
    return {cm(info.OffsetLeftMm), cm(info.OffsetTopMm), cm(info.RightMarginMm), cm(info.BottomMarginMm)};
}

// Works on the margins as they stand, so it must run after they and unprintable are set; a second
// call changes nothing.
void treportwriter::EnsurePrinterMargins() {
    leftMargin = std::max(leftMargin, unprintable.left);
    topMargin = std::max(topMargin, unprintable.top);
    rightMargin = std::max(rightMargin, unprintable.right);
    bottomMargin = std::max(bottomMargin, unprintable.bottom);
}

void treportwriter::Begin() {
    assert(!open_ && "Begin twice");
    stream_.pages.clear();
    cancelled_ = false;
    open_ = true;
    stream_.pages.emplace_back();
    X = 0;
    Y = 0;
    if (OnNewPage) OnNewPage(*this);
}

// PageNumber() is the count of pages, so this must run before the next page is appended. After a
// cancel it does nothing, so OnPageDone is not called again in that run.
void treportwriter::FinishPage() {
    if (!open_ || cancelled_) return;
    if (OnPageDone && !OnPageDone(PageNumber())) cancelled_ = true;
}

void treportwriter::End() {
    // FinishPage does nothing once open_ is false, so the flag is cleared after it.
    FinishPage();
    open_ = false;
}

void treportwriter::NewPage() {
    if (!open_ || cancelled_) return;
    FinishPage();
    if (cancelled_) return;
    stream_.pages.emplace_back();
    X = 0;
    Y = 0;
    if (OnNewPage) OnNewPage(*this);
}

void treportwriter::Add(treportitem item) {
    assert(open_ && !stream_.pages.empty() && "drawing outside a page");
    stream_.pages.back().items.push_back(std::move(item));
}

void treportwriter::PrintLeft(std::string_view text, double x) {
    treportitem it;
    it.kind = titemkind::Text;
    it.x = x;
    it.y = Y;
    it.just = treportjust::Left;
    it.font = font;
    it.text = std::string(text);
    Add(std::move(it));
}

void treportwriter::PrintCenter(std::string_view text, double x) {
    // PrintLeft appends exactly one item to the last page, so the last item there is the one whose
    // justification is changed.
    PrintLeft(text, x);
    stream_.pages.back().items.back().just = treportjust::Center;
}

void treportwriter::PrintRight(std::string_view text, double x) {
    PrintLeft(text, x);
    stream_.pages.back().items.back().just = treportjust::Right;
}

void treportwriter::Line(double x1, double y1, double x2, double y2, double pen) {
    treportitem it;
    it.kind = titemkind::Line;
    it.x = x1;
    it.y = y1;
    it.x2 = x2;
    it.y2 = y2;
    it.pen = pen;
    Add(std::move(it));
}

void treportwriter::Box(double x1, double y1, double x2, double y2, uint8_t shade, bool border) {
    treportitem it;
    it.kind = titemkind::Box;
    it.x = x1;
    it.y = y1;
    it.x2 = x2;
    it.y2 = y2;
    it.shade = std::min<uint8_t>(shade, 100);
    it.border = border;
    Add(std::move(it));
}

void treportwriter::Bitmap(double x1, double y1, double x2, double y2, std::string png) {
    treportitem it;
    it.kind = titemkind::Bitmap;
    it.x = x1;
    it.y = y1;
    it.x2 = x2;
    it.y2 = y2;
    it.text = std::move(png);
    Add(std::move(it));
}

// Each paragraph gives at least one line, so an empty text returns one empty line and "a\n"
// returns "a" and "".
std::vector<std::string> treportwriter::WrapText(std::string_view text, double width) const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        // Words are kept whole where they fit; a word wider than the width is cut.
        std::string line;
        size_t i = 0;
        bool any = false;
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string_view::npos) j = para.size();
            std::string word(para.substr(i, j - i));
            // Blanks before the first word vanish here because line is still empty, while a double
            // blank between words survives through an empty word: "a  b" stays "a  b" if it fits.
            std::string candidate = line.empty() ? word : line + ' ' + word;
            if (TextWidth(candidate) <= width || (line.empty() && word.empty())) {
                line = std::move(candidate);
            } else {
                if (!line.empty()) {
                    lines.push_back(line);
                    any = true;
                    line.clear();
                }
                while (!word.empty() && TextWidth(word) > width) {
                    size_t n = word.size();
                    // Shrinks the cut until it fits but not below one character, so the loop ends
                    // even when the width is too small for a single one.
                    while (n > 1 && TextWidth(std::string_view(word).substr(0, n)) > width)
                        --n;
                    lines.push_back(word.substr(0, n));
                    any = true;
                    word.erase(0, n);
                }
                line = word;
            }
            i = j + 1;
        }
        // An empty paragraph still needs its line, but a word cut up without a rest must not leave
        // an empty line after its pieces.
        if (!line.empty() || !any) lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

double treportwriter::TabRowHeight(const std::vector<std::string>& cells) const {
    size_t lineCount = 1;
    for (size_t i = 0; i < cells.size() && i < tabs.size(); ++i)
        lineCount = std::max(lineCount, WrapText(cells[i], tabs[i].width - 2 * tabs[i].margin).size());
    const double margin = tabs.empty() ? 0 : tabs.front().margin;
    // The count starts at 1, so a row of empty cells is one line high. Three lines of 0.5 with a
    // margin of 0.05 give 1.5 + 0.1 = 1.6.
    return double(lineCount) * LineHeight() + 2 * margin;
}

void treportwriter::PrintTabRow(const std::vector<std::string>& cells) {
    std::vector<treportjust> justs;
    for (const treporttab& t : tabs)
        justs.push_back(t.just);
    PrintTabRow(cells, justs);
}

// Starts no page itself: a caller that must stay above BottomLimit() has to check Y plus
// TabRowHeight first, with the same font and tabs.
void treportwriter::PrintTabRow(const std::vector<std::string>& cells, const std::vector<treportjust>& justs) {
    const double top = Y;
    const double height = TabRowHeight(cells);
    const double ascent = metrics_.Ascent(font);
    for (size_t i = 0; i < tabs.size(); ++i) {
        const treporttab& t = tabs[i];
        if (t.shade > 0 || t.box) Box(t.pos, top, t.pos + t.width, top + height, t.shade, t.box);
        if (i >= cells.size()) continue;
        const std::vector<std::string> lines = WrapText(cells[i], t.width - 2 * t.margin);
        const treportjust just = i < justs.size() ? justs[i] : t.just;
        double baseline = top + t.margin + ascent;
        for (const std::string& line : lines) {
            if (line.empty()) {
                baseline += LineHeight();
                continue;
            }
            const double saved = Y;
            // The single-text calls take their baseline from Y, so it is lent to them for one line
            // and then put back.
            Y = baseline;
            switch (just) {
            case treportjust::Left:
                PrintLeft(line, t.pos + t.margin);
                break;
            case treportjust::Center:
                PrintCenter(line, t.pos + t.width / 2);
                break;
            case treportjust::Right:
                PrintRight(line, t.pos + t.width - t.margin);
                break;
            }
            Y = saved;
            baseline += LineHeight();
        }
    }
    Y = top + height;
}

} // namespace qm
