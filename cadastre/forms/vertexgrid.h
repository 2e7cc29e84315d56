// A string grid window for the vertex lists of the cadastre cards: row 0 is the title row
// (a fixed row of the table, not its header), the cells are Windows-1251 texts converted at
// this boundary. Read-only; Ctrl+C copies nothing by itself (the cards build the text).
// Main thread only.
#pragma once

#include "map/stringgrid.h"

#include <QTableWidget>

#include <string>

namespace qm {

class tafilec;
class tcontour;

class TVertexGrid : public QTableWidget, public tstringgrid {
    Q_OBJECT
public:
    explicit TVertexGrid(QWidget* parent = nullptr);

    void SetRowCount(int32_t rows) override;
    void SetColCount(int32_t cols) override;
    void SetDefaultRowHeight(int32_t height) override;
    void SetColWidth(int32_t col, int32_t width) override;
    std::string Cell(int32_t col, int32_t row) const override;
    void SetCell(int32_t col, int32_t row, std::string_view text) override;
    void SetRowObject(int32_t row, int32_t value) override;
    int32_t TextWidth(std::string_view text) const override;
    int32_t TextHeight(std::string_view text) const override;

    int32_t RowCount() const { return rowCount(); }
    // The value kept with a row; 0 when none.
    int32_t RowObject(int32_t row) const;
};

// The vertex menu's "KML": the record's vertex list saved as a KML file the user names
// (the document's folder and the number text + ".kml" proposed), with the contour's label
// point. Nothing without the record's own contour. True when a file was written.
bool SaveVertexKml(QWidget* owner, const tafilec& document, const tcontour* contour, const std::string& numberText,
                   const TVertexGrid& grid, bool geographic);

} // namespace qm
