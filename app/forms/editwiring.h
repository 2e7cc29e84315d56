// Puts the map window's editing into the main window: the Qt dialogs serve MapDialogs() and
// the cadastral import's questions, and the palettes join the tool bars. Main thread only.
#pragma once

#include "app/mapdialogs.h"

#include <QObject>

#include <memory>

class QWidget;

namespace qm {

class TDrobDlg;
class TLineDlg;
class TMainForm;
class Ttextdialog;
class TznakDlg;

// The program's dialogs behind MapDialogs(); installed while it lives.
class tqtmapdialogs : public QObject, public tmapdialogs {
    Q_OBJECT
public:
    explicit tqtmapdialogs(QWidget* parent);
    ~tqtmapdialogs() override;

    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override;
    bool AskNumber(std::string_view caption, float& value, int decimals) override;
    bool EditText(ttext& text, double refX, double refY, bool edit) override;
    bool EditLine(tline& line, bool readOnly, bool fromCad) override;
    bool EditDrob(tdrob& fraction, double refX, double refY, bool edit) override;
    bool EditUz(tuz& sign, double refX, double refY) override;
    bool EditPoint(tafile& doc, int32_t point) override;
    bool ChooseSelection(int& method, bool& add) override;
    bool EditComb(tcombparams& params) override;
    bool EditTypes(TMDIChild& window, tafile& doc, ttypekind kind) override;
    bool ChooseOtdel(TMDIChild& window, bool newMode) override;
    bool ChoosePod(TMDIChild& window, bool newMode, std::string& number) override;
    bool InputOtdelPod(std::string& otdelNo, std::string& podName, bool otdelOnly, const tcontour* contour) override;
    std::vector<std::string> ChoosePhotos() override;

    // The element dialogs, made once.
    TLineDlg& LineDialog();
    Ttextdialog& TextDialog();
    TDrobDlg& DrobDialog();
    TznakDlg& ZnakDialog();

private:
    QWidget* parent_;
    std::unique_ptr<TLineDlg> line_;
    std::unique_ptr<Ttextdialog> text_;
    std::unique_ptr<TDrobDlg> drob_;
    std::unique_ptr<TznakDlg> znak_;
};

// Installs the dialogs and the palettes (owned by the form).
void InstallEditing(TMainForm& form);

// ChoosePodAndOpen: the sub-compartment picker, then the chosen one shown and its record
// opened. ChooseOtdelAndOpen: the compartment picker, then the compartment's form.
void ChoosePodAndOpen(TMDIChild& window);
void ChooseOtdelAndOpen(TMDIChild& window);

} // namespace qm
