// The number search `TfTarsene`: district, parcel and building boxes narrowing a grid of the
// territory's KE table, and a box switching between the territories of the cadastral maps
// attached to the same forest map. Opened through PickCadNumber (cadforms.h).
// Main thread only.
#pragma once

#include "platform/dataset/datasettable.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QPushButton;
class QTableView;

namespace qm {

class DataSetModel;
class T_dmCadData;
class tafilec;

class TfTarsene : public QDialog {
    Q_OBJECT
public:
    // kind 1 parcel, 2 building; number the current one (its district, and for buildings its
    // parcel, are chosen at opening).
    TfTarsene(QWidget* owner, T_dmCadData& data, tafilec& document, int kind, int64_t number);
    ~TfTarsene() override;

    // The territory switch: the document of the item becomes the dialog's (and the data
    // module points at it).
    void ChooseTerritory(int index);
    // A box was changed or left; false (with a message naming the box) when its text is
    // no integer.
    bool RajonChanged();
    bool ImotChanged();
    bool SgradaChanged();
    // A grid row was clicked.
    void RowClicked(int row);
    // "ОК": false when a box does not read (the dialog stays).
    bool Confirm();

    int64_t Result() const { return result_; }
    tafilec* Document() const { return doc_; }
    int Rows() { return search_.Active() ? search_.RecordCount() : 0; }
    ttable& SearchTable() { return search_; }

    QComboBox* ZemlBox = nullptr;
    QComboBox* RajonBox = nullptr;
    QComboBox* ImotBox = nullptr;
    QComboBox* SgradaBox = nullptr;
    QTableView* Grid = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void done(int result) override;

private:
    void fillzemlcombo();
    void OpenSearch();
    // Every KE number in index order, whatever the boxes filter, without repainting the grid.
    void ForEachKeNumber(const std::function<void(int64_t)>& visit);
    void rajonitemadd();
    void imotiadditems();
    void sgradiadditems();
    bool tSearchFilterRecord(tdataset& ds) const;
    void Refilter();
    // A box's text as an integer: none (true, empty) or a number; false with the message.
    bool ReadBox(QComboBox* box, const char* caption, bool& empty, int64_t& value);

    T_dmCadData& data_;
    tafilec* doc_;
    int kind_;
    std::string ekatte_;
    int64_t rajon_ = -1;
    int64_t imot_ = 0;
    int64_t sgrada_ = 0;
    int64_t result_ = 0;
    bool filling_ = false;
    ttable search_{"tSearch"};
    DataSetModel* model_ = nullptr;
};

} // namespace qm
