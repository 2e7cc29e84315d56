/*
 * Translates the engine's placement calls into calls on Qt widgets. The adapters keep nothing but
 * a bare pointer and do not own the widget, so it must outlive them.
 */
#include "core/qt/formplacement.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QWidget>

namespace qm {

void QtPlacementForm::GetBounds(int32_t& left, int32_t& top, int32_t& height, int32_t& width) const {
    const QPoint position = form_->pos();
    const QSize size = form_->size();
    left = position.x();
    top = position.y();
    height = size.height();
    width = size.width();
}

// Height comes before width here, the reverse of the order resize takes.
void QtPlacementForm::SetBounds(int32_t left, int32_t top, int32_t height, int32_t width) {
    form_->move(left, top);
    form_->resize(width, height);
}

uint8_t QtPlacementForm::WindowState() const {
    const Qt::WindowStates state = form_->windowState();
    // Tested first, so a window flagged both minimized and maximized reports 1.
    if (state.testFlag(Qt::WindowMinimized)) return 1;
    if (state.testFlag(Qt::WindowMaximized)) return 2;
    return 0;
}

void QtPlacementForm::SetWindowState(uint8_t state) {
    // Only these two flags are cleared, so others such as full screen stay; a state other than 1
    // or 2 adds neither back.
    Qt::WindowStates states = form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1) states |= Qt::WindowMinimized;
    if (state == 2) states |= Qt::WindowMaximized;
    form_->setWindowState(states);
}

int32_t QtPlacementPages::PageCount() const {
    return pages_->count();
}

int32_t QtPlacementPages::ActivePage() const {
    // Qt gives -1 when there are no pages.
    return pages_->currentIndex();
}

void QtPlacementPages::SetActivePage(int32_t index) {
    pages_->setCurrentIndex(index);
}

int32_t QtPlacementGrid::ColumnCount() const {
    return header_->count();
}

int32_t QtPlacementGrid::ColumnWidth(int32_t column) const {
    return header_->sectionSize(column);
}

void QtPlacementGrid::SetColumnWidth(int32_t column, int32_t width) {
    header_->resizeSection(column, width);
}

} // namespace qm
