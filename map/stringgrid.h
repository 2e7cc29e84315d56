// A grid of text cells as the contour tables fill it: the cadastre forms hand in their
// string grid through this, tests a grid in memory. Columns and rows count from 0; row 0
// holds the headings. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class tstringgrid {
public:
    virtual ~tstringgrid() = default;
    virtual void SetRowCount(int32_t rows) = 0;
    // Grids that fix their columns or row height themselves may ignore these.
    virtual void SetColCount(int32_t cols) {}
    virtual void SetDefaultRowHeight(int32_t height) {}
    virtual void SetColWidth(int32_t col, int32_t width) = 0;
    virtual std::string Cell(int32_t col, int32_t row) const = 0;
    virtual void SetCell(int32_t col, int32_t row, std::string_view text) = 0;
    // The value kept with a row (a point number of the registry).
    virtual void SetRowObject(int32_t row, int32_t value) = 0;
    // The width of a text in the grid's font, in the grid's units.
    virtual int32_t TextWidth(std::string_view text) const = 0;
    // The height of a text in the grid's font; 0 when the grid does not measure.
    virtual int32_t TextHeight(std::string_view text) const { return 0; }
};

} // namespace qm
