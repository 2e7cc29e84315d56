// The main window's windows and files: new and opened map windows, saving under a new name,
// the recent files and the window list.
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
#include "app/newmapname.h"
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

// Opens, names, saves and lists the map windows of the main form. Before loading a map, openfile,
// OpenExecute, OpenIntoActive and the recent file items look for a window that already holds it.
// Windows come from NewMapWindow, which connects them to the form and makes them active. Saving
// under a name passes its checks first and writes last. Shell().LastFolder is shared state:
// opening updates it and the open dialogs start from it.
void NotFound(const QString& name) {
    ShowMsgOk(W(QStringLiteral("Файлът ") + name + QStringLiteral(" не съществува.")));
}

} // namespace

// --- Windows and files ------------------------------------------------------------------

TMapWindow* TMainForm::NewMapWindow() {
    // Makes the new window the active one before returning it. The recent file items depend on
    // that: they call openany straight afterwards, and openany loads into ActiveMapWindow().
    auto* window = new TMapWindow(this);
    WireCadastre(*this, *window);
    QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
    // Closing the sub-window deletes it together with the map window inside, so a pointer kept
    // past a close is dangling.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &TMapWindow::StatusText, this, [this](int panel, const QString& text) {
        // The panel number is checked because it indexes panels_ directly; a number outside 0 to 2
        // is ignored.
        if (panel >= 0 && panel < 3) panels_[panel]->setText(text);
    });
    connect(window, &TMapWindow::CommandChangedSignal, this, [this](int code) { setbuttons(uint8_t(code)); });
    connect(window, &TMapWindow::MenusChangedSignal, this, &TMainForm::UpdateMenuItems);
    connect(window, &TMapWindow::ContourToolSignal, this, [this](const QString& caption) {
        // The bar is looked up when the signal arrives and is used without a test, so "conturtool"
        // has to be built by then.
        QToolBar* contour = toolBars_.value(QStringLiteral("conturtool"));
        contour->setWindowTitle(caption);
        contour->setVisible(true);
    });
    // The signal is sent while the sub-window is still being destroyed. The zero timer moves the
    // refresh to the next turn of the event loop, after the destruction has finished.
    connect(sub, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &TMainForm::UpdateMenuItems); });
    sub->showMaximized();
    mdiArea_->setActiveSubWindow(sub);
    UpdateMenuItems();
    return window;
}

void TMainForm::NewNamedWindow() {
    // The name is chosen before the window is created, so the count covers only the windows
    // already there: with two open, the number passed is 3.
    const std::string name = NewMapName(NewMapFolder(), int32_t(MapWindows().size()) + 1, OpenMapFiles());
    TMapWindow* w = NewMapWindow();
    if (tafile* doc = w->Child().CurFile()) {
        // The document leaves the collection while its name changes and goes back in afterwards,
        // so the collection never holds an entry whose name changes under it.
        w->Child().Files().Delete(doc);
        doc->SetFileName(name);
        w->Child().Files().Insert(doc);
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->setWindowTitle(QString::fromStdString(name));
    // A new map is not a file yet: the recent files get it once it is saved under a name.
}

// Returns the first document whose FileName equals the given text exactly, or a pair of nulls.
// Relative paths are not resolved here, so callers pass an absolute one. When passOver is given, a
// document it returns true for is skipped and the search goes on.
TMainForm::theld TMainForm::HeldDocument(const std::string& fileName,
                                         const std::function<bool(const TMapWindow*, const tafile*)>& passOver) const {
    for (TMapWindow* w : MapWindows()) {
        tafilecollection& files = w->Child().Files();
        for (int32_t i = 0; i < files.Count(); ++i) {
            tafile* doc = files.Doc(i);
            if (doc->FileName == fileName && !(passOver && passOver(w, doc))) return {w, doc};
        }
    }
    return {};
}

bool TMainForm::ShowIfOpen(const QString& fileName) {
    const auto [w, doc] = HeldDocument(QFileInfo(fileName.trimmed()).absoluteFilePath().toStdString());
    if (!doc) return false;
    // addSubWindow made the sub-window the parent of the map window, hence the cast from
    // parentWidget().
    mdiArea_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    // Switching to the document waits until the window is idle, so it may happen after this method
    // has returned true.
    w->RunWhenIdle([w, doc] {
        w->Child().SetCurFile(doc);
        w->Child().ZoomToRect(doc->Bounds);
    });
    // absolutePath() gives no closing slash for a folder, so one is added: "/maps/forest.a" leaves
    // "/maps/".
    Shell().LastFolder = QFileInfo(fileName).absolutePath().toStdString() + "/";
    return true;
}

// Loads into the active window and does nothing without one. The extension picks the loader and is
// compared in upper case, so "plan.a" and "plan.A" go the same way.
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

// The search for an open copy comes before the existence test, so a loaded map is still shown
// after its file has gone from the disk.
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

// OpenFilesHook, when set, answers instead of the dialogs. A cancelled choice is an empty list in
// both modes, so callers only test isEmpty().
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
        // The window is created at the first file that really has to be loaded, so choosing only
        // open maps leaves no empty window behind. With A open and B and C chosen too, A is
        // brought forward, B gets the new window and C a new document in it.
        if (!window)
            window = NewMapWindow();
        else if (!window->Child().HoldsNoMap())
            window->Child().NewDocument();
        if (window->Child().FormOpen(QFileInfo(file).absoluteFilePath().toStdString())) addlastfile(file);
        Shell().LastFolder = QFileInfo(file).absolutePath().toStdString() + "/";
    }
    if (window && window->Child().Files().Count() > 1) window->Child().ZoomAllFiles();
}

