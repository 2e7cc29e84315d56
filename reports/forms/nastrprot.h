// `TfNastrProt`: the parameters of the acceptance protocol ("ProtFirm"): the handing-over
// firm and its representative, the receiving agency and its representative, the stage
// before which the test was made and the acceptance date. The firm's name is proposed from
// the map document's "ZEM фирма". `TfBGSetupProtFirm`: the protocol's output dialog, with
// "Параметри" opening the parameters and without "към WORD".
#pragma once

#include "reports/forms/bgsetup.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qm {

class tafile;

class TfNastrProt : public QDialog {
    Q_OBJECT
public:
    // The document (not owned; may be null) gives the firm's name.
    explicit TfNastrProt(tafile* document, QWidget* owner = nullptr);

    QLineEdit *Edit3, *Edit4, *Edit1, *Edit2, *Edit5;
    QComboBox* ComboBox1;
    QPushButton *Button1, *Button2;

    // Fills the fields: the firm from the document, the others from the settings.
    void FormShow();
    // "Запис": the fields into the settings; closes with OK.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    tafile* document_;
};

class TfBGSetupProtFirm : public TBGSetup {
    Q_OBJECT
public:
    explicit TfBGSetupProtFirm(QWidget* owner = nullptr);

    QPushButton* Button1;
    void FormShow() override;
    // Shows the parameters dialog for the context's document.
    void Button1Click();
};

} // namespace qm
