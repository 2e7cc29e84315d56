/*
 * Colours the text of grid rows from values in each row's own record. For a cell, a delegate first
 * lets the base class fill the style option, then reads the row's fields from the model's dataset
 * and picks a colour number, which Paint writes into the option's palette. A colour of -1, or a
 * model without a dataset, leaves the option as the base class filled it.
 */
#include "cadastre/forms/griddelegates.h"

#include "core/qt/listhelpers.h"
#include "core/textutil.h"
#include "platform/dataset/forms/datasetmodel.h"

namespace qm {

namespace {

std::string RowText(DataSetModel* model, int row, const char* name) {
    tdataset* ds = model ? model->DataSet() : nullptr;
    const tfield* f = ds ? ds->FindField(name) : nullptr;
    return f ? TrimSpaces(ds->DisplayTextAt(row, *f)) : std::string();
}

// Sets the highlighted text colour too, so a selected row keeps its colour.
void Paint(QStyleOptionViewItem* option, int64_t colour) {
    if (colour < 0) return;
    const QColor c = ColorFromRef(static_cast<uint32_t>(colour));
    option->palette.setColor(QPalette::Text, c);
    option->palette.setColor(QPalette::HighlightedText, c);
}

} // namespace

// The record kind is tested before the document flag: datatype "5" with dopdoc "1" gives red, not
// olive.
int64_t OwnerRowColour(const std::string& datatype, const std::string& dopdoc) {
    if (datatype == "1") return 0x008000; // green
    if (datatype == "5") return 0x0000FF; // red
    if (dopdoc == "1") return 0x008080;   // olive
    return -1;
}

int64_t ProjectRowColour(int64_t status) {
    if (status == 2) return 0x008000;
    if (status == 1) return 0x0000FF;
    return -1;
}

TImotGridDelegate::TImotGridDelegate(DataSetModel* model, std::function<bool()> active, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), active_(std::move(active)) {}

void TImotGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Asked anew for each cell, so a changed flag takes effect at the next repaint.
    if (!active_ || !active_()) return;
    tdataset* ds = model_ ? model_->DataSet() : nullptr;
    const tfield* dop = ds ? ds->FindField("DOPDOC") : nullptr;
    // DOPDOC shows "Да"/"Не"; its stored value tells an additional document.
    std::string dopdoc;
    if (dop) {
        // The stored value may be text or a number; both are brought to "1" for a match, so "1 "
        // and 1.0 give the same colour. Other value types leave dopdoc empty.
        const DbfValue v = ds->ValueAt(index.row(), *dop);
        if (const auto* s = std::get_if<std::string>(&v)) dopdoc = TrimSpaces(*s);
        if (const auto* d = std::get_if<double>(&v)) dopdoc = *d == 1 ? "1" : "0";
    }
    Paint(option, OwnerRowColour(RowText(model_, index.row(), "DATATYPE"), dopdoc));
}

TProjectGridDelegate::TProjectGridDelegate(DataSetModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void TProjectGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    tdataset* ds = model_ ? model_->DataSet() : nullptr;
    const tfield* f = ds ? ds->FindField("STATUS") : nullptr;
    if (!f) return;
    const DbfValue v = ds->ValueAt(index.row(), *f);
    if (const auto* d = std::get_if<double>(&v)) Paint(option, ProjectRowColour(static_cast<int64_t>(*d)));
}

} // namespace qm
