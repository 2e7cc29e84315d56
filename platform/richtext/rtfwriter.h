// An RTF document writer for the word processor: A4 pages with orientation and margins, a
// page header and footer (with a page-number field), paragraphs, and tables with merged
// cells both ways, per-side borders, shading, alignment and repeated heading rows.
//
// Texts come in Windows-1251 and go out as "\uN" with the Windows-1251 byte as fallback, so
// that readers that ignore "\ansicpg" still show Cyrillic. A '\n' in a text is a line
// break inside its paragraph. Widths are screen pixels at 96 per inch; a table wider than
// the page between its margins is scaled to fit. No Qt.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qm {

enum class trtfalign : uint8_t { Left, Center, Right };

// Sides of a cell's frame.
constexpr uint8_t kRtfLeft = 1, kRtfTop = 2, kRtfRight = 4, kRtfBottom = 8, kRtfAllSides = 15;

struct trtfparagraph {
    std::string text; // Windows-1251
    trtfalign align = trtfalign::Left;
    int size = 0; // points; 0: the document's size
    bool bold = false;
    bool pageNumber = false; // the text is followed by the current page number
};

struct trtfcell {
    std::string text; // Windows-1251
    trtfalign align = trtfalign::Left;
    bool bold = false;
    uint8_t borders = kRtfAllSides;
    bool shaded = false; // the button-face grey of heading cells
    int colSpan = 1;     // this cell and the next colSpan - 1 columns are one cell
    int rowSpan = 1;     // this cell and the cells below it in the next rowSpan - 1 rows
};

struct trtfrow {
    // One cell per column of the table (missing ones are empty); a cell covered by another
    // cell's merge is ignored.
    std::vector<trtfcell> cells;
    bool heading = false; // repeated at the top of every page
};

struct trtftable {
    std::vector<int> widths; // pixels per column
    std::vector<trtfrow> rows;
    int fontSize = 0;    // points; 0: the document's size
    bool borders = true; // false: no frame unless a cell asks for sides (border width 0)
};

struct trtfspace {
    int lines = 1; // empty paragraphs
};

// A PNG picture in a paragraph of its own, drawn at the size given.
struct trtfpicture {
    std::string png; // the file's bytes
    double widthCm = 0;
    double heightCm = 0;
    trtfalign align = trtfalign::Left;
};

// The next block starts a new page.
struct trtfpagebreak {};

using trtfblock = std::variant<trtfparagraph, trtftable, trtfspace, trtfpicture, trtfpagebreak>;

struct trtfdocument {
    std::string fontName = "Arial";
    int fontSize = 10; // points
    bool landscape = false;
    // Margins and the distances of header and footer from the page edge, in points.
    int marginLeft = 72, marginTop = 72, marginRight = 72, marginBottom = 72;
    int headerDistance = 36, footerDistance = 36;
    std::vector<trtfparagraph> header;
    std::vector<trtfparagraph> footer;
    std::vector<trtfblock> body;
};

// The whole document as RTF text (7-bit ASCII).
std::string RtfText(const trtfdocument& document);

// Writes the document to a file (UTF-8 path) through a temporary renamed into place; the
// error says in Bulgarian (Windows-1251) what failed, and no file is left half-written.
Status WriteRtfFile(const std::string& path, const trtfdocument& document);

// Writes bytes to a file (UTF-8 path) through a temporary renamed into place; the error
// (Windows-1251) names the file. Shared by the exporters' text files.
Status WriteTextFileAtomically(const std::string& path, const std::string& bytes);

// Points as twips, pixels (96 per inch) as twips.
constexpr int PointsToTwips(int points) {
    return points * 20;
}
constexpr int PixelsToTwips(int pixels) {
    return pixels * 15;
}

} // namespace qm
