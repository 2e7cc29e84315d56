/*
 * Lets code written against tstringgrid fill and read a QTableWidget. Cells are addressed column
 * first and turned round to Qt's row-first order, and texts pass through FromAnsi and ToAnsi on
 * the way. SetCell enlarges the table when needed, while a row's number lives in its column 0
 * item, so that cell has to be written before SetRowObject.
 */
#include "map/forms/qtstringgrid.h"

#include "core/qt/uitext.h"

#include <QFontMetrics>
#include <QTableWidget>

namespace qm {

tqtstringgrid::tqtstringgrid(QTableWidget* table) : table_(table) {}

void tqtstringgrid::SetRowCount(int32_t rows) {
    table_->setRowCount(rows < 0 ? 0 : rows);
}

void tqtstringgrid::SetColCount(int32_t cols) {
    table_->setColumnCount(cols < 0 ? 0 : cols);
}

void tqtstringgrid::SetColWidth(int32_t col, int32_t width) {
    if (col >= 0 && col < table_->columnCount()) table_->setColumnWidth(col, width);
}

std::string tqtstringgrid::Cell(int32_t col, int32_t row) const {
    const QTableWidgetItem* item = table_->item(row, col);
    return item ? ToAnsi(item->text()) : std::string();
}

void tqtstringgrid::SetCell(int32_t col, int32_t row, std::string_view text) {
    if (row < 0 || col < 0) return;
    if (row >= table_->rowCount()) table_->setRowCount(row + 1);
    if (col >= table_->columnCount()) table_->setColumnCount(col + 1);
    // setItem deletes the item it replaces, and a number stored by SetRowObject goes with it when
    // column 0 is rewritten.
    auto* item = new QTableWidgetItem(FromAnsi(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, col, item);
}

void tqtstringgrid::SetRowObject(int32_t row, int32_t value) {
    if (QTableWidgetItem* item = table_->item(row, 0)) item->setData(Qt::UserRole, value);
}

int32_t tqtstringgrid::TextWidth(std::string_view text) const {
    return QFontMetrics(table_->font()).horizontalAdvance(FromAnsi(text));
}

int32_t tqtstringgrid::TextHeight(std::string_view text) const {
    return QFontMetrics(table_->font()).boundingRect(FromAnsi(text)).height();
}

int32_t tqtstringgrid::RowCount() const {
    return table_->rowCount();
}

} // namespace qm
