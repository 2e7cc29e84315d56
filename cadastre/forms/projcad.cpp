/*
 * Runs the dialog over the register of projects and the cadastre territories listed under each,
 * shown as two grids on the shared tables tProjects and tCadLoc. A command works on the tables'
 * current records, so moving a cursor changes what the next command touches. Adding a territory,
 * accepting, copying and deleting first take the project's folder through HoldProject and keep it
 * until they return. The deletions write the register first and then take the territories off the
 * open maps. Map windows are reached only through the callbacks in tprojectwindows, which may be
 * unset. The filter choices and the sort index live outside the dialog, in ProjectFilterState.
 */
#include "cadastre/forms/projcad.h"

#include "cadastre/forms/griddelegates.h"
#include "cadastre/workingcopy.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"
#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/forest/afile.h"
#include "mapio/wholemap/coordconv.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/dataset/writablecheck.h"
#include "platform/dbase/dbffolderlock.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace qm {

namespace {

// A register path (Windows-1251, either separator) as a file-system path.
std::string FilePath(const std::string& stored) {
    // The conversion to UTF-8 comes first; replacing backslashes afterwards cannot damage a
    // letter, because bytes of multibyte UTF-8 characters are never ASCII. A stored "MAPS\A.DBF "
    // becomes "MAPS/A.DBF".
    std::string path = Win1251ToUtf8(TrimSpaces(stored));
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Gives an empty string for a closed table, a table without a current record and an unknown field
// alike, so a caller cannot tell these apart. The text is trimmed but not converted, which is why
// paths still go through FilePath before they reach the file system.
std::string Text(tdataset& ds, const char* field) {
    if (!ds.Active() || !ds.HasRecord()) return {};
    const tfield* f = ds.FindField(field);
    return f ? TrimSpaces(f->AsString()) : std::string();
}

// defaultButton: mbNo for a question whose "Да" deletes or replaces work.
bool Ask(const std::string& text, TMsgDlgButtons defaultButton = 0) {
    // Only an explicit "Да" counts; every other result of the box is a refusal, and the callers
    // then return before changing anything.
    return MessageBoxBg(text, mtConfirmation, mbYesNo, 0, defaultButton) == mrYes;
}

void NoProject() {
    ShowMessageBg(W1251("Моля първо заредете лесоустройствен проект."));
}

DbfDate Today() {
    // The date comes from the engine, not from the system clock directly. Month and day convert
    // only to unsigned, and only explicitly, hence the double casts.
    const std::chrono::year_month_day d = Engine().Today();
    return DbfDate{static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                   static_cast<int>(static_cast<unsigned>(d.day()))};
}

bool IsProjectDocument(const tafile* doc, const std::string& projectPath) {
    // Compares the paths as stored text, trimmed and without regard to case: "Maps\a.dbf" matches
    // "MAPS\A.DBF ". Separators are not unified, so both sides must keep the register's form and
    // not the result of FilePath.
    return doc && AnsiUpperCase(TrimSpaces(doc->ProjectPath())) == AnsiUpperCase(TrimSpaces(projectPath));
}

// The active map when it is the map of the project the register keeps under projectPath
// (its "PATH"); nullptr for another project's map, or none.
tafile* ProjectDocument(const tprojectwindows& windows, const std::string& projectPath) {
    tafile* doc = windows.ActiveDocument ? windows.ActiveDocument() : nullptr;
    return IsProjectDocument(doc, projectPath) ? doc : nullptr;
}

// The project's own maps in every map window: a territory taken off the register goes from
// each of them, or another window would go on drawing it and list it again when its map is
// saved. Another project's map is never among them.
std::vector<tafile*> ProjectDocuments(const tprojectwindows& windows, const std::string& projectPath) {
    std::vector<tafile*> docs;
    // The active map goes in first and may turn up again in AllDocuments; the search below keeps
    // each map in the list once, so a territory is not removed twice from the same map.
    if (tafile* active = ProjectDocument(windows, projectPath)) docs.push_back(active);
    if (windows.AllDocuments)
        for (tafile* doc : windows.AllDocuments())
            if (IsProjectDocument(doc, projectPath) && std::find(docs.begin(), docs.end(), doc) == docs.end())
                docs.push_back(doc);
    return docs;
}

// The folder of the project's map, held by this program for a command that changes the
// project's register rows or its folder, until the command lets go of what is returned: a
// program that opens the project meanwhile (while the command asks its question) finds it
// held. nullopt, after the lock's message followed by `refused`, when another program holds
// it (has the project open): its rows and folder are that program's to change. A folder that
// is not there has nothing to protect: nothing is held then.
std::optional<std::shared_ptr<DbfFolderLock>> HoldProject(const std::string& mapFile, const char* refused) {
    // Two kinds of emptiness are returned here. A filled optional with a null pointer means there
    // is nothing to hold and the command may go on; nullopt means it must stop. Callers therefore
    // test the optional and not the pointer inside it.
    if (mapFile.empty()) return std::shared_ptr<DbfFolderLock>();
    const std::filesystem::path file(mapFile);
    // A bare file name such as "A.DBF" has no parent path, so the current folder "." is the one
    // held.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(folder);
    if (held.ok()) return std::move(held.value());
    // Only a folder held by another program stops the command. Any other failure to take it, such
    // as a missing folder, lets the command go on with nothing held.
    if (held.status().code() != kDbfErrFolderHeld) return std::shared_ptr<DbfFolderLock>();
    // The two texts are joined without a separator, so the `refused` texts passed in start with a
    // space.
    ShowMessageBg(held.status().message() + W1251(refused));
    return std::nullopt;
}

// The maps are asked for the data folder plus the converted SOURCE. ShowCadastre and ToggleVisible
// build the name in the same way, and the three must stay alike for a territory to be found on its
// map.
void RemoveCadFileFrom(const std::vector<tafile*>& docs, const std::string& source) {
    for (tafile* doc : docs)
        doc->RemoveCadFile(Engine().DataFolder + FilePath(source));
}

} // namespace

// One state for the whole program, created on first use. It is returned by reference, so the
// dialog writes its choices straight into it and the next dialog opened starts from them.
tprojectfilterstate& ProjectFilterState() {
    static tprojectfilterstate state;
    return state;
}

void SetCadastreVisible(const tprojectwindows& windows, const std::string& projectPath, const std::string& fileName,
                        bool visible) {
    // Only the active map is changed, and only when it belongs to projectPath; the same project
    // open in another window is not touched here.
    tafile* doc = ProjectDocument(windows, projectPath);
    if (!doc) {
        NoProject();
        return;
    }
    (void)doc->ShowCadFile(fileName, visible);
    if (windows.FillComboFiles) windows.FillComboFiles();
}

Tfprojcad::Tfprojcad(QWidget* owner, T_dmNom& nom, tprojectwindows windows, tafile* document)
    : QDialog(owner), nom_(nom), windows_(std::move(windows)) {
    setObjectName(QStringLiteral("fprojcad"));
    setWindowTitle(QStringLiteral("Файл на проекта"));
    // A caller that passes no document gets the active map, whose row is then looked up at the end
    // of the constructor.
    if (!document && windows_.ActiveDocument) document = windows_.ActiveDocument();

    CheckBox1 = new QCheckBox(QStringLiteral("Тестван"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Приет"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Работен"), this);
    const tprojectfilterstate& state = ProjectFilterState();
    CheckBox1->setChecked(state.tested);
    CheckBox2->setChecked(state.accepted);
    CheckBox3->setChecked(state.working);
    // setChecked does not emit clicked, so restoring the state above runs no filter. That matters
    // because ApplyStatusFilter ends in UpdateActions, which uses buttons that are created further
    // down.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3})
        connect(box, &QCheckBox::clicked, this, &Tfprojcad::ApplyStatusFilter);

    // The columns with their captions; the data module leaves the field names as titles.
    using tcolumns = std::vector<std::pair<std::string, const char*>>;
    // Builds one grid and hands its model back through the reference. The captions are set on the
    // dataset's fields, not on the view, so they stay with the shared table. The order of the list
    // is the order of the columns.
    auto grid = [this](tdataset* ds, DataSetModel*& model, const tcolumns& captioned) {
        std::vector<std::string> columns;
        for (const auto& [field, caption] : captioned) {
            columns.push_back(field);
            if (tfield* f = ds->FindField(field)) f->SetDisplayLabel(W1251(caption));
        }
        auto* view = new QTableView(this);
        model = new DataSetModel(view);
        model->SetColumns(std::move(columns));
        // A closed table leaves the model without data, so the dialog still opens, with an empty
        // grid.
        model->SetDataSet(ds->Active() ? ds : nullptr);
        view->setModel(model);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        new DataGridLink(view, model);
        InstallWheelToArrowKeys(view);
        return view;
    };
    ProjectsGrid = grid(&nom_.tProjects, projects_,
                        {{"GS", "Код"},
                         {"gsname", "Име"},
                         {"GOD", "Година"},
                         {"PATH", "Директория на проекта"},
                         {"STATUS", "Статус"},
                         {"TESTDATE", "Дата на тест"},
                         {"APPRIN", "Дата на приемане"},
                         {"FIRMA", "Фирма"},
                         {"CS", "Координатна система"}});
    ProjectsGrid->setItemDelegate(new TProjectGridDelegate(projects_, ProjectsGrid));
    CadGrid = grid(&nom_.tCadLoc, cadastres_,
                   {{"EKNM", "ЕКАТТЕ"},
                    {"zemlime", "Име на землище"},
                    {"SOURCE", "Източник"},
                    {"VISIBLE", "Видим"},
                    {"DATEIN", "Дата на приемане"}});
    connect(ProjectsGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.isValid()) ShowProject();
    });
    connect(ProjectsGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const tfield* f = projects_->ColumnField(column);
        if (!f) return;
        // A click on a heading sorts only when the table has an index named like the field,
        // ignoring case; for other columns the order stays. The choice is remembered only after
        // the table has accepted the index, so the next dialog does not start from one that
        // failed.
        for (const std::string& index : nom_.tProjects.IndexNames())
            if (QString::fromStdString(index).compare(QString::fromStdString(f->FieldName()), Qt::CaseInsensitive) ==
                0) {
                if (nom_.tProjects.SetIndexName(index).ok()) ProjectFilterState().index = index;
                return;
            }
    });
    connect(CadGrid, &QTableView::clicked, this, [this](const QModelIndex& at) {
        const tfield* f = cadastres_->ColumnField(at.column());
        // Only a click in the VISIBLE column switches visibility; a click elsewhere in the row
        // just selects it.
        if (f && QString::fromStdString(f->FieldName()).compare(QStringLiteral("VISIBLE"), Qt::CaseInsensitive) == 0)
            ToggleVisible();
    });
    connect(projects_, &DataSetModel::currentRowChanged, this, &Tfprojcad::UpdateActions);

    ShowProjectButton = new QPushButton(QStringLiteral("Покажи проект"), this);
    AddProjectButton = new QPushButton(QStringLiteral("Добави проект"), this);
    DeleteProjectButton = new QPushButton(QStringLiteral("Изтрий проект"), this);
    CloseProjectButton = new QPushButton(QStringLiteral("Затвори проект"), this);
    AcceptButton = new QPushButton(QStringLiteral("Приемане на проект"), this);
    WorkingButton = new QPushButton(QStringLiteral("Работен проект"), this);
    ShowCadastreButton = new QPushButton(QStringLiteral("Покажи кадастър"), this);
    AddCadastreButton = new QPushButton(QStringLiteral("Добави кадастър"), this);
    DeleteCadastreButton = new QPushButton(QStringLiteral("Изтрий кадастър"), this);
    ExitButton = new QPushButton(QStringLiteral("Изход"), this);
    AddCadastreMenu = new QMenu(this);
    const char* kinds[] = {"от ZEM", "от CAD", "от .А"};
    // The position in `kinds` is the number given to AddCadastre: 0 for ZEM, 1 for CAD, 2 for .А.
    // Reordering the captions would change which reading each menu item starts.
    for (int kind = 0; kind < 3; ++kind)
        AddCadastreMenu->addAction(QString::fromUtf8(kinds[kind]), this, [this, kind] {
            if (!nom_.tProjects.Active() || nom_.tProjects.IsEmpty()) return;
            // Not opened here, the project has no map to read into: a reading would land
            // beside the file read.
            const auto held = HoldProject(SelectedMapFile(), " Кадастърът не е добавен: добавете го, след като "
                                                             "другата програма затвори проекта.");
            // `held` lives until the end of this handler, so the folder stays held while the
            // project is opened and the territory is read in.
            if (!held) return;
            (void)OpenSelected();
            if (windows_.AddCadastre) windows_.AddCadastre(kind);
            (void)nom_.tCadLoc.Refresh();
            if (windows_.FillComboFiles) windows_.FillComboFiles();
        });
    AddCadastreButton->setMenu(AddCadastreMenu);
    connect(ShowProjectButton, &QPushButton::clicked, this, &Tfprojcad::ShowProject);
    connect(AddProjectButton, &QPushButton::clicked, this, [this] {
        if (windows_.AddProject) windows_.AddProject();
        (void)nom_.tProjects.Refresh();
        tafile* doc = windows_.ActiveDocument ? windows_.ActiveDocument() : nullptr;
        // Moves the register to the row of whichever map is active once the add has finished.
        if (doc && doc->Gs && !nom_.tProjects.IsEmpty()) LocateDocument(*doc);
    });
    connect(DeleteProjectButton, &QPushButton::clicked, this, &Tfprojcad::DeleteProject);
    connect(CloseProjectButton, &QPushButton::clicked, this, [this] {
        if (windows_.CloseProject) windows_.CloseProject();
    });
    connect(AcceptButton, &QPushButton::clicked, this, &Tfprojcad::AcceptProject);
    connect(WorkingButton, &QPushButton::clicked, this, [this] { (void)WorkingProject(); });
    connect(ShowCadastreButton, &QPushButton::clicked, this, &Tfprojcad::ShowCadastre);
    connect(DeleteCadastreButton, &QPushButton::clicked, this, &Tfprojcad::DeleteCadastre);
    // The three check boxes are remembered only when the dialog is left with this button, whereas
    // the sort index is stored as soon as it is chosen. reject() then passes through done(), which
    // keeps the window placement.
    connect(ExitButton, &QPushButton::clicked, this, [this] {
        ProjectFilterState().tested = CheckBox1->isChecked();
        ProjectFilterState().accepted = CheckBox2->isChecked();
        ProjectFilterState().working = CheckBox3->isChecked();
        reject();
    });

    auto* layout = new QVBoxLayout(this);
    auto* projects = new QGroupBox(QStringLiteral("Лесоустройствени проекти"), this);
    auto* pbox = new QVBoxLayout(projects);
    auto* filter = new QHBoxLayout;
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3})
        filter->addWidget(box);
    filter->addStretch(1);
    pbox->addLayout(filter);
    pbox->addWidget(ProjectsGrid, 1);
    auto* pbuttons = new QHBoxLayout;
    for (QPushButton* b :
         {ShowProjectButton, AddProjectButton, DeleteProjectButton, CloseProjectButton, AcceptButton, WorkingButton})
        pbuttons->addWidget(b);
    pbox->addLayout(pbuttons);
    layout->addWidget(projects, 3);
    auto* cads = new QGroupBox(QStringLiteral("Кадастър към съответния лесоустройствен проект"), this);
    auto* cbox = new QVBoxLayout(cads);
    cbox->addWidget(CadGrid, 1);
    auto* cbuttons = new QHBoxLayout;
    for (QPushButton* b : {ShowCadastreButton, AddCadastreButton, DeleteCadastreButton})
        cbuttons->addWidget(b);
    cbuttons->addStretch(1);
    cbuttons->addWidget(ExitButton);
    cbox->addLayout(cbuttons);
    layout->addWidget(cads, 2);
    resize(900, 600);

    // The order matters: index and filter are set before LocateDocument walks the table, since it
    // searches only the rows the filter lets through and leaves the cursor where it stops.
    if (nom_.tProjects.Active()) (void)nom_.tProjects.SetIndexName(ProjectFilterState().index);
    ApplyStatusFilter();
    // The register is shared with every program that uses the program folder: it is shown
    // as its files are now, with a map window or without one.
    if (nom_.tProjects.Active()) {
        (void)nom_.tProjects.Refresh();
        (void)nom_.tCadLoc.Refresh();
        if (document && !nom_.tProjects.IsEmpty()) LocateDocument(*document);
    }
    // Applied last, when both grids have their columns and the dialog its default size, so the
    // stored sizes win. done() saves under the same name, "fprojcad".
    if (auto* p = FindStateItemAs<twinstategrid>(Engine().FormPlacements, "fprojcad")) {
        QtPlacementForm placement(this);
        QtPlacementGrid g1(ProjectsGrid->horizontalHeader());
        QtPlacementGrid g2(CadGrid->horizontalHeader());
        p->ApplyToForm(placement, &g1, &g2);
    }
    UpdateActions();
}

