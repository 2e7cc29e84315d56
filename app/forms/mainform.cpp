#include "app/forms/mainform.h"

#include "forest/forms/allsearch.h"
#include "forest/forms/errlist.h"
#include "forest/forms/groupedit.h"
#include "forest/forms/searchdv.h"

#include "app/commands.h"
#include "app/editops.h"
#include "app/forms/cadastrewiring.h"
#include "app/forms/editwiring.h"
#include "app/forms/mapimports.h"
#include "app/forms/maprasters.h"
#include "app/forms/mapwindow.h"
#include "app/forms/operationprogress.h"
#include "app/forms/optionsdlg.h"
#include "app/forms/palettes.h"
#include "app/forms/printwiring.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "app/options.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "db/projects/projectarchive.h"
#include "forest/forms/forestforms.h"
#include "geo/forms/transdialog.h"
#include "geo/transform/maptrans.h"
#include "map/cadastre/cadmaps.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forms/mifexport.h"
#include "mapio/forms/shpread.h"
#include "mapio/kml/kmlwriter.h"
#include "mapio/shp/shpreader.h"
#include "mapio/wholemap/coordconv.h"
#include "mapio/wholemap/podimoti.h"
#include "mapio/zem/zemimport.h"
#include "mapio/zem/zemwriter.h"
#include "platform/shell/runtemp.h"
#include "reports/forms/reportwindows.h"
#include "reports/runreport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

namespace qm {

namespace {

std::string W(const QString& text) {
    return Utf8ToWin1251(text.toStdString());
}

QString SettingsFile() {
    return QString::fromStdString(Engine().ProgramFolder) + QStringLiteral("quillmarsh.ini");
}

void NotFound(const QString& name) {
    ShowMsgOk(W(QStringLiteral("Файлът ") + name + QStringLiteral(" не съществува.")));
}

// Whether the map names its forest enterprise (whose tables reports and exports read).
bool HasEnterprise(const tafile* doc) {
    return doc && doc->Gs && !TrimSpaces(doc->Gs->code).empty();
}

QString WinText(std::string_view text) {
    return QString::fromStdString(Win1251ToUtf8(text));
}

// The name with its extension replaced (".zem", ".kml").
QString WithSuffix(const std::string& fileName, const char* suffix) {
    const QFileInfo info(QString::fromStdString(fileName));
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QString::fromLatin1(suffix);
}

// A "name|pattern|name|pattern" filter of the dialogs as Qt writes it.
QString QtFilter(const std::string& filter) {
    const QStringList parts = WinText(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

// The map window's caption: when the current map names its forest enterprise, the map's
// file name (not the file it was imported from) with the enterprise's code and name and its
// regional directorate; otherwise the window's own caption.
QString WindowCaption(TMDIChild& child) {
    const tafile* doc = child.CurFile();
    if (doc && doc->Gs && !TrimSpaces(doc->Gs->code).empty())
        return QString::fromStdString(doc->FileName) + QStringLiteral("-") + WinText(doc->Gs->code) + QLatin1Char(' ') +
               WinText(doc->Gs->name) + QStringLiteral(", РДГ ") + WinText(doc->Gs->rdgname);
    return QString::fromStdString(child.Caption().empty() && doc ? doc->FileName : child.Caption());
}

// The import's questions with the program's dialogs: the choice dialog, and the settings
// dialog on its page "Файл" for the enterprise code.
class tdialogzemprompts : public tzemprompts {
public:
    explicit tdialogzemprompts(TMainForm& form) : form_(form) {}
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override {
        return MapDialogs().GetAnswer(question, answers, preselected);
    }
    bool EditDocumentSettings(tafile& doc) override { return form_.ShowDocumentOptions(doc); }

private:
    TMainForm& form_;
};

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quillmarsh"));
    setObjectName(QStringLiteral("MainForm"));
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setBackground(QColor(128, 128, 128));
    setCentralWidget(mdiArea_);
    BuildMenus();
    BuildToolBars();
    BuildStatusBar();
    resize(1024, 720);

    // FormCreate: the thematic maps, the first-start keys and the tool-bar layout.
    const std::string settings = SettingsFile().toStdString();
    ReadOrdinalMaps(LesoMaps(), settings);
    CadMaps().LoadIni(Engine().ProgramFolder + "maps.ini");
    const MemIniFile ini = MemIniFile::Open(settings);
    Shell().WindowState = ini.ReadInteger("SYSTEM", "WindowState", Shell().WindowState);
    Shell().BackgroundColor = uint32_t(ini.ReadInteger("DESKTOP", "scrcolor", int32_t(Shell().BackgroundColor)));
    fileToOpen_ = QString::fromStdString(LastFileToReopen(ini));
    const MemIniFile bars = MemIniFile::Open(ToolbarsFile().toStdString());
    const std::string state = bars.ReadString("toolbars", "state", "");
    if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));

    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (TMapWindow* window = ActiveMapWindow()) {
            panels_[1]->setText(QStringLiteral("1:%1").arg(double(Engine().CurrentScale), 0, 'f', 0));
            panels_[2]->setText(QString::fromUtf8(CommandInfo(window->Child().Command()).Status.data()));
        }
        (void)sub;
        UpdateMenuItems();
    });
    InstallPrintDialogs([form = QPointer<TMainForm>(this)] {
        if (form) form->JpegOfPrint();
    });
    // The project backup asks for its file like the other save dialogs of the window.
    SetSaveDialogHook([form = QPointer<TMainForm>(this)](const tsavedialog& d) -> std::string {
        if (!form) return {};
        const QString folder = QString::fromStdString(d.initialFolder);
        const QString proposed = folder.isEmpty() ? QString::fromStdString(d.fileName)
                                                  : folder + QLatin1Char('/') + QString::fromStdString(d.fileName);
        const QString filter = QtFilter(Utf8ToWin1251(d.filter));
        if (form->OpenFilesHook) {
            const QStringList chosen = form->OpenFilesHook(filter, false);
            return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
        }
        return QFileDialog::getSaveFileName(form, QString(), proposed, filter).toStdString();
    });
    auto* documents = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F6), this);
    connect(documents, &QShortcut::activated, this, &TMainForm::DropDownDocuments);
    InstallEditing(*this);
    InstallSchemeOptions(*this);
    UpdateMenuItems();
}

