// The compartment picker (`Tfchooseotd`, "Избор на отдел") and the sub-compartment picker
// (`Tfchoosepod`, "Избор на подотдел") over the documents of a map window, in choose mode
// (an existing record becomes current) or new mode (a number that does not exist yet; a
// missing compartment may be created). Cancelling choose mode puts back the current
// compartment and sub-compartment the document had. Enter in a number box moves on, Esc is
// "Изход". Main thread only.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qm {

class TMDIChild;
class tafile;
class tcontour;
class totdel;

class tpicker : public QDialog {
    Q_OBJECT
public:
    // The typed sub-compartment number (MIK), trimmed: what new mode hands back.
    std::string TypedPod() const;
    // The "Отдел" field left: the number is looked up (and in new mode may be created).
    bool OtdelLeft();
    // The "/ Подотдел" field left.
    bool PodLeft();
    // "ОК": closes when the choice is valid.
    void Confirm();
    // "Изход", also Esc and the window's close button.
    void reject() override;

    QComboBox* Files = nullptr;
    QListWidget* Otdels = nullptr;
    QListWidget* Pods = nullptr; // none in the compartment picker
    QLineEdit* OtdelField = nullptr;
    QLineEdit* PodField = nullptr; // none in the compartment picker
    QPushButton* OkButton = nullptr;
    QPushButton* ExitButton = nullptr;

protected:
    tpicker(TMDIChild& window, bool newMode, bool withPods);
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillAll();
    void FillPods();
    void OtdelClicked(int row);
    void PodClicked(int row);
    int OtdelRow(const QString& key) const;
    int PodRow(const QString& key) const;

    TMDIChild& window_;
    tafile* doc_ = nullptr;
    totdel* oldOtdel_ = nullptr;
    tcontour* oldPod_ = nullptr;
    bool newMode_;
    bool withPods_;
    bool mayClose_ = false;
    QString entryText_;
    QElapsedTimer lastPodClick_;
};

class Tfchooseotd : public tpicker {
    Q_OBJECT
public:
    Tfchooseotd(TMDIChild& window, bool newMode) : tpicker(window, newMode, false) {}
};

class Tfchoosepod : public tpicker {
    Q_OBJECT
public:
    Tfchoosepod(TMDIChild& window, bool newMode) : tpicker(window, newMode, true) {}
};

} // namespace qm