// Tells the user and returns true when another document holds the target path. The map being saved
// is passed over, so it may be written to its own name, and so are untitled maps.
bool TMainForm::RefuseHeldMap(const QString& fileName, const tafile* self) {
    const theld held =
        HeldDocument(QFileInfo(fileName.trimmed()).absoluteFilePath().toStdString(),
                     [self](const TMapWindow*, const tafile* doc) { return doc == self || doc->Untitled; });
    if (!held.doc) return false;
    ShowMsgOk(W(QStringLiteral("Картата ") + fileName +
                QStringLiteral(" е отворена. Затворете я, преди да запишете друга карта на нейно място.")));
    return true;
}

// The names held by the windows are collected once, then each target is made absolute and compared
// with them. The first match shows the message and ends the search, so callers should ask before
// they write the first file.
bool TMainForm::RefuseHeldFiles(const std::vector<std::string>& fileNames) {
    std::vector<std::string> held;
    for (TMapWindow* w : MapWindows())
        for (std::string& name : w->Child().HeldFileNames())
            held.push_back(std::move(name));
    for (const std::string& name : fileNames) {
        const std::string path = QFileInfo(QString::fromStdString(name)).absoluteFilePath().toStdString();
        if (!AmongOpenMaps(held, path)) continue;
        ShowMsgOk(W1251("Файлът ") + MessageName(path) +
                  W1251(" е отворен в програмата и не може да бъде заменен. Нищо не е записано."));
        return true;
    }
    return false;
}

void TMainForm::OpenIntoActive() {
    const QStringList chosen = ChooseFiles(QStringLiteral("*.a (*.a *.A)"), true);
    if (chosen.isEmpty()) return;
    TMapWindow* window = ActiveMapWindow();
    if (!window) window = NewMapWindow();
    QString heldElsewhere; // the first chosen map another window holds
    bool opened = false;
    for (const QString& file : chosen) {
        const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
        // A map this window already has is skipped silently; one held by another window is
        // remembered instead of being loaded twice.
        if (window->Child().HasFile(path)) continue;
        if (window->HeldByAnotherWindow(path)) {
            if (heldElsewhere.isEmpty()) heldElsewhere = file;
            continue;
        }
        if (!window->Child().HoldsNoMap()) window->Child().NewDocument();
        if (window->Child().FormOpen(path)) {
            addlastfile(file);
            opened = true;
        }
    }
    if (window->Child().Files().Count() > 1) window->Child().ZoomAllFiles();
    // Only when nothing was loaded does the focus move to the window holding the first such map;
    // otherwise the user stays with the new files.
    if (!opened && !heldElsewhere.isEmpty()) ShowIfOpen(heldElsewhere);
}