TMainForm::~TMainForm() {
    SetSaveDialogHook(nullptr);
}

QString TMainForm::ToolbarsFile() const {
    return QString::fromStdString(Engine().ProgramFolder) + QStringLiteral("toolbars.ini");
}

// --- Building ---------------------------------------------------------------------------

void TMainForm::OnWindow(const std::function<void(TMapWindow&)>& operation) {
    if (TMapWindow* window = ActiveMapWindow()) window->RunWhenIdle([window, operation] { operation(*window); });
}

void TMainForm::OpenInventorySearch(int page) {
    OnWindow([this, page](TMapWindow& w) {
        if (tafile* doc = w.Child().CurFile()) ShowAllSearch(this, *doc, page);
        w.Child().Redraw();
    });
}

void TMainForm::BuildStatusBar() {
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        if (i < 2) panels_[i]->setFixedWidth(i == 0 ? 150 * 2 : 80);
        statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
}

// --- Status and state -------------------------------------------------------------------

void TMainForm::ShowStatusText(const QString& text) {
    panels_[2]->setText(text);
}

QString TMainForm::StatusPanelText(int panel) const {
    return panels_[panel]->text();
}

bool TMainForm::InfoPanelVisible() const {
    const QDockWidget* info = docks_.value(QStringLiteral("infotool"));
    return info && info->isVisible();
}

TMapWindow* TMainForm::ActiveMapWindow() const {
    QMdiSubWindow* sub = mdiArea_->activeSubWindow();
    if (!sub) {
        const QList<QMdiSubWindow*> subs = mdiArea_->subWindowList();
        if (subs.size() == 1) sub = subs.first();
    }
    return sub ? qobject_cast<TMapWindow*>(sub->widget()) : nullptr;
}

QList<TMapWindow*> TMainForm::MapWindows() const {
    QList<TMapWindow*> list;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (auto* w = qobject_cast<TMapWindow*>(sub->widget())) list << w;
    return list;
}

void TMainForm::Setcommand(uint8_t code) {
    if (TMapWindow* w = ActiveMapWindow()) w->SetCommand(code);
}

void TMainForm::UpdateCommands(uint8_t code) {
    for (auto it = commandItems_.begin(); it != commandItems_.end(); ++it)
        it.value()->setChecked(it.key() == code);
}

void TMainForm::setbuttons(uint8_t code) {
    UpdateMenuItems();
    UpdateCommands(code);
}

