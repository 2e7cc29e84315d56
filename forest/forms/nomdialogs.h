// The dialogs of the project's own lists: the forest unit `TfTehnUch`, the renumbering
// `Tfrenomtu`, the land territory `Tfzemledit` and the picker of a land territory from the
// national list `TfZeml`. Each function shows its dialog modally and returns whether the
// user confirmed. folder and code name the project (its folder with a trailing '/', its
// organisation code). Texts Windows-1251. Main thread only.
#pragma once

#include "forest/forms/dmdataqt.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QListWidget;

namespace qm {

class TfTehnUch : public QDialog {
    Q_OBJECT
public:
    TfTehnUch(QWidget* parent, std::string folder, std::string code, bool editMode);
    void OkClick();
    QLineEdit* eNumber;
    QLineEdit* eName;

private:
    std::string folder_, code_;
    bool edit_;
};

class Tfrenomtu : public QDialog {
    Q_OBJECT
public:
    Tfrenomtu(QWidget* parent, std::string folder, std::string code, bool zeml);
    void OkClick();
    QLineEdit* eOld;
    QLineEdit* eName;
    QLineEdit* eNew;

private:
    std::string folder_, code_;
    bool zeml_;
};

class Tfzemledit : public QDialog {
    Q_OBJECT
public:
    Tfzemledit(QWidget* parent, std::string folder, std::string code, bool editMode);
    void OkClick();
    // Leaving the EKATTE field: the name from the national list.
    void EkatteLeft(bool toCancel);
    void PickClick();
    QLineEdit* eNumber;
    QLineEdit* eEkatte;
    QLineEdit* eName;

private:
    std::string folder_, code_;
    bool edit_;
};

class TfZeml : public QDialog {
    Q_OBJECT
public:
    TfZeml(QWidget* parent, const std::string& ekatte);
    // The chosen EKATTE code (empty when none).
    const std::string& Chosen() const { return chosen_; }
    void RegionChosen(int row);
    void MunicipalityChosen(int row);
    void SettlementChosen(int row);
    void OkClick();
    void SearchClick();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QListWidget* regions;
    QListWidget* municipalities;
    QListWidget* settlements;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Select(const std::string& ekatte);
    std::string chosen_;
};

bool EditTehnUch(QWidget* parent, trectu& unit, const std::string& folder, const std::string& code);
// zeml: renumbers a land territory (the number is looked up among the territories).
bool RenumberTU(QWidget* parent, const std::string& folder, const std::string& code, int32_t& number,
                const std::string& name, bool zeml);
bool EditZeml(QWidget* parent, trecze& territory, const std::string& folder, const std::string& code);

// The name (IME) of an EKATTE code in the national list; empty when absent.
std::string NationalTerritoryName(const std::string& ekatte);

} // namespace qm