QString TMainForm::ChooseSaveFile(const QString& filter, const QString& proposed) {
    if (OpenFilesHook) {
        const QStringList chosen = OpenFilesHook(filter, false);
        return chosen.isEmpty() ? QString() : chosen.first();
    }
    // The dialog's own question on replacing is switched off because the callers ask it through
    // MayOverwrite; without this the user would be asked twice.
    return QFileDialog::getSaveFileName(this, QString(), proposed, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

void TMainForm::FileSaveAs(int filterIndex) {
    TMapWindow* w = ActiveMapWindow();
    if (!w || !w->Child().CurFile()) return;
    tafile* doc = w->Child().CurFile();
    // 1 a map file; 2, 3, 4 ZEM 2.00, 2.10, 2.11.
    static const char* const kFilters[] = {"*.a (*.a *.A)", "*.a (*.a *.A)", "ZEM 2.00 (*.zem)", "ZEM 2.10 (*.zem)",
                                           "ZEM 2.11 (*.zem)"};
    // Indexes 0 and 1 both save a map; 2 to 4 export and are passed on to ExportZem as the format.
    const bool zem = filterIndex >= 2 && filterIndex <= 4;
    const QString proposed = zem ? WithSuffix(doc->FileName, ".zem") : QString::fromStdString(doc->FileName);
    QString name = ChooseSaveFile(QString::fromUtf8(kFilters[std::clamp(filterIndex, 0, 4)]), proposed);
    if (name.isEmpty()) return;
    // The suffix is put on again because the user may have typed another or none: "forest.a"
    // becomes "forest.zem".
    if (zem) name = WithSuffix(name.toStdString(), ".zem");
    // A map that could not be written there is refused before the question on replacing.
    if (!zem && (!MapFolderAccepts(name) || RefuseHeldMap(name, doc))) return;
    if (!MayOverwrite(name)) return;
    if (zem) {
        if (doc->Gs) doc->Gs->FollowIdentity();
        if (!doc->Gs || TrimSpaces(doc->Gs->name).empty()) {
            ShowMsgOk(W(QStringLiteral("Няма дефинирано държавно лесничейство")));
            return;
        }
        // The override cursor is a stack, so this call must be matched by the restore below. The
        // inner block destroys the progress window before that restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        {
            const std::unique_ptr<Tformprogressbar> progress = ShowOperationProgress(this, W1251("Четене"));
            const Result<tzemexport> written = ExportZem(*doc, name.toStdString(), filterIndex, progress.get());
            (void)written; // a failure, a stop included, was shown by the export
        }
        QApplication::restoreOverrideCursor();
        return;
    }
    // The save may run later, so the name is captured by value. The file joins the recent list
    // only if SaveAs succeeded.
    w->RunWhenIdle([this, w, name] {
        if (w->Child().SaveAs(name.toStdString()).ok()) addlastfile(name);
        UpdateMenuItems();
    });
}

// An empty result means that nothing may be written: the dialog was cancelled, or one of the
// checks refused. The checks stop at the first refusal, so the question on replacing comes last.
std::string TMainForm::AskMapFileName(const std::string& proposed) {
    const QString name = ChooseSaveFile(QStringLiteral("*.a (*.a *.A)"), QString::fromStdString(proposed));
    // The map asking is untitled, so it is not among the held ones.
    if (name.isEmpty() || !MapFolderAccepts(name) || RefuseHeldMap(name, nullptr) || !MayOverwrite(name)) return {};
    return name.toStdString();
}

void TMainForm::addlastfile(const QString& fileName) {
    // Only files that exist: an unsaved new map ("NONAME1.a") or a file that could not be
    // written has nothing to reopen.
    if (!QFileInfo(fileName).isFile()) return;
    recent_.Add(fileName.toStdString());
    RebuildRecentMenu();
}

void TMainForm::RebuildRecentMenu() {
    // The old entries leave the menu and actions_ before new ones take the same names "fm1", "fm2"
    // and so on.
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        actions_.remove(a->objectName());
        // deleteLater is needed because a recent item can cause this rebuild from its own handler,
        // through openany and addlastfile; deleting it at once would destroy the running handler.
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
        // Inserting before the closing separator keeps the entries in the order of
        // recent_.Items().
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
        // The item holds a QPointer, which turns null when the sub-window is deleted, so a late
        // click does nothing.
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

} // namespace qm