void TMainForm::updatepointmethod(uint8_t method) {
    const char* const methods[] = {"TBDopMetCurs", "tbDopMetPoint", "tbDopMetLine", "tbDopMetKBD"};
    for (int m = 0; m < 4; ++m)
        if (QAction* a = actions_.value(QString::fromLatin1(methods[m]))) a->setChecked(m == int(method));
    const std::pair<const char*, bool> switches[] = {
        {"TBdrawpoint", Nom().PlotPoints}, {"TBcadaster", Nom().CadastreIsVisible}, {"TBleso", Nom().LesoIsVisible}};
    for (const auto& [name, on] : switches)
        if (QAction* a = actions_.value(QString::fromLatin1(name))) a->setChecked(on);
    // The display mode shows its name ("Графика", "Площи") where the program had its picture.
    if (QAction* mode = actions_.value(QStringLiteral("TBItem5"))) {
        const QString name = Engine().Rezhim == 0 ? QStringLiteral("Графика") : QStringLiteral("Площи");
        mode->setText(name);
        mode->setToolTip(name);
    }
}

void TMainForm::UpdateMenuItems() {
    tmenuinputs in;
    TMapWindow* active = ActiveMapWindow();
    in.AnyWindow = !MapWindows().isEmpty();
    in.ActiveWindow = active != nullptr;
    in.LesoVisible = Nom().LesoIsVisible;
    if (active) {
        tafile* doc = active->Child().CurFile();
        in.WorkingProject = doc && doc->ProjectFlag;
        in.AnySelected = doc && doc->AnySelected();
        in.Command = active->Child().Command();
        in.LineUnderConstruction = active->Child().Edit().CloseEnabled();
        in.LinesPicked = active->Child().Edit().PickedCount() > 0;
    }
    Shell().EditingAllowed = EditingAllowedFor(in);
    if (auto* palettes = findChild<tpalettes*>()) palettes->Refresh();
    for (std::string_view item : GovernedItems()) {
        const QString name = QString::fromUtf8(item.data(), qsizetype(item.size()));
        const bool enabled = ItemEnabled(item, in);
        if (QAction* a = actions_.value(name)) a->setEnabled(enabled);
        if (QMenu* m = menus_.value(name)) m->menuAction()->setEnabled(enabled);
    }
    if (QAction* add = actions_.value(QStringLiteral("tbconturadd"))) add->setChecked(ItemChecked("tbconturadd", in));
    if (QToolBar* contour = toolBars_.value(QStringLiteral("conturtool")); contour && !active)
        contour->setWindowTitle(QStringLiteral("Контури"));
    if (active) {
        tafile* doc = active->Child().CurFile();
        if (doc && doc->Undo) {
            actions_.value(QStringLiteral("EditUndo1"))->setEnabled(doc->Undo->CanUndo());
            actions_.value(QStringLiteral("editredo1"))->setEnabled(doc->Undo->CanRedo());
        }
        if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(active->parentWidget()))
            sub->setWindowTitle(WindowCaption(active->Child()));
        // The panels of the contour and compartment tool bars name the current ones.
        if (doc && doc->CurPod) podPanel_->setText(WinText(OemToAnsiStr(doc->CurPod->Name)));
        if (doc && doc->CurOtdel) otdelPanel_->setText(WinText(OemToAnsiStr(doc->CurOtdel->Number)));
    } else {
        actions_.value(QStringLiteral("EditUndo1"))->setEnabled(false);
        actions_.value(QStringLiteral("editredo1"))->setEnabled(false);
    }
    updatepointmethod(Shell().PointMethod);
}

// --- Windows and files ------------------------------------------------------------------

TMapWindow* TMainForm::NewMapWindow() {
    auto* window = new TMapWindow(this);
    WireCadastre(*this, *window);
    QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &TMapWindow::StatusText, this, [this](int panel, const QString& text) {
        if (panel >= 0 && panel < 3) panels_[panel]->setText(text);
    });
    connect(window, &TMapWindow::CommandChangedSignal, this, [this](int code) { setbuttons(uint8_t(code)); });
    connect(window, &TMapWindow::MenusChangedSignal, this, &TMainForm::UpdateMenuItems);
    connect(window, &TMapWindow::ContourToolSignal, this, [this](const QString& caption) {
        QToolBar* contour = toolBars_.value(QStringLiteral("conturtool"));
        contour->setWindowTitle(caption);
        contour->setVisible(true);
    });
    connect(sub, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &TMainForm::UpdateMenuItems); });
    sub->showMaximized();
    mdiArea_->setActiveSubWindow(sub);
    UpdateMenuItems();
    return window;
}

