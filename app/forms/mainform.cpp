/*
 * Runs the main window: it hosts the map windows in an MDI area and ties menus, tool bars and
 * status panels to the active one. Commands find their target through `ActiveMapWindow()`, some of
 * them through `OnWindow()`, which hands the work to the window's RunWhenIdle. View switches live
 * in the shared Nom(), Engine() and Shell() state; a handler changes them, redraws the active map
 * and brings the checks and enabled items up to date, mostly through `UpdateMenuItems()`. Settings
 * are loaded in the constructor and `readini()`, and written by `saveini()` when the window
 * closes, before the map windows go.
 */
#include "app/forms/mainform.h"

#include "forest/forms/allsearch.h"
#include "forest/forms/errlist.h"
#include "forest/forms/groupedit.h"
#include "forest/forms/searchdv.h"

#include "app/commands.h"
#include "app/editops.h"
#include "app/forms/cadastrewiring.h"
#include "app/forms/editwiring.h"
#include "app/forms/mainformhelpers.h"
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
#include "georef/forms/transdialog.h"
#include "georef/transform/maptrans.h"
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

using namespace mainformhelpers;

namespace {

// The name is appended without a separator, so ProgramFolder has to end with one.
QString SettingsFile() {
    return QString::fromStdString(Engine().ProgramFolder) + QStringLiteral("quillmarsh.ini");
}

// The map window's caption: when the current map names its forest enterprise, the map's
// file name (not the file it was imported from) with the enterprise's code and name and its
// regional directorate; otherwise the window's own caption.
QString WindowCaption(TMDIChild& child) {
    const tafile* doc = child.CurFile();
    // Called before the code and name are read, so that the caption is built from what it leaves
    // in Gs.
    if (doc && doc->Gs) doc->Gs->FollowIdentity();
    if (doc && doc->Gs && !TrimSpaces(doc->Gs->code).empty())
        return QString::fromStdString(doc->FileName) + QStringLiteral("-") + WinText(doc->Gs->code) + QLatin1Char(' ') +
               WinText(doc->Gs->name) + QStringLiteral(", РДГ ") + WinText(doc->Gs->rdgname);
    // The file name stands in only when the window's own caption is empty and a document exists.
    return QString::fromStdString(child.Caption().empty() && doc ? doc->FileName : child.Caption());
}

} // namespace

