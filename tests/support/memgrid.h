// A string grid held in memory, for tests of the code that fills or reads contour and
// coordinate tables.
#pragma once

#include "map/stringgrid.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace qm::test {

class tmemgrid : public tstringgrid {
public:
    std::map<std::pair<int32_t, int32_t>, std::string> cells; // (column, row)
    int32_t rows = 0, cols = 0;
    void SetRowCount(int32_t n) override { rows = n; }
    void SetColCount(int32_t n) override { cols = n; }
    void SetColWidth(int32_t, int32_t) override {}
    std::string Cell(int32_t col, int32_t row) const override {
        const auto it = cells.find({col, row});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(int32_t col, int32_t row, std::string_view text) override { cells[{col, row}] = std::string(text); }
    void SetRowObject(int32_t, int32_t) override {}
    int32_t TextWidth(std::string_view text) const override { return static_cast<int32_t>(text.size()); }
};

} // namespace qm::test