void TMainForm::NewNamedWindow(const QString& name) {
    TMapWindow* w = NewMapWindow();
    if (tafile* doc = w->Child().CurFile()) {
        w->Child().Files().Delete(doc);
        doc->SetFileName(name.toStdString());
        w->Child().Files().Insert(doc);
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->setWindowTitle(name);
    // A new map is not a file yet: the recent files get it once it is saved under a name.
}

bool TMainForm::ShowIfOpen(const QString& fileName) {
    const std::string wanted = QFileInfo(fileName.trimmed()).absoluteFilePath().toStdString();
    for (TMapWindow* w : MapWindows()) {
        tafilecollection& files = w->Child().Files();
        for (int32_t i = 0; i < files.Count(); ++i) {
            tafile* doc = files.Doc(i);
            if (doc->FileName != wanted) continue;
            mdiArea_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
            w->RunWhenIdle([w, doc] {
                w->Child().SetCurFile(doc);
                w->Child().ZoomToRect(doc->Bounds);
            });
            Shell().LastFolder = QFileInfo(fileName).absolutePath().toStdString() + "/";
            return true;
        }
    }
    return false;
}

void TMainForm::openany(const QString& fileName) {
    TMapWindow* w = ActiveMapWindow();
    if (!w) return;
    if (!QFileInfo::exists(fileName)) {
        NotFound(fileName);
        return;
    }
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QStringLiteral("A"))
        w->Child().FormOpen(fileName.toStdString());
    else if (ext == QStringLiteral("STL"))
        w->Child().FormOpenSTL(fileName.toStdString());
    addlastfile(fileName);
}

void TMainForm::openfile(const QString& fileName) {
    if (ShowIfOpen(fileName)) return;
    if (!QFileInfo::exists(fileName)) {
        NotFound(fileName);
        return;
    }
    TMapWindow* w = NewMapWindow();
    if (w->Child().FormOpen(fileName.toStdString())) {
        addlastfile(fileName);
        Shell().LastFolder = QFileInfo(fileName).absolutePath().toStdString() + "/";
        UpdateMenuItems();
    }
}

QStringList TMainForm::ChooseFiles(const QString& filter, bool several) {
    if (OpenFilesHook) return OpenFilesHook(filter, several);
    const QString folder = QString::fromStdString(Shell().LastFolder);
    if (several) return QFileDialog::getOpenFileNames(this, QString(), folder, filter);
    const QString one = QFileDialog::getOpenFileName(this, QString(), folder, filter);
    return one.isEmpty() ? QStringList{} : QStringList{one};
}

void TMainForm::OpenExecute() {
    const QStringList chosen = ChooseFiles(QStringLiteral("*.a (*.a *.A)"), true);
    if (chosen.isEmpty()) return;
    TMapWindow* window = nullptr;
    for (const QString& file : chosen) {
        if (ShowIfOpen(file)) continue;
        if (!window)
            window = NewMapWindow();
        else if (!window->Child().HoldsNoMap())
            window->Child().NewDocument();
        if (window->Child().FormOpen(QFileInfo(file).absoluteFilePath().toStdString())) addlastfile(file);
        Shell().LastFolder = QFileInfo(file).absolutePath().toStdString() + "/";
    }
    if (window && window->Child().Files().Count() > 1) window->Child().ZoomAllFiles();
}

void TMainForm::OpenIntoActive() {
    const QStringList chosen = ChooseFiles(QStringLiteral("*.a (*.a *.A)"), true);
    if (chosen.isEmpty()) return;
    TMapWindow* window = ActiveMapWindow();
    if (!window) window = NewMapWindow();
    for (const QString& file : chosen) {
        const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
        if (window->Child().HasFile(path)) continue;
        if (!window->Child().HoldsNoMap()) window->Child().NewDocument();
        if (window->Child().FormOpen(path)) addlastfile(file);
    }
    if (window->Child().Files().Count() > 1) window->Child().ZoomAllFiles();
}