// Order matters here. Menus, tool bars and the status bar are built first, because restoring the
// layout and `UpdateMenuItems()` both work on finished items.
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
    // Installed on the application, so `eventFilter` sees the events of every object in the main
    // thread, dialogs included.
    qApp->installEventFilter(this);

    // FormCreate: the thematic maps, the first-start keys and the tool-bar layout.
    const std::string settings = SettingsFile().toStdString();
    ReadOrdinalMaps(LesoMaps(), settings);
    CadMaps().LoadIni(Engine().ProgramFolder + "maps.ini");
    const MemIniFile ini = MemIniFile::Open(settings);
    // The current value is handed over as the default for a missing entry, here and for the
    // background colour.
    Shell().WindowState = ini.ReadInteger("SYSTEM", "WindowState", Shell().WindowState);
    Shell().BackgroundColor = uint32_t(ini.ReadInteger("DESKTOP", "scrcolor", int32_t(Shell().BackgroundColor)));
    fileToOpen_ = QString::fromStdString(LastFileToReopen(ini));
    const MemIniFile bars = MemIniFile::Open(ToolbarsFile().toStdString());
    const std::string state = bars.ReadString("toolbars", "state", "");
    // QMainWindow matches the saved state to tool bars and docks by object name, so they must
    // exist by now. The state is binary and is kept as Base64 to fit a text file.
    if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));

    // Qt also sends this signal with a null sub-window when none is active any more. The handler
    // therefore asks `ActiveMapWindow()` and refreshes the items in either case.
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (TMapWindow* window = ActiveMapWindow()) {
            panels_[1]->setText(QStringLiteral("1:%1").arg(double(Engine().CurrentScale), 0, 'f', 0));
            panels_[2]->setText(QString::fromUtf8(CommandInfo(window->Child().Command()).Status.data()));
        }
        (void)sub;
        UpdateMenuItems();
    });
    // The handler stays installed after the window is gone; the QPointer is null by then and the
    // call does nothing.
    InstallPrintDialogs([form = QPointer<TMainForm>(this)](const tramka& frame, int32_t ppi) {
        if (form) form->JpegOfPrint(&frame, ppi);
    });
    // The project backup asks for its file like the other save dialogs of the window.
    SetSaveDialogHook([form = QPointer<TMainForm>(this)](const tsavedialog& d) -> std::string {
        if (!form) return {};
        const QString folder = QString::fromStdString(d.initialFolder);
        // Folder "D:/maps" and file name "a.zip" propose "D:/maps/a.zip"; without a folder the
        // bare name is proposed.
        const QString proposed = folder.isEmpty() ? QString::fromStdString(d.fileName)
                                                  : folder + QLatin1Char('/') + QString::fromStdString(d.fileName);
        const QString filter = QtFilter(Utf8ToWin1251(d.filter));
        // When set, the hook answers in place of the file dialog, and only its first name is used.
        // An empty string means that nothing was chosen, as with a cancelled dialog.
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
    // `operation` is captured by copy, since the reference may be gone by the time RunWhenIdle
    // runs it. Without an active map window nothing happens.
    if (TMapWindow* window = ActiveMapWindow()) window->RunWhenIdle([window, operation] { operation(*window); });
}

void TMainForm::OpenInventorySearch(int page) {
    OnWindow([this, page](TMapWindow& w) {
        if (tafile* doc = w.Child().CurFile()) ShowAllSearch(this, *doc, page);
        w.Child().Redraw();
    });
}

// Panel 0 is 300 pixels wide and panel 1, which shows the scale, 80. Panel 2 has stretch 1 and
// takes the rest of the bar for the command's status text.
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

// A dock that is not registered counts as hidden.
bool TMainForm::InfoPanelVisible() const {
    const QDockWidget* info = docks_.value(QStringLiteral("infotool"));
    return info && info->isVisible();
}

// With no active sub-window a single open one still counts as the target. With two or more the
// choice would be arbitrary, so the result is null, as it is for a sub-window that holds something
// other than a map window.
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

// Checks the item whose key equals the code and unchecks the others; a code without an item leaves
// them all unchecked.
void TMainForm::UpdateCommands(uint8_t code) {
    for (auto it = commandItems_.begin(); it != commandItems_.end(); ++it)
        it.value()->setChecked(it.key() == code);
}

void TMainForm::setbuttons(uint8_t code) {
    UpdateMenuItems();
    UpdateCommands(code);
}

// The position in `methods` is the method's number: 2 checks "tbDopMetLine" and clears the other
// three. The view switches and the display mode are refreshed here as well, which is why handlers
// that change only those call this method with the current method.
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

// Gathers the state of the active window and document into `in`, then lets the rules decide on
// each governed item. With no active window the document fields keep their defaults.
void TMainForm::UpdateMenuItems() {
    tmenuinputs in;
    TMapWindow* active = ActiveMapWindow();
    in.AnyWindow = !MapWindows().isEmpty();
    in.ActiveWindow = active != nullptr;
    in.LesoVisible = Nom().LesoIsVisible;
    if (active) {
        tafile* doc = active->Child().CurFile();
        // Has to come before ProjectFlag is read on the next line.
        if (doc) doc->FollowProject();
        in.WorkingProject = doc && doc->ProjectFlag;
        in.AnySelected = doc && doc->AnySelected();
        in.Command = active->Child().Command();
        in.LineUnderConstruction = active->Child().Edit().CloseEnabled();
        in.LinesPicked = active->Child().Edit().PickedCount() > 0;
    }
    // Set before the palettes refresh and the items are decided, so that none of them works with
    // the previous answer.
    Shell().EditingAllowed = EditingAllowedFor(in);
    if (auto* palettes = findChild<tpalettes*>()) palettes->Refresh();
    for (std::string_view item : GovernedItems()) {
        const QString name = QString::fromUtf8(item.data(), qsizetype(item.size()));
        const bool enabled = ItemEnabled(item, in);
        if (QAction* a = actions_.value(name)) a->setEnabled(enabled);
        // One name may belong to an action, a menu or both. A menu is disabled through its
        // menuAction, which is its entry in the parent menu.
        if (QMenu* m = menus_.value(name)) m->menuAction()->setEnabled(enabled);
    }
    if (QAction* add = actions_.value(QStringLiteral("tbconturadd"))) add->setChecked(ItemChecked("tbconturadd", in));
    if (QToolBar* contour = toolBars_.value(QStringLiteral("conturtool")); contour && !active)
        contour->setWindowTitle(QStringLiteral("Контури"));
    if (active) {
        tafile* doc = active->Child().CurFile();
        // Comes after the loop so that the undo history has the last word on these two items. They
        // are used without a null test, so both names must be registered in `actions_` before the
        // first call.
        if (doc && doc->Undo) {
            actions_.value(QStringLiteral("EditUndo1"))->setEnabled(doc->Undo->CanUndo());
            actions_.value(QStringLiteral("editredo1"))->setEnabled(doc->Undo->CanRedo());
        }
        // The caption belongs to the MDI sub-window that wraps the map window, hence the step to
        // the parent.
        if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(active->parentWidget()))
            sub->setWindowTitle(WindowCaption(active->Child()));
        // The panels of the contour and compartment tool bars name the current ones.
        if (doc && doc->CurPod) podPanel_->setText(WinText(OemToAnsiStr(doc->CurPod->Name)));
        // The names are kept in the OEM code page and need the step to ANSI before they are shown.
        // Without a current compartment the panel keeps its last text.
        if (doc && doc->CurOtdel) otdelPanel_->setText(WinText(OemToAnsiStr(doc->CurOtdel->Number)));
    } else {
        actions_.value(QStringLiteral("EditUndo1"))->setEnabled(false);
        actions_.value(QStringLiteral("editredo1"))->setEnabled(false);
    }
    updatepointmethod(Shell().PointMethod);
}

