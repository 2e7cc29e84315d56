// The row colours of the cadastre grids: owner rows by their own record kind (green for a
// project row, red for a historic one, olive for an additional document) and project rows
// by status (green for a working project, red for an accepted one). Main thread only.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace qm {

class DataSetModel;

// DrawImotGridCell: active while `active` answers true (the show-all box); otherwise the
// grid's own colour stands.
class TImotGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TImotGridDelegate(DataSetModel* model, std::function<bool()> active, QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DataSetModel* model_;
    std::function<bool()> active_;
};

// DrawProjectGridCell.
class TProjectGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TProjectGridDelegate(DataSetModel* model, QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DataSetModel* model_;
};

// The colour of an owner row (0x00BBGGRR), or -1 for the grid's own.
int64_t OwnerRowColour(const std::string& datatype, const std::string& dopdoc);
// The colour of a project row by status, or -1.
int64_t ProjectRowColour(int64_t status);

} // namespace qm
