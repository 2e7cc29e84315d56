/*
 * Paints coloured combo items, fits a drop-down list to its contents and the screen, and fills a
 * combo with scales. The fitted width is stored on the combo at the first call, so the items
 * belong in the combo before that call.
 */
#include "core/qt/listhelpers.h"

#include "core/listrules.h"
#include "core/qt/uitext.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace qm {

QColor ColorFromRef(uint32_t color) {
    // For example, 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void DrawComboItemColor(QPainter& painter, const QStyleOptionViewItem& option, const QString& text,
                        const QColor& background, const QColor& textColor) {
    const bool selectedAndFocused =
        option.state.testFlag(QStyle::State_Selected) && option.state.testFlag(QStyle::State_HasFocus);
    const QRect rect = option.rect;
    if (rect.right() > 0)
        painter.fillRect(rect, selectedAndFocused ? option.palette.color(QPalette::Highlight) : background);
    painter.save();
    painter.setPen(selectedAndFocused ? ColorFromRef(ListWhite) : textColor);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void FitComboDropDown2(QComboBox* combo) {
    // A missing property reads as 0 and starts the measuring; a value set beforehand is taken as
    // the width.
    int tag = combo->property("Tag").toInt();
    if (tag == 0) {
        const QFontMetrics metrics = combo->fontMetrics();
        for (int i = 0; i < combo->count(); ++i)
            tag = std::max(tag, metrics.horizontalAdvance(combo->itemText(i)));
        tag += 20;
        combo->setProperty("Tag", tag);
    }
    combo->view()->setMinimumWidth(tag);

    const QScreen* screen = combo->screen() ? combo->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 768;
    // An empty list has no row 0 and hints -1, so the font height stands in and keeps the divisor
    // positive.
    const int itemHeight = std::max(combo->view()->sizeHintForRow(0), combo->fontMetrics().height());
    if (itemHeight <= 0) return;
    const int top = combo->mapToGlobal(QPoint(0, 0)).y();
    // With a screen height of 1080, rows of 20 and the box at 900, 7 rows fit below and 44 above,
    // so 44 is used; with the box at 500 it is 27 against 24.
    int rows = (screenHeight - top) / itemHeight - 2;
    const int above = top / itemHeight - 1;
    if (rows < above) rows = above;
    combo->setMaxVisibleItems(std::max(rows, 1));
}

void FillScaleCombo(QComboBox* combo, bool emptyFirst, std::span<const float> scales) {
    combo->clear();
    for (const std::string& item : ScaleComboItems(scales, emptyFirst))
        combo->addItem(FromAnsi(item));
}

} // namespace qm
