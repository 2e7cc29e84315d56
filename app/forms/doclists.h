// The main window's lists of thematic maps and of the cadastres attached to the active
// window's current document: the tool window "Тематични карти" with the forest maps
// (`CheckListBox2`) and the cadastral maps (`CheckListBox3`), the cadastre list `ComboBox44`
// with "Покажи цял" on the files tool bar, and the tool window "Землища за проекта" with the
// visibility of each attached cadastre (`CheckListBox1`). Main thread only.
#pragma once

#include <QObject>

class QAction;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace qm {

class TMainForm;
class tafile;
class tafilec;

class tdoclists : public QObject {
    Q_OBJECT
public:
    explicit tdoclists(TMainForm& form);

    // Refills both thematic lists from the program's maps: ticked when active, the first
    // active map selected (the first map when none is).
    void maptoolmakebuttons();
    // Refills ComboBox44 and CheckListBox1 with the cadastres of the active window's current
    // document; empty without one.
    void FillCadastres();

    // A thematic map ticked or unticked: its active flag, and the active window redrawn.
    void TickMap(QListWidgetItem* item);
    // A cadastre chosen in either list becomes the document's current cadastre.
    void ChooseCadastre(tafilec* map);
    // A cadastre ticked in CheckListBox1: shown or hidden, read when first shown, the window
    // redrawn and the choice kept in the project's territory row.
    void TickCadastre(tafilec* map, bool visible);
    // "Покажи цял": the view on the chosen cadastre when it is visible.
    void ShowWholeCadastre();

    // The document whose cadastres the lists show; none without an active map window.
    tafile* Document() const;

    QTabWidget* Pages = nullptr;
    QListWidget* CheckListBox2 = nullptr; // forest thematic maps
    QListWidget* CheckListBox3 = nullptr; // cadastral thematic maps
    QComboBox* ComboBox44 = nullptr;      // cadastres of the current document
    QAction* TBItem4 = nullptr;           // "Покажи цял"
    QListWidget* CheckListBox1 = nullptr; // visibility of the cadastres

private:
    // The list's cadastre when it is still attached to the current document.
    tafilec* Attached(const void* item) const;
    void Redraw() const;
    // Captions and the current cadastre brought up to date without refilling.
    void ShowCadastres();
    TMainForm& form_;
};

} // namespace qm
