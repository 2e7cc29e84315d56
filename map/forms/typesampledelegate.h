// The item delegate of the lists and combo boxes that offer line or sign types: each item is
// drawn with a sample of its type beside its text (map/elements/typesamples.h), as the line and sign
// dialogs, the tool palettes and the settings show them. Main thread only.
#pragma once

#include <QStyledItemDelegate>

namespace qm {

class ttypesampledelegate : public QStyledItemDelegate {
public:
    enum tkind {
        LineTypeCombo, // the item's Qt::UserRole data is the line type number
        UzTypeCombo,   // the item's row is the sign type number
        UzTypeList,    // as UzTypeCombo in a list box, which keeps its own background
    };

    explicit ttypesampledelegate(tkind kind, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    tkind kind_;
};

} // namespace qm
