// What the parcel card and the building card share: the number field with its remembered
// text, the navigation buttons, the record-kind box, the contour's selected flag and scale,
// the owners grid with its show-all box, the vertex grid with its geographic box and its
// menu, and the read-only fields filled from the datasets after every move. The cards are
// viewers: nothing of the tables is written through them.
// Main thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace qm {

class DataSetModel;
class T_dmCadData;
class TCadLookupBox;
class TVertexGrid;
class tafilec;
class tcontour;
class tdataset;
struct tgridview;
struct tnomlink;
class ttable;

class TCadCard : public QDialog {
    Q_OBJECT
public:
    // kind 1 parcel, 2 building; the card's table (parcels or buildings of KE), its owners
    // dataset, the run-wide flag of its show-all box and its placement record.
    TCadCard(QWidget* parent, T_dmCadData& data, tafilec& document, int kind, ttable& table, tdataset& owners,
             bool& showAll, const char* placementName);
    ~TCadCard() override;

    int64_t Number() const { return number_; }
    const std::string& Ekatte() const { return ekatte_; }
    const std::string& TerritoryCaption() const { return zemlCaption_; }

    // The number field was left: moves to a typed number of the card's kind that the table
    // has; otherwise the remembered text returns.
    void NumberEntered();
    // Moves to the number (of the card's kind) when the table has it.
    bool MoveTo(int64_t number);
    // The vertex list as the clipboard gets it.
    std::string ClipboardText() const;
    void CopyToClipboard();
    // Opens the ownership form of the current owner row.
    void ShowOwner();
    // "Покажи в KML": only with a current contour of the document.
    bool ShowKml();
    // The vertex list's exports: to a workbook and to a text file (the user names the file;
    // false when nothing was written) and to the word processor (the file written, if any).
    bool ExportExcel();
    std::string ExportWord();
    bool ExportText();
    // The owners grid's rows.
    int OwnerRows() const;

    QTabWidget* Pages = nullptr;
    QLineEdit* NumberEdit = nullptr;
    QLabel* AreaLabel = nullptr;
    QComboBox* KindBox = nullptr;
    QCheckBox* SelectedBox = nullptr;
    QComboBox* ScaleBox = nullptr;
    QTableView* OwnersGrid = nullptr;
    QCheckBox* ShowAllBox = nullptr;
    QPushButton* ShowOwnerButton = nullptr;
    TVertexGrid* VertexGrid = nullptr;
    QCheckBox* GeoBox = nullptr;
    QPushButton* FirstButton = nullptr;
    QPushButton* PriorButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* LastButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* SearchButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QPushButton* KmlButton = nullptr;
    QPushButton* ExcelButton = nullptr;
    QPushButton* WordButton = nullptr;
    QMenu* VertexMenu = nullptr;
    // The lookup boxes of the code fields, by field name.
    TCadLookupBox* Lookup(const char* field) const;

protected:
    ttable& Table() const { return table_; }
    tdataset& Owners() const { return owners_; }
    bool ShowAll() const { return showAll_; }
    // A parcel number on the parcel card, a building number on the building card.
    bool IsOwnNumber(int64_t number) const;
    // Shows the current row (imotiscroll, sgradiscroll).
    virtual void Scroll() = 0;

    // The owners page: the owners grid with the show-all box and "Покажи собственик".
    void BuildOwnersPage(tdataset* owners, const QString& title);
    // The coordinates page: the vertex grid, "Географски" and the buttons of the list.
    void BuildCoordsPage();
    // Called by the card after building its pages.
    void BuildCommon(QWidget* mainPage, const QString& numberCaption);
    // Goes to the record of the number text, or says (absentBefore + identifier +
    // absentAfter) that the table lacks it and goes to the first; then shows the record.
    void OpenAt(const std::string& numberText, const std::string& absentBefore, const std::string& absentAfter);
    // A read-only field on a form page showing a field of a dataset.
    QLineEdit* AddField(QFormLayout* form, const QString& caption, tdataset* dataSet, const char* field);
    // A code field: the code in a read-only field beside a read-only lookup box of the list
    // showing the code's name.
    TCadLookupBox* AddLookup(QFormLayout* form, const QString& caption, tdataset* dataSet, const char* field,
                             const tnomlink& list);
    // A read-only grid of a dataset on a page.
    QTableView* AddGrid(QWidget* page, tdataset* dataSet, DataSetModel** model = nullptr);
    // Fills the registered fields from the datasets.
    void RefreshFields();
    // The number of the table's current row (0 without one); keeps its record kind.
    int64_t ReadCurrent();
    // Number field, caption, area, show-all box, vertex grid, contour state; the common
    // part of Scroll.
    void ShowNumber(int64_t number, const QString& caption);
    void FillVertices();
    // The document's current contour when it is this record's; otherwise none.
    tcontour* OwnContour() const;
    // Record-kind text and colours of the kind box and grids.
    void ColourText(const std::string& datatype, const std::vector<QTableView*>& grids);
    void Move(const std::function<void()>& move);
    void AskNumber();
    void ApplyPlacement();
    tgridview VertexView() const;
    std::string VertexTitle(bool word) const;
    void StorePlacement();
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    T_dmCadData& data_;
    tafilec* doc_;
    int kind_;
    ttable& table_;
    tdataset& owners_;
    bool& showAll_;
    const char* placementName_;
    std::string ekatte_;
    std::string zemlCaption_;
    int64_t number_ = 0;
    std::string datatype_;
    QString lastText_;
    DataSetModel* ownersModel_ = nullptr;
    bool placed_ = false;

    struct tshownfield {
        QLineEdit* edit;
        tdataset* dataSet;
        std::string field;
    };
    std::vector<tshownfield> fields_;
    std::vector<TCadLookupBox*> lookups_;
};

// The datasets' value of a field as display text; empty when the dataset is closed, has no
// row or no such field.
std::string CardFieldText(tdataset& dataSet, const char* field);

} // namespace qm