QString TMainForm::ChooseSaveFile(const QString& filter, const QString& proposed) {
    if (OpenFilesHook) {
        const QStringList chosen = OpenFilesHook(filter, false);
        return chosen.isEmpty() ? QString() : chosen.first();
    }
    return QFileDialog::getSaveFileName(this, QString(), proposed, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

namespace {

// Whether a file may be written: it does not exist or the user agrees to replace it.
bool MayOverwrite(const QString& name) {
    return !QFileInfo::exists(name) || MessageBoxBg(W(QStringLiteral("Желаете ли да презапиша файла ") + name),
                                                    mtConfirmation, mbYesNo, 0) == mrYes;
}

} // namespace

void TMainForm::FileSaveAs(int filterIndex) {
    TMapWindow* w = ActiveMapWindow();
    if (!w || !w->Child().CurFile()) return;
    tafile* doc = w->Child().CurFile();
    // 1 a map file; 2, 3, 4 ZEM 2.00, 2.10, 2.11.
    static const char* const kFilters[] = {"*.a (*.a *.A)", "*.a (*.a *.A)", "ZEM 2.00 (*.zem)", "ZEM 2.10 (*.zem)",
                                           "ZEM 2.11 (*.zem)"};
    const bool zem = filterIndex >= 2 && filterIndex <= 4;
    const QString proposed = zem ? WithSuffix(doc->FileName, ".zem") : QString::fromStdString(doc->FileName);
    QString name = ChooseSaveFile(QString::fromUtf8(kFilters[std::clamp(filterIndex, 0, 4)]), proposed);
    if (name.isEmpty()) return;
    if (zem) name = WithSuffix(name.toStdString(), ".zem");
    if (!MayOverwrite(name)) return;
    if (zem) {
        if (!doc->Gs || TrimSpaces(doc->Gs->name).empty()) {
            ShowMsgOk(W(QStringLiteral("Няма дефинирано държавно лесничейство")));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        {
            const std::unique_ptr<Tformprogressbar> progress = ShowOperationProgress(this, W1251("Четене"));
            const Result<tzemexport> written = ExportZem(*doc, name.toStdString(), filterIndex, progress.get());
            (void)written; // a failure, a stop included, was shown by the export
        }
        QApplication::restoreOverrideCursor();
        return;
    }
    doc->SetFileName(name.toStdString());
    w->Child().Renamed(doc);
    if (w->Child().FormSAVE().ok()) addlastfile(name);
    UpdateMenuItems();
}

void TMainForm::RunMenuReport(const QString& caption) {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    // Reports read the forest enterprise's tables: a map without them has none.
    if (!HasEnterprise(doc)) return;
    const int number = ReportNumberOfMenu(W(caption));
    if (number < 0) return;
    w->RunWhenIdle([this, doc, number] {
        if (ReportHook)
            ReportHook(uint8_t(number), doc);
        else
            RunReportWindows(uint8_t(number), doc, {}, 0, this);
    });
}

void TMainForm::ImportZemFile() {
    const QStringList chosen = ChooseFiles(QStringLiteral("Zem файл (*.zem *.ZEM)"), false);
    if (chosen.isEmpty()) return;
    const QString file = QFileInfo(chosen.first()).absoluteFilePath();
    TMapWindow* w = NewMapWindow();
    tdialogzemprompts dialogs(*this);
    tzemprompts& prompts = ZemPromptsHook ? *ZemPromptsHook : static_cast<tzemprompts&>(dialogs);
    QPointer<TMapWindow> window(w);
    if (w->Child().FormOpenZem(file.toStdString(), prompts)) {
        addlastfile(QString::fromStdString(w->Child().CurFile()->FileName));
        Shell().LastFolder = QFileInfo(file).absolutePath().toStdString() + "/";
    } else if (window) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->close();
    }
    UpdateMenuItems();
}

void TMainForm::ImportShp() {
    TMapWindow* w = ActiveMapWindow();
    if (!w || !w->Child().CurFile()) return;
    if (Shell().LastFolder.empty())
        Shell().LastFolder =
            QFileInfo(QString::fromStdString(w->Child().CurFile()->FileName)).absolutePath().toStdString() + "/";
    const QStringList chosen = ChooseFiles(QStringLiteral("SHP (*.SHP *.shp)"), false);
    if (chosen.isEmpty()) return;
    const std::string file = chosen.first().toStdString();
    w->RunWhenIdle([this, w, file] {
        tafile* doc = w->Child().CurFile();
        // Shapes read into a window that holds no map give it its reference point.
        const bool first = w->Child().HoldsNoMap();
        if (!doc || !RunShpReadDialog(this, file, *doc)) return;
        if (first) w->Child().TakeReferenceOf(*doc);
        w->Child().ZoomToRect(doc->Bounds);
        w->Child().Redraw();
        UpdateMenuItems();
    });
}

void TMainForm::ExportKml(bool all) {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!doc) return;
    const QString name = ChooseSaveFile(QStringLiteral("KML (*.kml)"), WithSuffix(doc->FileName, ".kml"));
    if (name.isEmpty() || !MayOverwrite(name)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    (void)ShowKmlOfMap(*doc, name.toStdString(), all);
    QApplication::restoreOverrideCursor();
}

void TMainForm::ViewSelectedInKml() {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!doc) return;
    if (!doc->AnySelected()) {
        ShowMsgOk(W(QStringLiteral("Нямате избрани елементи.")));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty name: a new file in the run's temporary folder, deleted at the end.
    (void)ShowKmlOfMap(*doc, std::string(), false);
    QApplication::restoreOverrideCursor();
}

void TMainForm::ExportVector() {
    TMapWindow* w = ActiveMapWindow();
    tafile* doc = w ? w->Child().CurFile() : nullptr;
    if (!HasEnterprise(doc)) return;
    PointInventoryAtMap(*doc);
    if (!OpenFilesHook) {
        ShowVectorExport(this, *doc);
        return;
    }
    TfMifExport dialog(this, doc);
    dialog.AskSave = [this](const QString&, const QString& proposed, const QString& filter, const QString&) {
        return ChooseSaveFile(filter, proposed);
    };
    dialog.exec();
}

void TMainForm::IntersectPodsAndParcels(TMapWindow& window) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status status;
    {
        Tformprogressbar progress(this);
        progress.setWindowTitle(QStringLiteral("Пресичане на подотдели с имоти"));
        progress.show();
        status = IntersectPodImoti(*doc, &progress);
    }
    QApplication::restoreOverrideCursor();
    if (!status.ok()) ShowMsgOk(status.message());
}

void TMainForm::ShowTransformDialog(TMapWindow& window, int page) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return;
    ttranshooks hooks;
    hooks.ConvertDocument = [this](tafile& d, const tcoordtrans& record, int source, int target) {
        // The conversion names its steps in the caption; its gauge is not shown.
        const std::unique_ptr<Tformprogressbar> progress = ShowOperationProgress(this, W1251("Четене"));
        progress->Gauge->hide();
        return ConvertCoordSys(d, record, source, target, progress.get());
    };
    if (OpenFilesHook) {
        hooks.OpenFile = [this](const std::string&, const std::string& filter, int& filterIndex) {
            const QStringList chosen = ChooseFiles(QtFilter(filter), false);
            if (filterIndex < 1) filterIndex = 1;
            return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
        };
        hooks.SaveFile = [this](const std::string& proposed, const std::string& filter, int& filterIndex) {
            if (filterIndex < 1) filterIndex = 1;
            return ChooseSaveFile(QtFilter(filter), QString::fromStdString(proposed)).toStdString();
        };
    }
    QPointer<TMapWindow> alive(&window);
    for (;;) {
        int result = 0;
        {
            Tfedittrans dialog(*doc, window.Trans(), hooks, page, this);
            result = dialog.exec();
            page = dialog.Pages()->currentIndex();
        }
        if (!alive) return;
        if (result == TransResultRun) {
            // A conversion into another coordinate system renames the document.
            window.Child().Renamed(doc);
            window.Child().ZoomToRect(doc->Bounds);
            window.Child().Redraw();
            UpdateMenuItems();
            return;
        }
        if (result == TransResultPickControl) continue;
        if (result != TransResultPointAtMap) return;
        // A control point where the user points, its old and new positions alike.
        float x = 0, y = 0;
        if (!window.Child().GetPoint(x, y, 4) || !alive) {
            if (!alive) return;
            continue;
        }
        tmaptrans& trans = window.Trans();
        trans.points.emplace_back(std::to_string(trans.points.size() + 1), x, y, x, y);
    }
}