Tfprojcad::~Tfprojcad() {
    // The tables belong to nom_ and outlive the dialog, while the models go with their views in
    // the base class destructor. They are detached here, while both sides still exist.
    projects_->SetDataSet(nullptr);
    cadastres_->SetDataSet(nullptr);
}

// The result is the cursor position: on the row whose code and path both match, or on the first
// row when none does or the filter hides it. A caller that is about to write must therefore check
// the row again. A document without Gs leaves the cursor where it was.
void Tfprojcad::LocateDocument(tafile& document) {
    if (!document.Gs) return;
    const std::string gs = AnsiUpperCase(TrimSpaces(document.Gs->code));
    const std::string path = AnsiUpperCase(TrimSpaces(document.ProjectPath()));
    ttable& t = nom_.tProjects;
    for (t.First(); !t.Eof(); t.Next())
        if (AnsiUpperCase(Text(t, "GS")) == gs && AnsiUpperCase(Text(t, "PATH")) == path) return;
    t.First();
}

void Tfprojcad::ApplyStatusFilter() {
    ttable& t = nom_.tProjects;
    if (!t.Active()) return;
    const std::string expr =
        ProjectStatusFilter(CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked());
    // Filtering is off while the expression changes and comes back only for a non-empty one; an
    // empty expression means that all rows are shown.
    t.SetFiltered(false);
    (void)t.SetFilter(expr);
    t.SetFiltered(!expr.empty());
    UpdateActions();
}