// --- Items of their own -------------------------------------------------------------------

void TMainForm::CopyPicture() {
    TMapWindow* w = ActiveMapWindow();
    // A null picture leaves the clipboard's contents alone.
    if (w && !w->Picture().isNull()) QApplication::clipboard()->setImage(w->Picture());
}

void TMainForm::GenerateCrosses() {
    OnWindow([this](TMapWindow& w) {
        tafile* doc = w.Child().CurFile();
        // When no crosses were generated, the map is neither redrawn nor are the items refreshed.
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
            // The inner block ends the progress form before any message appears. Override cursors
            // are stacked, so the one set here is taken off again before the result is looked at.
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
    // Carries the text out of the block below, because it comes from the progress form, which no
    // longer exists when the message is shown.
    std::string stopped;
    {
        Tformprogressbar1 progress(this);
        progress.SetCaption(W(QStringLiteral("Тест на данните")));
        progress.show();
        rows = child.Edit().TestData(&progress);
        // Closed while the checks ran: the list holds what the checks found until then.
        if (progress.Stopped()) stopped = progress.StoppedStatus(W(QStringLiteral("Тест на данните"))).message();
    }
    // A stopped run reports only that it was stopped. The count, or the text that no errors were
    // found, is kept for a run that went to its end.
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
    // The tool bar is shown first, so that the list does not drop down while the bar is hidden.
    if (QToolBar* files = toolBars_.value(QStringLiteral("filestool"))) files->setVisible(true);
    if (auto* palettes = findChild<tpalettes*>(); palettes && palettes->ComboBox3) palettes->ComboBox3->showPopup();
}

void TMainForm::TBcadasterClick() {
    Nom().CadastreIsVisible = !Nom().CadastreIsVisible;
    // The file list is refilled after the switch has changed and before the redraw. The button's
    // own check follows at the end, through `UpdateMenuItems()`.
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
    // Point plotting plays no part in what is enabled, so refreshing the checks is enough.
    updatepointmethod(Shell().PointMethod);
    if (TMapWindow* w = ActiveMapWindow()) w->Child().Redraw();
}

void TMainForm::doVidimostExecute() {
    // Swaps 0 and 1, and counts on the mode being one of them.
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
    // With `full` off no recent list is handed over, and the window's place and the recent menu
    // stay as they are.
    io.Recent = full ? &recent_ : nullptr;
    // The order is visible, top, left, height, width, so y comes before x. `saveini()` fills it
    // the same way.
    io.Place = {isVisible(), y(), x(), height(), width()};
    if (const QScreen* screen = QApplication::primaryScreen()) {
        io.ScreenWidth = screen->availableGeometry().width();
        io.ScreenHeight = screen->availableGeometry().height();
    }
    const Status status = ReadSettings(fileName.toStdString(), full, io);
    if (!status.ok()) {
        // A failed read goes to the status bar instead of a message box, and nothing below is
        // applied.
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
    // The geometry of the unmaximized window, so that a maximized one does not save the full
    // screen as its normal size. The maximized or minimized state is kept apart in
    // Shell().WindowState as 2 or 1.
    const QRect normal = normalGeometry();
    io.Place = {isVisible(), normal.y(), normal.x(), normal.height(), normal.width()};
    Shell().WindowState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    const Status status = SaveSettings(fileName.toStdString(), full, io);
    if (!status.ok()) ShowMsgOk(status.message());
    // The tool-bar layout goes to a file of its own, and only on a full save.
    if (full) {
        MemIniFile bars = MemIniFile::Open(ToolbarsFile().toStdString());
        bars.WriteString("toolbars", "state", saveState().toBase64().toStdString());
        (void)bars.UpdateFile();
    }
}

// --- Life cycle -------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A show event arrives each time the window is shown again, but the start file may be opened
    // only once. The zero timer puts that off until control is back in the event loop, after this
    // event has been handled.
    if (activated_) return;
    activated_ = true;
    QTimer::singleShot(0, this, &TMainForm::FirstActivation);
}

void TMainForm::FirstActivation() {
    // A start file given from outside goes before the one remembered from the last run.
    const QString file = !startFile_.isEmpty() ? startFile_ : fileToOpen_;
    fileToOpen_.clear();
    // A file that is already open needs no second map window, and the last folder then stays
    // unchanged.
    if (file.isEmpty() || ShowIfOpen(file)) return;
    NewMapWindow();
    openany(file);
    // For "C:/maps/a.zem" this keeps "C:/maps/", with the closing slash.
    Shell().LastFolder = QFileInfo(file).absolutePath().toStdString() + "/";
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every map window's close question first: one refusal keeps the program running, and
    // then no document answered No in another window is dropped.
    for (TMapWindow* w : MapWindows()) {
        if (!w->AskClose(false)) {
            event->ignore();
            return;
        }
    }
    for (TMapWindow* w : MapWindows())
        w->Child().DropAnsweredNo();
    if (TMapWindow* active = ActiveMapWindow()) active->Child().WorldCanvas().SetInter(true);
    // Saved while the map windows are still open, because `saveini()` records their number; after
    // closeAllSubWindows it would be 0.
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

// Brings the focus back to the program when one of its dialogs or separate windows is hidden. It
// returns false on every path, so no event is held back from its receiver.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || window == this || !window->isWindow()) return false;
    // Leaves out popups, tool tips and other window types, which come and go without owning the
    // focus.
    if (window->windowType() != Qt::Dialog && window->windowType() != Qt::Window) return false;
    QPointer<TMainForm> self(this);
    // The active window is not settled while the Hide event is being handled, so the test waits
    // for the next turn of the event loop.
    QTimer::singleShot(0, this, [self] {
        // If some window of the program is active by then, nothing needs doing. Otherwise an open
        // modal dialog goes before the main window, which could not take input while it is up.
        if (!self || QApplication::activeWindow() || !self->isVisible()) return;
        QWidget* next = QApplication::activeModalWidget();
        (next ? next : self.data())->activateWindow();
    });
    return false;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape stops a drawing in progress, and the key still goes on to the base class
        // afterwards.
        if (TMapWindow* w = ActiveMapWindow(); w && w->Child().Painting()) w->Child().StopPaints();
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qm
