// `Tfselkriterii` and `PickReportCriterion`: the small dialog in which the user types an
// ownership kind or a territory kind, or picks it by name from the nomenclature, for the
// lists of sub-compartments of one kind.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class Tfselkriterii : public QDialog {
    Q_OBJECT
public:
    // kind 0: ownership ("NVS.DBF"), 1: territory ("NVT.DBF"); the list from the program folder.
    Tfselkriterii(QWidget* owner, int kind, const std::string& programFolder);

    QLabel* Label1;
    QLineEdit* Edit1;
    QComboBox* DBLookupComboBox2;
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();
    void DBLookupComboBox2Click();
    void Edit1Exit();
    // The code: the trimmed text of Edit1 as an integer (0 when it is no number).
    int32_t Code() const;
};

// Asks for the code of the kind; true when the user accepted.
bool PickReportCriterion(int kind, int32_t& code, QWidget* owner = nullptr);

} // namespace qm
