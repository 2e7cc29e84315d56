// Small helpers of combo boxes and lists: owner drawing of a coloured combo item, a
// drop-down fitted to its items and the screen, and the scale chooser. Main thread only.
#pragma once

#include <QColor>

#include <cstdint>
#include <span>

class QComboBox;
class QPainter;
class QString;
class QStyleOptionViewItem;

namespace qm {

// A 0x00BBGGRR colour as a QColor.
QColor ColorFromRef(uint32_t color);

// Draws one combo item: the rectangle filled with the background (the highlight colour
// when the item is selected and focused; nothing when the rectangle lies left of 0), the
// text at its top-left corner in the text colour (white when selected and focused).
void DrawComboItemColor(QPainter& painter, const QStyleOptionViewItem& option, const QString& text,
                        const QColor& background, const QColor& textColor);

// Widens the drop-down list to its widest item plus 20 pixels (the width is measured once
// and kept in the combo's "Tag" property) and sets the number of rows so that the list fits
// below the box, or above it when more rows fit there.
void FitComboDropDown2(QComboBox* combo);
inline void FitComboDropDown(QComboBox* combo) {
    FitComboDropDown2(combo);
}

// Fills the combo with the scales as "1:" and the denominator right-aligned in 10
// characters, after an empty item when asked.
void FillScaleCombo(QComboBox* combo, bool emptyFirst, std::span<const float> scales);

} // namespace qm
