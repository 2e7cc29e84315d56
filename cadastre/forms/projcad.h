// The projects register `Tfprojcad` ("Файл на проекта"): the forest management projects of
// "projects.dbf" filtered by status, the cadastres of the selected project from
// "cadloc.dbf", and the commands that open, add, delete, accept and copy projects and
// cadastres. What it asks of the main and map windows goes through tprojectwindows.
// Main thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QMenu;
class QPushButton;
class QTableView;

namespace qm {

class DataSetModel;
class T_dmNom;
class tafile;
class tafilec;

// The main window's and the active map window's side of the register's commands; an empty
// routine does nothing.
struct tprojectwindows {
    // The active map window's current document; none without a map window.
    std::function<tafile*()> ActiveDocument;
    // Every document of every map window; without it, the active document alone.
    std::function<std::vector<tafile*>()> AllDocuments;
    // Opens a map file (a new map window, or the one that shows it).
    std::function<void(const std::string& path)> OpenFile;
    // The active window's view on the whole document, repainted.
    std::function<void()> ZoomToDocument;
    // The active window's view on the extent of an attached cadastral map, repainted.
    std::function<void(tafilec& map)> ZoomToCadastre;
    // The main window's commands: read a ZEM project into a new map window; add a cadastre
    // from ZEM (0), ".CAD" (1) or ".a" (2); close the active map window; refill its lists.
    std::function<void()> AddProject;
    std::function<void(int kind)> AddCadastre;
    std::function<void()> CloseProject;
    std::function<void()> FillComboFiles;
};

class Tfprojcad : public QDialog {
    Q_OBJECT
public:
    Tfprojcad(QWidget* owner, T_dmNom& nom, tprojectwindows windows, tafile* document = nullptr);
    ~Tfprojcad() override;

    // A click on one of the three status boxes.
    void ApplyStatusFilter();
    // Enables the status commands for the selected project.
    void UpdateActions();
    void ShowProject();
    void DeleteProject();
    void AcceptProject();
    // "Работен проект"; false when nothing was made.
    bool WorkingProject();
    void ShowCadastre();
    void DeleteCadastre();
    // A click in the "Видим" column.
    void ToggleVisible();
    // The selected project's map file exists: opened through the main window (step 3).
    bool OpenSelected();

    QCheckBox* CheckBox1 = nullptr; // "Тестван"
    QCheckBox* CheckBox2 = nullptr; // "Приет"
    QCheckBox* CheckBox3 = nullptr; // "Работен"
    QTableView* ProjectsGrid = nullptr;
    QTableView* CadGrid = nullptr;
    QPushButton* ShowProjectButton = nullptr;
    QPushButton* AddProjectButton = nullptr;
    QPushButton* DeleteProjectButton = nullptr;
    QPushButton* CloseProjectButton = nullptr;
    QPushButton* AcceptButton = nullptr;
    QPushButton* WorkingButton = nullptr;
    QPushButton* ShowCadastreButton = nullptr;
    QPushButton* AddCadastreButton = nullptr;
    QPushButton* DeleteCadastreButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QMenu* AddCadastreMenu = nullptr;

protected:
    void done(int result) override;

private:
    std::string SelectedMapPath() const;
    // The selected project's map file: under the data folder, else as the register names it.
    std::string SelectedMapFile() const;
    void LocateDocument(tafile& document);

    T_dmNom& nom_;
    tprojectwindows windows_;
    DataSetModel* projects_ = nullptr;
    DataSetModel* cadastres_ = nullptr;
};

// The status boxes' states for the run (all ticked at start) and the projects list's index.
struct tprojectfilterstate {
    bool tested = true;
    bool accepted = true;
    bool working = true;
    std::string index = "god";
};
tprojectfilterstate& ProjectFilterState();

// The cadastre's visibility in the active map when it is the map of the project the
// register keeps under projectPath (its "PATH"); without it the message.
void SetCadastreVisible(const tprojectwindows& windows, const std::string& projectPath, const std::string& fileName,
                        bool visible);

// Shows the register modally.
void ShowProjects(QWidget* owner, T_dmNom& nom, const tprojectwindows& windows, tafile* document = nullptr);

} // namespace qm
