// The parcel search `TfSearchALL`: fifteen criteria over the parcels of one territory of the
// cadastral maps attached to a forest map, one statement on the parcel table or, with
// old-plan criteria, on a view file in the run's temporary folder; the result in a grid,
// from which a parcel card opens and the parcels are marked on the map. The query runs
// under the busy window, which keeps moving through the SQL engine's progress hook.
// Main thread only.
#pragma once

#include "cadastre/parcelsearch.h"
#include "platform/dataset/datasetquery.h"

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace qm {

class DataSetModel;
class T_dmCadData;
class tafile;
class tafilec;

class TfSearchALL : public QDialog {
    Q_OBJECT
public:
    // The forest document must have an attached cadastral map (ShowParcelSearch checks).
    TfSearchALL(QWidget* owner, T_dmCadData& data, tafile& forest);
    ~TfSearchALL() override;

    // The boxes as criteria.
    tparcelcriteria Criteria() const;
    // "Търсене": true when the query ran.
    bool Search();
    // "Редакция": the card of the current row's parcel.
    void OpenCard();
    // The grid's pop-up menu: select (1) or unselect (0) the found parcels on the map.
    void Mark(int select);
    // The view file of the last old-plan search; empty when none.
    const std::string& ViewFile() const { return viewFile_; }
    tquery& Query1() { return qSearch1_; }
    tquery& Query2() { return qSearch2_; }
    int Rows() const;

    QComboBox* ComboBox4 = nullptr;                 // territory
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;   // number range
    QLineEdit *ed1 = nullptr, *ed2 = nullptr;       // land use, new land use
    QLineEdit *Edit3 = nullptr, *Edit4 = nullptr;   // territory kind, purpose
    QLineEdit *Edit5 = nullptr, *Edit6 = nullptr;   // ownership, restitution
    QLineEdit* ed3 = nullptr;                       // locality
    QLineEdit *Edit8 = nullptr, *Edit9 = nullptr;   // street, number
    QLineEdit* Edit7 = nullptr;                     // old plan number
    QLineEdit *Edit33 = nullptr, *Edit34 = nullptr; // old parcel, old quarter
    QLineEdit* Edit36 = nullptr;                    // category
    QComboBox* ComboBox1 = nullptr;                 // kind of data
    // The names beside the code boxes, and the lists of ownership kinds and restitutions.
    QLineEdit *Edit10 = nullptr, *Edit11 = nullptr, *Edit12 = nullptr, *Edit13 = nullptr;
    QLineEdit *ed4 = nullptr, *Edit16 = nullptr;
    QComboBox *ComboBox2 = nullptr, *ComboBox3 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLabel* CountLabel = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Търсене"
    QPushButton* BitBtn3 = nullptr; // "Редакция"
    QPushButton* BitBtn2 = nullptr; // "Изход"
    QMenu* GridMenu = nullptr;

protected:
    void done(int result) override;

private:
    void ChooseTerritory(int index);
    // Leaving a code box: its name box shows the name of the code.
    void ShowNames();
    void DeleteViewFile();
    tparcelnamelists NameLists() const;
    bool Run(tquery& query);
    tquery& Shown();

    T_dmCadData& data_;
    tafile& forest_;
    tafilec* cad_ = nullptr;
    std::string ekatte_;
    std::string folder_;
    std::string viewFile_;
    tquery qSearch1_{"qSearch1"};
    tquery qSearch2_{"qSearch2"};
    std::shared_ptr<tparcelnames> names_ = std::make_shared<tparcelnames>();
    bool second_ = false;
    DataSetModel* model_ = nullptr;
};

} // namespace qm