std::vector<std::string> TMainForm::OpenMapFiles() const {
    std::vector<std::string> open;
    for (TMapWindow* each : MapWindows())
        for (std::string& name : each->Child().OpenFileNames())
            open.push_back(std::move(name));
    return open;
}

void TMainForm::CadastreImport(const QString& caption) {
    const bool zem = caption == QStringLiteral("ZEM кадастър");
    auto needProject = [this, zem] {
        TMapWindow* w = ActiveMapWindow();
        if (zem && (!w || !w->Child().CurFile())) {
            ShowMsgOk(W(QStringLiteral("Прочетете данни за лесоустройствен проект")));
            return false;
        }
        return true;
    };
    // The cadastre of a ZEM file belongs to the project read before it.
    if (!needProject()) return;
    const QString filter = zem                                         ? QStringLiteral("Zem файл (*.zem *.ZEM)")
                           : caption == QStringLiteral("CAD кадастър") ? QStringLiteral("CAD файл (*.cad *.CAD)")
                                                                       : QStringLiteral("*.a (*.a *.A)");
    const QStringList chosen = ChooseFiles(filter, true);
    if (chosen.isEmpty() || !needProject()) return;
    TMapWindow* w = ActiveMapWindow();
    const bool created = !w;
    if (!w) w = NewMapWindow();
    QPointer<TMapWindow> window(w);
    bool attached = false;
    for (const QString& file : chosen) {
        if (!window || !window->Child().CurFile()) break;
        const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
        // A map of its own: the imported map is saved beside the current one; a new map,
        // never read nor saved, has no folder, so it goes beside the file read.
        const tafile& current = *window->Child().CurFile();
        std::string target;
        if (caption != QStringLiteral("*.a")) {
            const Result<std::string> named =
                CadastreImportTarget(current.Untitled ? path : current.FileName, path, OpenMapFiles());
            if (!named.ok()) continue;
            target = named.value();
        }
        attached = ImportCadastre(*window, caption, path, target) || attached;
    }
    // A window made for the import goes again when nothing could be attached.
    if (created && !attached && window)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->close();
    UpdateMenuItems();
}

