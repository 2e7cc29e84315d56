/*
 * A table widget that serves as the string grid for code that fills vertex lists through the
 * tstringgrid interface. The interface names a cell by column and row, Qt by row and column, so
 * each access swaps the two. Cells exist only once written, and a missing one reads as empty text
 * or the value 0. SaveVertexKml passes such a filled grid on to the KML writer.
 */
#include "cadastre/forms/vertexgrid.h"

#include "core/codepage.h"
#include "core/qt/uitext.h"
#include "core/textutil.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contour.h"
#include "mapio/forms/kmlsave.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <filesystem>

namespace qm {

TVertexGrid::TVertexGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(4);
    setRowCount(2);
}

void TVertexGrid::SetRowCount(int32_t rows) {
    setRowCount(rows < 0 ? 0 : rows);
}

void TVertexGrid::SetColCount(int32_t cols) {
    setColumnCount(cols < 0 ? 0 : cols);
}

void TVertexGrid::SetDefaultRowHeight(int32_t height) {
    if (height > 0) verticalHeader()->setDefaultSectionSize(height);
}

void TVertexGrid::SetColWidth(int32_t col, int32_t width) {
    if (col >= 0 && col < columnCount() && width > 0) setColumnWidth(col, width);
}

std::string TVertexGrid::Cell(int32_t col, int32_t row) const {
    const QTableWidgetItem* cell = item(row, col);
    return cell ? ToAnsi(cell->text()) : std::string();
}

// Grows the table to reach the cell, so a list can be filled without setting its size first;
// negative positions are ignored.
void TVertexGrid::SetCell(int32_t col, int32_t row, std::string_view text) {
    if (col < 0 || row < 0) return;
    if (col >= columnCount()) setColumnCount(col + 1);
    if (row >= rowCount()) setRowCount(row + 1);
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        // The bold font is set only when a title cell is created; later texts keep it.
        if (row == 0) {
            QFont bold = cell->font();
            bold.setBold(true);
            cell->setFont(bold);
        }
        setItem(row, col, cell);
    }
    cell->setText(FromAnsi(text));
}

// The value lives in the row's first cell, which is created empty if needed. Unlike SetCell, this
// does not add rows.
void TVertexGrid::SetRowObject(int32_t row, int32_t value) {
    if (row < 0 || row >= rowCount()) return;
    if (!item(row, 0)) SetCell(0, row, {});
    item(row, 0)->setData(Qt::UserRole, value);
}

int32_t TVertexGrid::RowObject(int32_t row) const {
    const QTableWidgetItem* cell = item(row, 0);
    return cell ? cell->data(Qt::UserRole).toInt() : 0;
}

int32_t TVertexGrid::TextWidth(std::string_view text) const {
    return fontMetrics().horizontalAdvance(FromAnsi(text));
}

int32_t TVertexGrid::TextHeight(std::string_view text) const {
    return fontMetrics().boundingRect(FromAnsi(text)).height();
}

bool SaveVertexKml(QWidget* owner, const tafilec& document, const tcontour* contour, const std::string& numberText,
                   const TVertexGrid& grid, bool geographic) {
    if (!contour) return false;
    const std::string number = TrimSpaces(numberText);
    const std::string folder = std::filesystem::path(document.FileName).parent_path().string();
    // The file name needs UTF-8, while the number goes on in Windows-1251. The label point is
    // stored relative to the document's origin, so the origin is added. One row is taken off for
    // the title: 5 rows mean 4 vertices.
    return SaveKmlOfImoti(owner, folder, Win1251ToUtf8(number) + ".kml", number, geographic,
                          contour->LabelY + document.OriginY, contour->LabelX + document.OriginX, document.CoordSystem,
                          grid, grid.RowCount() - 1);
}

} // namespace qm
