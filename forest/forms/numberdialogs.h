// The number dialogs of compartments and sub-compartments: `TfNewPod` (compartment and
// sub-compartment) and `TfNewOtdel` (compartment), and the functions that show them.
// Numbers are Windows-1251. Main thread only.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

namespace qm {

class tcontour;

class TfNewPod : public QDialog {
    Q_OBJECT
public:
    explicit TfNewPod(QWidget* parent = nullptr);
    QLineEdit* eOtdel;
    QLineEdit* ePod;
    QLabel* lPod;
};

class TfNewOtdel : public QDialog {
    Q_OBJECT
public:
    explicit TfNewOtdel(QWidget* parent = nullptr);
    void OkClick();
    QLineEdit* eOtdel;
};

// With a contour (its name in the caption) the numbers come back trimmed as typed, without
// one as keys (OtdelKey, PodKey).
bool InputOtdelPod(QWidget* parent, std::string& otdel, std::string& pod, bool otdelOnly, const tcontour* contour);
// The number as a key; an empty number keeps the dialog open with a message.
bool InputOtdel(QWidget* parent, std::string& otdel);

} // namespace qm
