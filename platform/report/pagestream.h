// The page stream of the report engine: what a report put on its pages, kept as drawing
// items measured in centimetres from the top left corner of the page, so that the same
// pages go to the preview, a printer, a PDF file and a snapshot file alike.
//
// Texts are Windows-1251 bytes. A text may hold the page macros (kMacroPage, kMacroCount),
// which stay in the stream and are replaced by the page number and the page count when a
// page is drawn, so "Стр: N  от  M" is exact however the pages were made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Page macros inside a text: the current page number and the number of pages.
inline constexpr std::string_view kMacroPage = "\x01P";
inline constexpr std::string_view kMacroCount = "\x01C";

// A text with its macros replaced.
std::string ResolvePageMacros(std::string_view text, int page, int count);

enum class treportjust : uint8_t { Left = 0, Center = 1, Right = 2 };

struct treportfont {
    std::string name = "Arial"; // the face the report asks for (see reportfonts.h)
    double size = 10;           // points
    bool bold = false;
    bool italic = false;
    bool operator==(const treportfont&) const = default;
};

enum class titemkind : uint8_t { Text = 1, Line = 2, Box = 3, Bitmap = 4 };

// One drawing item. Text: at x (by just: its left end, centre or right end) on the
// baseline y. Line: from (x, y) to (x2, y2), pen width in points. Box: the rectangle x, y,
// x2, y2 filled with a grey of shade percent (0 none) and outlined when border is set.
// Bitmap: PNG bytes drawn into the rectangle.
struct treportitem {
    titemkind kind = titemkind::Text;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    treportjust just = treportjust::Left;
    uint8_t shade = 0;
    bool border = false;
    double pen = 0.5;
    treportfont font;
    std::string text; // Text: Windows-1251; Bitmap: PNG bytes
    bool operator==(const treportitem&) const = default;
};

struct treportpage {
    std::vector<treportitem> items;
    bool operator==(const treportpage&) const = default;
};

class tpagestream {
public:
    // Page size in centimetres (A4 portrait unless told).
    double width = 21.0;
    double height = 29.7;
    std::string title; // the report's name, Windows-1251
    std::vector<treportpage> pages;

    int PageCount() const { return int(pages.size()); }
    bool operator==(const tpagestream&) const = default;
};

} // namespace qm
