// A dataset (platform/dataset/dataset.h) as a table model for grids: one row per visible row of the
// dataset, one column per field shown, with the fields' captions, alignment and display
// texts (calculated, lookup and OnGetText texts included). Truth fields show as check
// boxes. The model is read-only; it follows the dataset through its notification and
// reads rows without moving the dataset's cursor.
//
// DataGridLink ties a view's current row to the dataset's current row both ways, so a
// detail dataset follows the row the user picks in the master's grid.
//
// Texts are converted from Windows-1251 here and nowhere before. Main thread only.
#pragma once

#include "platform/dataset/dataset.h"

#include <QAbstractTableModel>
#include <QObject>

#include <string>
#include <vector>

class QAbstractItemView;
class QTableView;

namespace qm {

class DataSetModel : public QAbstractTableModel, private tdatasetobserver {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    // The dataset shown (not owned); null shows nothing.
    void SetDataSet(tdataset* dataSet);
    tdataset* DataSet() const { return ds_; }
    // The fields shown as columns, in this order (names as the dataset spells them,
    // ignoring case); empty: every visible field in field order.
    void SetColumns(std::vector<std::string> fieldNames);
    // The field of a column; null outside the columns.
    tfield* ColumnField(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The dataset's current row; -1 when it has none.
    int CurrentRow() const;

public slots:
    // Moves the dataset to the row (a view's current row changed).
    void setCurrentRow(int row);

signals:
    // The dataset's current row moved (or the rows were read again).
    void currentRowChanged(int row);

private:
    void DataSetEvent(tdataset& dataSet, tdatasetevent event, const tfield* field) override;
    void Reload();

    tdataset* ds_ = nullptr;
    std::vector<std::string> columnNames_;
    std::vector<tfield*> columns_;
    int rows_ = 0;
};

// Keeps a view's current row and the model's dataset on the same row. Owned by the view.
class DataGridLink : public QObject {
    Q_OBJECT
public:
    DataGridLink(QAbstractItemView* view, DataSetModel* model);

private:
    void FollowDataSet(int row);
    void FollowView(const QModelIndex& current);

    QAbstractItemView* view_;
    DataSetModel* model_;
    bool moving_ = false;
};

// Sets the view's column widths from the fields' display widths (characters of the view's
// font), each at least as wide as its caption.
void ApplyDisplayWidths(QTableView* view);

} // namespace qm
