// `TfPodotdeli`: the form of one sub-compartment of a forest management project, tied to
// one map document: every descriptive field of the row of `tpo` (T_DMData) with its
// nomenclature lookups, the tree-species and future-composition rows, the vertices of the
// contour, moving between sub-compartments, and creating, renumbering and deleting them.
// The caller points T_DMData at the document's project first. Texts of the tables are
// Windows-1251. Main thread only.
#pragma once

#include "forest/forms/dmdataqt.h"

#include "platform/dataset/forms/lostrowguard.h"

#include "core/recordvalues.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace qm {

class DataSetModel;
class tafile;
class tqtstringgrid;
struct tgridview;

class TfPodotdeli : public QDialog {
    Q_OBJECT
public:
    // Positions tpo on (otdel, pod) when both are given ("Не е намерен запис..." and the first
    // row when absent), on the first row otherwise.
    TfPodotdeli(QWidget* owner, const std::string& pod, const std::string& otdel, tafile& document);
    ~TfPodotdeli() override;

    void podotdeliscroll();
    bool podotdelibeforescroll();
    void undoeditpodotdel();
    void setdv(const std::string& otdel, const std::string& pod);
    void setfuturemembers(const std::string& otdel, const std::string& pod);
    void fillcb1();
    void fillcb2();
    bool showhide();
    bool podexists(const std::string& otdel, const std::string& pod);
    void setcheckboxes();

    // Buttons.
    void NavClick(int which); // 0 first, 1 prior, 2 next, 3 last
    void bNewClick();
    void bDeleteClick();
    void bRenumberClick();
    void bSaveClick();
    void bOtdelClick();
    void bShowClick();
    // Runs a command that may write this form's row (a report, the compartment form) over
    // it: the flags and what was typed go into the row first; afterwards the form shows the
    // row as stored, and the change question asks only about what the user typed before
    // (RebaseRecordValues). A row the command removed leaves the form on the first one.
    void RunOverRecord(const std::function<void()>& command);
    // The number lists: a chosen compartment / sub-compartment (typed or picked).
    void cboChosen(const std::string& text, bool typed);
    void cbpoChosen(const std::string& text);
    // The row lists of the pages "Дървесен вид" and "Бъдещ състав".
    void dvNew();
    void dvEdit();
    void dvDelete();
    void coNew();
    void coEdit();
    void coDelete();
    // Browse button of a code field.
    void Browse(const std::string& field, int list);
    void CopyToClipboard();
    // The vertex list's exports: workbook and text file (false when nothing was written) and
    // the word-processor document (the file written, if any).
    bool ExportExcel();
    std::string ExportWord();
    bool ExportText();

    const std::string& LastOtdel() const { return lastOtdel_; }
    const std::string& LastPod() const { return lastPod_; }

    // The widgets tests look at.
    QComboBox* cbo;
    QComboBox* cbpo;
    QTabWidget* pages;
    QCheckBox* cbSelected;
    QCheckBox* cbShowArea;
    QCheckBox* cbNaturaB;
    QCheckBox* cbNaturaH;
    QCheckBox* cbGeo;
    QPushButton *bFirst, *bPrior, *bNext, *bLast;
    QPushButton *bNew, *bDelete, *bRenumber, *bSave, *bExit, *bOtdel, *bKml, *bShow, *bTaks;
    QPushButton *bExcel, *bWord;
    QTableView* gridDV;
    QTableView* gridCO;
    QTableWidget* vertices;
    QLineEdit* FieldEdit(const std::string& field) const;

    // The page indices.
    enum { pgSech, pgDV, pgCO, pgPred, pgSoil, pgOther, pgCoords };

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    tgridview VertexView() const;
    std::string VertexTitle() const;
    struct tcodeedit;
    void BuildHead(QWidget* head);
    QWidget* BuildPage(int page);
    void AddField(QWidget* parent, QGridLayout* grid, int row, int col, const char* caption, const char* field,
                  const char* ds, const char* key, int browse, int filter, const char* listFields = nullptr);
    void WriteContourFlags();
    bool PostNatura();
    // When another program deleted the row shown: says so once, in the words of the form,
    // and closes the form (true); false while the row is there.
    bool CloseIfRowGone();
    // Moves tpo to the key; false (and no move) when absent.
    bool GotoKey(const std::string& otdel, const std::string& pod);
    // "Нов" with usable keys: the compartment row when missing, then the sub-compartment row
    // unless it exists; the form is refreshed by the caller.
    void AppendPod(const std::string& otdel, const std::string& pod);
    void NavEnable();
    std::string Code() const;
    std::string Folder() const;
    std::vector<int32_t> ListNumbers(tdataset& list, int& current);

    tafile& doc_;
    T_DMData& dm_;
    std::string orgKind_;
    std::string lastOtdel_, lastPod_;
    RecordValues saved_;
    bool fullLayout_ = true;
    bool shown_ = false;
    std::unique_ptr<tlostrowguard> lostRow_;
    std::vector<std::pair<std::string, QLineEdit*>> edits_;
    std::unique_ptr<tqtstringgrid> grid_;
    DataSetModel* modelDV_;
    DataSetModel* modelCO_;
    QMenu* vertexMenu_;
};

} // namespace qm