void Tfprojcad::UpdateActions() {
    ttable& t = nom_.tProjects;
    const bool row = t.Active() && t.HasRecord();
    const tfield* status = row ? t.FindField("STATUS") : nullptr;
    // -1 stands for no row, no field or an empty status, and disables both buttons. Status 0
    // allows accepting, which writes 1; status 1 allows a working copy, which writes 2; at 2
    // neither button is enabled.
    const int64_t s = status && !status->IsNull() ? status->AsLargeInt() : -1;
    AcceptButton->setEnabled(s == 0);
    WorkingButton->setEnabled(s == 1);
}

std::string Tfprojcad::SelectedMapPath() const {
    return FilePath(Text(nom_.tProjects, "PATH"));
}

// The path is tried under the data folder first, whatever the case of its letters. The result may
// name a file that does not exist, so OpenSelected tests it before use; HoldProject needs only its
// folder.
std::string Tfprojcad::SelectedMapFile() const {
    const std::string stored = SelectedMapPath();
    if (stored.empty()) return {};
    std::error_code ec;
    const std::string file = FindPathNoCase(Engine().DataFolder, stored);
    if (std::filesystem::exists(file, ec)) return file;
    // A path with a leading slash that is not under the data folder is searched from the root:
    // "/maps/a.dbf" is split into "/" and "maps/a.dbf". Anything else is returned as stored.
    return stored.starts_with('/') ? FindPathNoCase("/", stored.substr(1)) : stored;
}

