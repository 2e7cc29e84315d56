/*
 * Presents a dataset to Qt views from a cached list of columns and a cached row count, and keeps a
 * view's current row in step with the dataset's cursor. Reload rebuilds both caches inside a model
 * reset; the dataset's notifications choose between that reset, a repaint of the current row and a
 * plain cursor signal. The signal reaches DataGridLink, which selects the row in the view, while a
 * row picked in the view goes back through setCurrentRow. The link's moving_ flag breaks the loop
 * between the two directions.
 */
#include "platform/dataset/forms/datasetmodel.h"

#include "core/qt/uitext.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace qm {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() {
    // ds_ is already null when the dataset was destroyed first, so a dead dataset is not called.
    if (ds_) ds_->RemoveObserver(this);
}

void DataSetModel::SetDataSet(tdataset* dataSet) {
    if (dataSet == ds_) return;
    if (ds_) ds_->RemoveObserver(this);
    ds_ = dataSet;
    if (ds_) ds_->AddObserver(this);
    Reload();
}

void DataSetModel::SetColumns(std::vector<std::string> fieldNames) {
    // Names are kept rather than field pointers, so they can be set before the dataset and are
    // looked up again by each Reload.
    columnNames_ = std::move(fieldNames);
    Reload();
}

tfield* DataSetModel::ColumnField(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= columns_.size()) return nullptr;
    return columns_[static_cast<size_t>(column)];
}

void DataSetModel::Reload() {
    // The caches change only between beginResetModel and endResetModel, so views drop their old
    // indexes before columns_ and rows_ differ from what they last read.
    beginResetModel();
    columns_.clear();
    rows_ = 0;
    if (ds_) {
        if (columnNames_.empty()) {
            for (int i = 0; i < ds_->FieldCount(); ++i)
                if (ds_->Field(i).Visible()) columns_.push_back(&ds_->Field(i));
        } else {
            // A name without a field is skipped and later columns move left: A, X, B without X
            // gives column 0 for A and 1 for B.
            for (const std::string& name : columnNames_)
                if (tfield* f = ds_->FindField(name)) columns_.push_back(f);
        }
        rows_ = ds_->RecordCount();
    }
    endResetModel();
    // Sent after the reset, because DataGridLink compares the row with the new rowCount() and the
    // reset has cleared the view's current index.
    emit currentRowChanged(CurrentRow());
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!ds_ || !index.isValid() || index.row() >= rows_) return {};
    const tfield* f = ColumnField(index.column());
    if (!f) return {};
    // A truth field with its own OnGetText is shown as text, not as a check box.
    const bool truth = f->DataType() == ftBoolean && !f->OnGetText;
    switch (role) {
    case Qt::DisplayRole:
        if (truth) return {};
        return FromAnsi(ds_->DisplayTextAt(index.row(), *f));
    case Qt::CheckStateRole:
        if (!truth) return {};
        // An empty value is not equal to true and so shows unchecked.
        return ds_->ValueAt(index.row(), *f) == DbfValue{true} ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const Qt::Alignment h = f->Alignment() == tfieldalign::Right    ? Qt::AlignRight
                                : f->Alignment() == tfieldalign::Center ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers fall through to Qt's default, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const tfield* f = ColumnField(section);
    return f ? QVariant(FromAnsi(f->DisplayLabel())) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int DataSetModel::CurrentRow() const {
    return ds_ ? ds_->RecNo() : -1;
}

void DataSetModel::setCurrentRow(int row) {
    // The comparison stops an echo when the dataset is already there. A refused move is not told
    // here; FollowView finds it by asking CurrentRow again.
    if (ds_ && row != ds_->RecNo()) ds_->MoveToRecNo(row);
}

void DataSetModel::DataSetEvent(tdataset&, tdatasetevent event, const tfield*) {
    switch (event) {
    case tdatasetevent::ActiveChanged:
    case tdatasetevent::DataSetChanged:
        Reload();
        break;
    case tdatasetevent::Scrolled:
        emit currentRowChanged(CurrentRow());
        break;
    case tdatasetevent::RecordChanged:
    case tdatasetevent::StateChanged: {
        const int row = CurrentRow();
        // During an insert the current row may lie outside the cached rows; with rows_ = 3 only
        // rows 0 to 2 are repainted.
        if (row >= 0 && row < rows_ && !columns_.empty())
            emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
        break;
    }
    case tdatasetevent::Destroying:
        // Cleared before Reload, which then publishes an empty table without reading the dying
        // dataset.
        ds_ = nullptr;
        Reload();
        break;
    case tdatasetevent::UpdateRecord:
        break;
    }
}

// ---- the view's current row ------------------------------------------------------------

DataGridLink::DataGridLink(QAbstractItemView* view, DataSetModel* model) : QObject(view), view_(view), model_(model) {
    view_->setModel(model_);
    connect(model_, &DataSetModel::currentRowChanged, this, &DataGridLink::FollowDataSet);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGridLink::FollowView);
    // A new selection model comes with every setModel; this link made the last one.
    FollowDataSet(model_->CurrentRow());
}

void DataGridLink::FollowDataSet(int row) {
    // Also set while FollowView moves the dataset, so the signal from that move is dropped here.
    if (moving_) return;
    moving_ = true;
    QItemSelectionModel* selection = view_->selectionModel();
    if (row < 0 || row >= model_->rowCount()) {
        selection->clear();
    } else {
        // Keeps the user's column; without a current index column() is -1, which becomes 0.
        const int column = std::max(view_->currentIndex().column(), 0);
        selection->setCurrentIndex(model_->index(row, column),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    moving_ = false;
}

void DataGridLink::FollowView(const QModelIndex& current) {
    if (moving_ || !current.isValid()) return;
    moving_ = true;
    model_->setCurrentRow(current.row());
    // Released before the check below, since FollowDataSet does nothing while it is set.
    moving_ = false;
    // The dataset may refuse to move (a row that cannot be posted): show where it is.
    if (model_->CurrentRow() != current.row()) FollowDataSet(model_->CurrentRow());
}

void ApplyDisplayWidths(QTableView* view) {
    auto* model = qobject_cast<DataSetModel*>(view->model());
    // A view whose model is a proxy over DataSetModel fails the cast and keeps its widths.
    if (!model) return;
    const QFontMetrics metrics(view->font());
    const QFontMetrics header(view->horizontalHeader()->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        const tfield* f = model->ColumnField(c);
        if (!f) continue;
        // With a display width of 10 and 7-pixel characters this gives 78; a caption 90 pixels
        // wide needs 102 and wins.
        const int chars = f->DisplayWidth() * metrics.averageCharWidth() + 8;
        const int caption = header.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 12;
        view->setColumnWidth(c, std::max(chars, caption));
    }
}

} // namespace qm