void TMainForm::addlastfile(const QString& fileName) {
    // Only files that exist: an unsaved new map ("NONAME1.a") or a file that could not be
    // written has nothing to reopen.
    if (!QFileInfo(fileName).isFile()) return;
    recent_.Add(fileName.toStdString());
    RebuildRecentMenu();
}

void TMainForm::RebuildRecentMenu() {
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        actions_.remove(a->objectName());
        a->deleteLater();
    }
    recentActions_.clear();
    int n = 1;
    for (const std::string& item : recent_.Items()) {
        const QString name = QString::fromStdString(item);
        // lastfileonclick
        QAction* a = MakeAction(fileMenu_, Item(QString::fromStdString(trecentfiles::Caption(n, item)), [this, name] {
                                               if (!QFileInfo::exists(name)) {
                                                   NotFound(name);
                                                   return;
                                               }
                                               if (ShowIfOpen(name)) return;
                                               NewMapWindow();
                                               openany(name);
                                           }).Named(QStringLiteral("fm%1").arg(n)));
        fileMenu_->insertAction(recentEnd_, a);
        actions_.insert(a->objectName(), a);
        recentActions_ << a;
        ++n;
    }
    recentEnd_->setVisible(!recentActions_.isEmpty());
}

void TMainForm::RebuildWindowList() {
    for (QAction* a : windowActions_) {
        windowMenu_->removeAction(a);
        a->deleteLater();
    }
    windowActions_.clear();
    int n = 1;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        QAction* a = MakeAction(
            windowMenu_,
            Item(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()), [this, sub = QPointer<QMdiSubWindow>(sub)] {
                if (sub) mdiArea_->setActiveSubWindow(sub);
            }).Checkable_());
        a->setChecked(sub == mdiArea_->activeSubWindow());
        windowMenu_->addAction(a);
        windowActions_ << a;
    }
}

// --- Items of their own -------------------------------------------------------------------

void TMainForm::CopyPicture() {
    TMapWindow* w = ActiveMapWindow();
    if (w && !w->Picture().isNull()) QApplication::clipboard()->setImage(w->Picture());
}

void TMainForm::GenerateCrosses() {
    OnWindow([this](TMapWindow& w) {
        tafile* doc = w.Child().CurFile();
        if (!doc || !GenerateGridCrosses(*doc)) return;
        w.Child().Redraw();
        UpdateMenuItems();
    });
}

void TMainForm::CorrectTreeSpecies() {
    OnWindow([this](TMapWindow& w) {
        tafile* doc = w.Child().CurFile();
        if (!HasEnterprise(doc)) return;
        Result<int64_t> changed = int64_t{0};
        {
            Tformprogressbar progress(this);
            progress.show();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            changed = CorrectTreeSpeciesOf(*doc, &progress);
            QApplication::restoreOverrideCursor();
        }
        if (!changed.ok()) {
            ShowMsgOk(changed.status().message());
            return;
        }
        ShowMsgOk(W(QStringLiteral("Коригирани редове на дървесни видове: %1.").arg(changed.value())));
    });
}

void TMainForm::TestData(TMDIChild& child) {
    if (!child.CurFile()) return;
    int32_t rows = 0;
    std::string stopped;
    {
        Tformprogressbar1 progress(this);
        progress.SetCaption(W(QStringLiteral("Тест на данните")));
        progress.show();
        rows = child.Edit().TestData(&progress);
        // Closed while the checks ran: the list holds what the checks found until then.
        if (progress.Stopped()) stopped = progress.StoppedStatus(W(QStringLiteral("Тест на данните"))).message();
    }
    if (!stopped.empty()) {
        ShowMsgOk(stopped);
        return;
    }
    ShowMsgOk(rows > 0 ? W(QStringLiteral("Тест на данните: в списъка на грешките има %1 записа.").arg(rows))
                       : W(QStringLiteral("Тест на данните: не са намерени грешки.")));
}

void TMainForm::ShowHelp() {
    ShowMsgOk(W(QStringLiteral("Програмата няма помощен файл.")));
}