bool Tfprojcad::OpenSelected() {
    const std::string stored = SelectedMapPath();
    std::error_code ec;
    const std::string file = SelectedMapFile();
    // A folder or a missing file ends here with the message. The error_code overload is used so
    // that an unreadable path gives false instead of an exception.
    if (stored.empty() || !std::filesystem::is_regular_file(file, ec)) {
        // The message shows the register's own text, not `stored`, because the strings around it
        // are Windows-1251 and `stored` is already UTF-8.
        ShowMessageBg(W1251("Файлът ") + Text(nom_.tProjects, "PATH") + W1251(" не е намерен."));
        return false;
    }
    if (windows_.OpenFile) windows_.OpenFile(file);
    // True means that the file was found and handed over, not that its map opened; WorkingProject
    // and ShowCadastre therefore ask for the active map again.
    return true;
}

void Tfprojcad::ShowProject() {
    if (!nom_.tProjects.Active() || nom_.tProjects.IsEmpty()) return;
    (void)OpenSelected();
    if (windows_.ActiveDocument && windows_.ActiveDocument() && windows_.ZoomToDocument) windows_.ZoomToDocument();
    accept();
}

void Tfprojcad::DeleteProject() {
    ttable& t = nom_.tProjects;
    if (!t.Active() || t.IsEmpty()) {
        ShowMessageBg(W1251("Няма проекти за изтриване"));
        return;
    }
    // The other program goes on with the project and would find it gone from the register,
    // registered again at its next start without its year, status, firm and cadastres.
    const auto held = HoldProject(SelectedMapFile(),
                                  " Проектът не е изтрит: изтрийте го, след като другата програма затвори проекта.");
    if (!held) return;
    const std::string gs = Text(t, "GS");
    std::string name = Text(t, "gsname");
    if (!Ask(W1251("Наистина ли желаете да изтриете информацията за проекта на ") + gs + " " + name + "?", mbNo))
        return;
    ttable& cad = nom_.tCadLoc;
    // A register that cannot lose the project's row after its territories' rows would keep a
    // project without its cadastres.
    std::vector<std::string> tables = {t.TableName()};
    if (cad.Active()) tables.push_back(cad.TableName());
    if (Status st = CheckTablesWritable(t.DatabaseName(), tables); !st.ok()) {
        ShowMessageBg(st.message() + W1251(" Проектът не е изтрит."));
        return;
    }
    // The cadastres come off the project's own maps only: another project's map may show the
    // same territory's map, and would save its list without it.
    const std::vector<tafile*> docs = ProjectDocuments(windows_, Text(t, "PATH"));
    // Deletes until the table is empty, so it depends on tCadLoc showing only the territories of
    // the current project. Were it to show the whole table, this loop would clear it for every
    // project.
    while (cad.Active() && !cad.IsEmpty()) {
        cad.First();
        // Read before the deletion: afterwards the cursor no longer stands on this row.
        const std::string source = Text(cad, "SOURCE");
        const Status s = cad.Delete();
        if (!s.ok()) {
            ShowMessageBg(W1251("Грешка ") + s.message());
            // The project's row is kept, so the territories that are still listed keep their
            // project and the command can be repeated for them.
            return;
        }
        RemoveCadFileFrom(docs, source);
    }
    const Status s = t.Delete();
    if (!s.ok()) ShowMessageBg(W1251("Грешка ") + s.message());
    if (windows_.FillComboFiles) windows_.FillComboFiles();
    UpdateActions();
}

