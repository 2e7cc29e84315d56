// `TfSearchDV`: the tree-species search. Finds the real sub-compartments of the project
// whose main-storey species rows have the species and the ranges asked for, opens one in
// the sub-compartment form and marks the results on the map.
#pragma once

#include "forest/searchstatements.h"
#include "platform/dataset/datasetquery.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qm {

class DataSetModel;
class tafile;

class TfSearchDV : public QDialog {
    Q_OBJECT
public:
    TfSearchDV(QWidget* owner, tafile& document);
    ~TfSearchDV() override;

    // "Търсене"; a box that holds no number is named and nothing runs.
    void Search();
    // "Покажи подотдел": hides the search, opens the form, shows the search again.
    void ShowPod();
    // The pop-up's marking of all results; the number of results on the map.
    int Mark(bool selected);

    tspeciescriteria Criteria() const;
    QLineEdit* SpeciesBox() const { return species_; }
    QCheckBox* RangeBox(int index) const { return rangeOn_[size_t(index)]; }
    QLineEdit* Bound(int index, bool lower) const { return bounds_[size_t(index)][lower ? 0 : 1]; }
    QLineEdit* SechBox(int index) const { return sech_[size_t(index)]; }
    QTableView* Results() const { return view_; }

    tquery qSearchDV{"qSearchDV"};

protected:
    void showEvent(QShowEvent* event) override;

private:
    tafile& document_;
    std::string folder_;
    std::string code_;
    QLineEdit* species_ = nullptr;
    std::array<QCheckBox*, 8> rangeOn_{};
    std::array<std::array<QLineEdit*, 2>, 8> bounds_{};
    std::array<QLineEdit*, 2> sech_{};
    QTableView* view_ = nullptr;
    DataSetModel* model_ = nullptr;
};

// Creates the form for the document, shows it modally and frees it.
void ShowSearchDV(QWidget* owner, tafile& document);

} // namespace qm