void TMainForm::DropDownDocuments() {
    if (QToolBar* files = toolBars_.value(QStringLiteral("filestool"))) files->setVisible(true);
    if (auto* palettes = findChild<tpalettes*>(); palettes && palettes->ComboBox3) palettes->ComboBox3->showPopup();
}

void TMainForm::TBcadasterClick() {
    Nom().CadastreIsVisible = !Nom().CadastreIsVisible;
    if (auto* palettes = findChild<tpalettes*>()) palettes->fillcombofiles();
    if (TMapWindow* w = ActiveMapWindow()) w->Child().Redraw();
    UpdateMenuItems();
}

void TMainForm::TBlesoClick() {
    Nom().LesoIsVisible = !Nom().LesoIsVisible;
    if (TMapWindow* w = ActiveMapWindow()) w->Child().Redraw();
    // Editing follows the forestry layer.
    UpdateMenuItems();
}

void TMainForm::TBdrawpointClick() {
    Nom().PlotPoints = !Nom().PlotPoints;
    updatepointmethod(Shell().PointMethod);
    if (TMapWindow* w = ActiveMapWindow()) w->Child().Redraw();
}

void TMainForm::doVidimostExecute() {
    Engine().Rezhim = uint8_t(1 - Engine().Rezhim);
    updatepointmethod(Shell().PointMethod);
    if (TMapWindow* w = ActiveMapWindow()) w->Child().Redraw();
}

void TMainForm::tbuzexpandClick() {
    if (auto* palettes = findChild<tpalettes*>()) palettes->tbuzexpandClick();
}

// --- Settings ---------------------------------------------------------------------------

void TMainForm::readini(const QString& fileName, bool full) {
    tsettingsio io;
    io.Recent = full ? &recent_ : nullptr;
    io.Place = {isVisible(), y(), x(), height(), width()};
    if (const QScreen* screen = QApplication::primaryScreen()) {
        io.ScreenWidth = screen->availableGeometry().width();
        io.ScreenHeight = screen->availableGeometry().height();
    }
    const Status status = ReadSettings(fileName.toStdString(), full, io);
    if (!status.ok()) {
        ShowStatusText(QString::fromStdString(Win1251ToUtf8(status.message())));
        return;
    }
    if (full && io.PlaceRead) setGeometry(io.Place.Left, io.Place.Top, io.Place.Width, io.Place.Height);
    if (full) RebuildRecentMenu();
    panels_[1]->setText(QStringLiteral("1:%1").arg(double(Engine().CurrentScale), 0, 'f', 0));
}

void TMainForm::saveini(const QString& fileName, bool full) {
    tsettingsio io;
    io.Recent = &recent_;
    io.OpenWindows = int32_t(MapWindows().size());
    const QRect normal = normalGeometry();
    io.Place = {isVisible(), normal.y(), normal.x(), normal.height(), normal.width()};
    Shell().WindowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    const Status status = SaveSettings(fileName.toStdString(), full, io);
    if (!status.ok()) ShowMsgOk(status.message());
    if (full) {
        MemIniFile bars = MemIniFile::Open(ToolbarsFile().toStdString());
        bars.WriteString("toolbars", "state", saveState().toBase64().toStdString());
        (void)bars.UpdateFile();
    }
}

// --- Life cycle -------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (activated_) return;
    activated_ = true;
    QTimer::singleShot(0, this, &TMainForm::FirstActivation);
}

void TMainForm::FirstActivation() {
    const QString file = !startFile_.isEmpty() ? startFile_ : fileToOpen_;
    fileToOpen_.clear();
    if (file.isEmpty() || ShowIfOpen(file)) return;
    NewMapWindow();
    openany(file);
    Shell().LastFolder = QFileInfo(file).absolutePath().toStdString() + "/";
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every map window's close question first: one refusal keeps the program running.
    for (TMapWindow* w : MapWindows()) {
        if (!w->Child().CloseQuery()) {
            event->ignore();
            return;
        }
    }
    if (TMapWindow* active = ActiveMapWindow()) active->Child().WorldCanvas().SetInter(true);
    saveini(SettingsFile(), true);
    for (TMapWindow* w : MapWindows())
        w->Child().Closing();
    mdiArea_->closeAllSubWindows();
    // The files written for the KML program during the run go with the program.
    DeleteTempKmlFiles();
    DeleteTempCadKmlFiles();
    RemoveRunTempFolder();
    event->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (TMapWindow* w = ActiveMapWindow(); w && w->Child().Painting()) w->Child().StopPaints();
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qm