void Tfprojcad::AcceptProject() {
    ttable& t = nom_.tProjects;
    if (!t.Active() || !t.HasRecord()) return;
    // The other program's project would change its status under it.
    const auto held = HoldProject(SelectedMapFile(),
                                  " Проектът не е приет: приемете го, след като другата програма затвори проекта.");
    if (!held) return;
    if (!Ask(W1251("Сигурни ли сте, че искате да приемете проекта?"))) return;
    // Each step runs only when the one before it succeeded, so `s` holds the first failure. Cancel
    // then drops the half-changed row, and the date is never stored without the status.
    Status s = t.Edit();
    if (s.ok()) s = t.FieldByName("APPRIN").SetValue(Today());
    if (s.ok()) s = t.FieldByName("STATUS").SetValue(1.0);
    if (s.ok()) s = t.Post();
    if (!s.ok()) {
        t.Cancel();
        ShowMessageBg(W1251("Грешка ") + s.message());
    }
    UpdateActions();
}

bool Tfprojcad::WorkingProject() {
    ttable& t = nom_.tProjects;
    if (!t.Active() || !t.HasRecord()) return false;
    // Copied while the other program writes it, the copy could hold half its tables; its
    // open refused here, the copy would be made of whatever map is active.
    const auto held = HoldProject(SelectedMapFile(), " Работният проект не е създаден: създайте го, след като другата "
                                                     "програма затвори проекта.");
    if (!held) return false;
    if (!Ask(W1251("Сигурни ли сте, че искате да създадете работен проект ?"))) return false;
    // The copy is made from the active map and not from the register row, so the selected project
    // has to be opened first; without its file the command stops.
    if (!OpenSelected()) return false;
    tafile* doc = windows_.ActiveDocument ? windows_.ActiveDocument() : nullptr;
    if (!doc) {
        NoProject();
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<tworkingcopy> copy = MakeWorkingCopy(
        *doc, [] { return Ask(W1251("Вече съществува такъв работен проект. Желаете ли да бъде заместен ?"), mbNo); });
    // Restored before the result is examined, so that no message below appears under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!copy.ok()) {
        // Nothing was re-pathed or registered: the project stays as it was.
        ShowMessageBg(copy.status().message());
        return false;
    }
    // A result without an error can still say that no copy was made; the register and the
    // document's flag are then left alone.
    if (!copy.value().made) return false;
    UpdateProjectRegister(*doc, copy.value().oldFileName);
    (void)t.Refresh();
    LocateDocument(*doc);
    // LocateDocument falls back to the first row when it finds no match. Without this second
    // comparison of the path, STATUS 2 could be written to an unrelated project.
    if (doc->Gs && AnsiUpperCase(Text(t, "PATH")) == AnsiUpperCase(TrimSpaces(doc->ProjectPath()))) {
        Status s = t.Edit();
        if (s.ok()) s = t.FieldByName("STATUS").SetValue(2.0);
        if (s.ok()) s = t.Post();
        if (!s.ok()) t.Cancel();
    }
    const tfield* status = t.HasRecord() ? t.FindField("STATUS") : nullptr;
    // The flag is read back from the row, not assumed from the write above: a stored 2 gives 1,
    // while an empty or other status, or no row, gives 0.
    doc->ProjectFlag = status && !status->IsNull() && status->AsInteger() == 2 ? 1 : 0;
    doc->ProjectFlagGeneration = ProjectsRegisterGeneration();
    UpdateActions();
    return true;
}

