// `tstringgrid` (map/stringgrid.h) over a QTableWidget: the vertex lists of the record forms.
// Row 0 is the heading row, shown as the first row of the table (not as the header), as
// the contour tables fill it. Texts are converted from Windows-1251 here. Main thread only.
#pragma once

#include "map/stringgrid.h"

class QTableWidget;

namespace qm {

class tqtstringgrid : public tstringgrid {
public:
    // The table is not owned.
    explicit tqtstringgrid(QTableWidget* table);
    void SetRowCount(int32_t rows) override;
    void SetColCount(int32_t cols) override;
    void SetColWidth(int32_t col, int32_t width) override;
    std::string Cell(int32_t col, int32_t row) const override;
    void SetCell(int32_t col, int32_t row, std::string_view text) override;
    void SetRowObject(int32_t row, int32_t value) override;
    int32_t TextWidth(std::string_view text) const override;
    int32_t TextHeight(std::string_view text) const override;

    int32_t RowCount() const;
    QTableWidget* Table() const { return table_; }

private:
    QTableWidget* table_;
};

} // namespace qm
