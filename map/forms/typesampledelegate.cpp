/*
 * Paints the items of type lists by handing them to the shared sample-drawing functions. paint
 * copies Qt's rectangle, state, text and colours into a tsampleitem, wraps the painter in a
 * device, and picks the drawing function by kind_.
 */
#include "map/forms/typesampledelegate.h"

#include "core/qt/painterdevice.h"
#include "map/elements/typesamples.h"

#include <QFontInfo>
#include <QPainter>

namespace qm {

namespace {

uint32_t ColourRef(const QColor& colour) {
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

} // namespace

ttypesampledelegate::ttypesampledelegate(tkind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}

void ttypesampledelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    tsampleitem item;
    const QRect r = option.rect;
    // QRect::right() is left + width - 1, so the far edges are summed instead: left 10 and width
    // 20 give 30.
    item.Rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    if (option.state.testFlag(QStyle::State_Selected)) item.State |= odSelected;
    if (option.state.testFlag(QStyle::State_HasFocus)) item.State |= odFocus;
    item.Text = index.data(Qt::DisplayRole).toString().toStdString();
    item.ActiveCaption = ColourRef(option.palette.color(QPalette::Highlight));

    painter->save();
    {
        // The inner block ends the device's life before the painter is restored.
        tpainterdevice device(*painter);
        tdevicefont font;
        font.Face = option.font.family().toStdString();
        // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize() is -1.
        font.Height = QFontInfo(option.font).pixelSize();
        device.SetFont(font);
        device.SetBrush({bsSolid, ColourRef(option.palette.color(QPalette::Base)), nullptr});
        switch (kind_) {
        case LineTypeCombo:
            // The line type comes from the item's UserRole data, while the other two kinds use the
            // row number, so their rows must stand in type order.
            DrawComboItemLine(device, item, static_cast<uint8_t>(index.data(Qt::UserRole).toInt()));
            break;
        case UzTypeCombo:
            DrawComboItemUz(device, item, static_cast<uint16_t>(index.row()));
            break;
        case UzTypeList:
            DrawListItemUz(device, item, static_cast<uint16_t>(index.row()));
            break;
        }
    }
    painter->restore();
}

} // namespace qm