void Tfprojcad::ShowCadastre() {
    if (!nom_.tProjects.Active() || nom_.tProjects.IsEmpty()) return;
    (void)OpenSelected();
    tafile* doc = windows_.ActiveDocument ? windows_.ActiveDocument() : nullptr;
    if (!doc) {
        NoProject();
        return;
    }
    if (nom_.tCadLoc.IsEmpty()) return;
    // The territory is looked up on the project's map, which is why the project is opened first.
    // One that is not on the map, or is there but not loaded, is not zoomed to. The dialog stays
    // open, unlike after ShowProject.
    tafilec* map = doc->FindCadFile(Engine().DataFolder + FilePath(Text(nom_.tCadLoc, "SOURCE")));
    if (map && map->Loaded && windows_.ZoomToCadastre) windows_.ZoomToCadastre(*map);
}

void Tfprojcad::DeleteCadastre() {
    const auto held = HoldProject(SelectedMapFile(),
                                  " Кадастърът не е изтрит: изтрийте го, след като другата програма затвори проекта.");
    if (!held) return;
    // The territory of the selected project comes off that project's maps only.
    const std::vector<tafile*> docs = ProjectDocuments(windows_, Text(nom_.tProjects, "PATH"));
    // Unlike DeleteProject, this needs the project's map open in some window; with none open, the
    // register row is not touched.
    if (docs.empty()) {
        NoProject();
        return;
    }
    ttable& cad = nom_.tCadLoc;
    if (!cad.Active() || cad.IsEmpty()) {
        ShowMessageBg(W1251("Няма проекти за изтриване"));
        return;
    }
    if (!Ask(W1251("Наистина ли желаете да изтриете записа за землище ") + Text(cad, "EKNM") + "?", mbNo)) return;
    // The maps keep the cadastre while the register does.
    const std::string source = Text(cad, "SOURCE");
    if (const Status s = cad.Delete(); !s.ok()) {
        ShowMessageBg(W1251("Грешка ") + s.message());
        return;
    }
    RemoveCadFileFrom(docs, source);
    if (windows_.FillComboFiles) windows_.FillComboFiles();
}

