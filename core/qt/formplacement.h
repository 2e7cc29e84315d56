// The form placements of core/stateitem.h over Qt windows: a top-level widget, a tab
// widget's pages and an item view's columns. Rectangles are the window's position and the
// size of its client area, in screen pixels. Main thread only.
#pragma once

#include "core/stateitem.h"

class QHeaderView;
class QTabWidget;
class QWidget;

namespace qm {

class QtPlacementForm : public tplacementform {
public:
    explicit QtPlacementForm(QWidget* form) : form_(form) {}
    void GetBounds(int32_t& left, int32_t& top, int32_t& height, int32_t& width) const override;
    void SetBounds(int32_t left, int32_t top, int32_t height, int32_t width) override;
    uint8_t WindowState() const override;
    void SetWindowState(uint8_t state) override;

private:
    QWidget* form_;
};

class QtPlacementPages : public tplacementpages {
public:
    explicit QtPlacementPages(QTabWidget* pages) : pages_(pages) {}
    int32_t PageCount() const override;
    int32_t ActivePage() const override;
    void SetActivePage(int32_t index) override;

private:
    QTabWidget* pages_;
};

// The columns of a table or tree view, through its horizontal header.
class QtPlacementGrid : public tplacementgrid {
public:
    explicit QtPlacementGrid(QHeaderView* header) : header_(header) {}
    int32_t ColumnCount() const override;
    int32_t ColumnWidth(int32_t column) const override;
    void SetColumnWidth(int32_t column, int32_t width) override;

private:
    QHeaderView* header_;
};

} // namespace qm