void Tfprojcad::ToggleVisible() {
    ttable& cad = nom_.tCadLoc;
    if (!cad.Active() || cad.IsEmpty()) return;
    // The new value is worked out before the row goes into editing and is used twice, for the
    // register and for the map, so both receive the same state.
    const bool visible = !cad.FieldByName("VISIBLE").AsBoolean();
    Status s = cad.Edit();
    if (s.ok()) s = cad.FieldByName("VISIBLE").SetValue(visible);
    if (s.ok()) s = cad.Post();
    if (!s.ok()) {
        cad.Cancel();
        ShowMessageBg(W1251("Грешка ") + s.message());
        return;
    }
    // The map follows only after the register row is posted. When the project's map is not the
    // active one, the user gets the message from NoProject and the change in the register stays.
    SetCadastreVisible(windows_, Text(nom_.tProjects, "PATH"), Engine().DataFolder + FilePath(Text(cad, "SOURCE")),
                       visible);
}

// Accepting, rejecting and closing the window all pass through here in QDialog, so the placement
// is kept whichever way the dialog ends. It is read before the base call, which hides the window.
void Tfprojcad::done(int result) {
    if (auto* p = FindStateItemAs<twinstategrid>(Engine().FormPlacements, "fprojcad")) {
        QtPlacementForm placement(this);
        QtPlacementGrid g1(ProjectsGrid->horizontalHeader());
        QtPlacementGrid g2(CadGrid->horizontalHeader());
        p->ReadFromForm(placement, &g1, &g2);
    }
    QDialog::done(result);
}

// Modal: the call returns when the dialog closes, and its result is not passed on. The dialog
// keeps its own copy of `windows` but only a reference to `nom`. A null `document` means the
// active map.
void ShowProjects(QWidget* owner, T_dmNom& nom, const tprojectwindows& windows, tafile* document) {
    Tfprojcad form(owner, nom, windows, document);
    form.exec();
}

} // namespace qm
