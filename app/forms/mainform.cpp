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
#include "app/forms/optionsdlg.h"
#include "app/forms/palettes.h"
#include "app/forms/printwiring.h"
#include "app/mdichild.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "forest/forms/forestforms.h"
#include "geo/forms/transdialog.h"
#include "geo/transform/maptrans.h"
#include "map/cadastre/cadmaps.h"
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
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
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

// The import's questions with the program's dialogs.
class tdialogzemprompts : public tzemprompts {
public:
    explicit tdialogzemprompts(QWidget* parent) : parent_(parent) {}
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Потвърдете"), WinText(question), QMessageBox::NoButton,
                        parent_);
        std::vector<QAbstractButton*> buttons;
        for (const std::string& answer : answers)
            buttons.push_back(box.addButton(WinText(answer), QMessageBox::AcceptRole));
        if (preselected >= 0 && size_t(preselected) < buttons.size())
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons[size_t(preselected)]));
        box.exec();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (box.clickedButton() == buttons[i]) return int(i);
        return -1;
    }
    bool EditDocumentSettings(tafile& doc) override {
        if (!doc.Gs) return false;
        bool ok = false;
        const QString code =
            QInputDialog::getText(parent_, QStringLiteral("Параметри"), QStringLiteral("Код на лесничейство"),
                                  QLineEdit::Normal, WinText(doc.Gs->code), &ok);
        if (ok) doc.Gs->code = Utf8ToWin1251(code.trimmed().toStdString());
        return ok;
    }

private:
    QWidget* parent_;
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
    InstallEditing(*this);
    InstallSchemeOptions(*this);
    UpdateMenuItems();
}

TMainForm::~TMainForm() = default;

QString TMainForm::ToolbarsFile() const {
    return QString::fromStdString(Engine().ProgramFolder) + QStringLiteral("toolbars.ini");
}

// --- Building ---------------------------------------------------------------------------

QAction* TMainForm::AddItem(QMenu* menu, const QString& caption, std::function<void()> run, const QKeySequence& key) {
    QAction* action = menu->addAction(caption);
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    if (!actions_.contains(caption)) actions_.insert(caption, action);
    return action;
}

QAction* TMainForm::AddCommandItem(QMenu* menu, const QString& caption, uint8_t code) {
    return AddItem(menu, caption, [this, code] { Setcommand(code); });
}

QAction* TMainForm::AddStub(QMenu* menu, const QString& caption) {
    QString shown = caption;
    shown.remove(QLatin1Char('&'));
    return AddItem(menu, caption,
                   [this, shown] { ShowStatusText(shown + QStringLiteral(" — няма го в тази версия")); });
}

void TMainForm::OnWindow(const std::function<void(TMapWindow&)>& operation) {
    if (TMapWindow* window = ActiveMapWindow()) window->RunWhenIdle([window, operation] { operation(*window); });
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](QMenu* parent, const QString& caption) {
        QMenu* m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
        menus_.insert(caption, m);
        return m;
    };

    // "&Файл"
    fileMenu_ = menu(nullptr, QStringLiteral("&Файл"));
    QMenu* f = fileMenu_;
    AddItem(f, QStringLiteral("&Нов прозорец"),
            [this] { NewNamedWindow(QStringLiteral("NONAME%1.a").arg(MapWindows().size() + 1)); });
    QAction* open = AddItem(
        f, QStringLiteral("Отваряне на прозорец"), [this] { OpenExecute(); }, QKeySequence(Qt::Key_F3));
    actions_.insert(QStringLiteral("Open"), open);
    AddItem(
        f, QStringLiteral("&Затваряне прозорец"),
        [this] {
            if (QMdiSubWindow* sub = mdiArea_->activeSubWindow()) sub->close();
        },
        QKeySequence(Qt::CTRL | Qt::Key_F3));
    f->addSeparator();
    AddItem(f, QStringLiteral("Нов файл"), [this] { OnWindow([](TMapWindow& w) { w.Child().NewDocument(); }); });
    AddItem(f, QStringLiteral("Отваряне на файл"), [this] { OpenIntoActive(); });
    AddItem(
        f, QStringLiteral("Затваряне на файл"),
        [this] { OnWindow([](TMapWindow& w) { w.Child().CloseCurrentFile(); }); },
        QKeySequence(Qt::SHIFT | Qt::Key_F3));
    QAction* save = AddItem(
        f, QStringLiteral("Запис на файл"), [this] { OnWindow([](TMapWindow& w) { (void)w.Child().FormSAVE(); }); },
        QKeySequence(Qt::Key_F2));
    actions_.insert(QStringLiteral("FileSave"), save);
    AddItem(
        f, QStringLiteral("Запис на файл като"), [this] { FileSaveAs(1); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    AddItem(f, QStringLiteral("Добавяне на файл"), [this] { AddMapFiles(); });
    QMenu* imports = menu(f, QStringLiteral("Import"));
    AddItem(imports, QStringLiteral("ZEM 2.10 / 2.11 тест"), [this] { ImportZemFile(); });
    AddItem(imports, QStringLiteral("*.a"), [this] { CadastreImport(QStringLiteral("*.a")); });
    AddItem(imports, QStringLiteral("ZEM кадастър"), [this] { CadastreImport(QStringLiteral("ZEM кадастър")); });
    AddItem(imports, QStringLiteral("CAD кадастър"), [this] { CadastreImport(QStringLiteral("CAD кадастър")); });
    AddItem(imports, QStringLiteral("SHP"), [this] { ImportShp(); });
    AddTextImportItems(imports);
    // Not shown: a text dump of a Shapefile for inspection.
    AddItem(imports, QStringLiteral("Четене на shp"), [this] {
        const QStringList chosen = ChooseFiles(QStringLiteral("SHP files (*.shp)"), false);
        if (chosen.isEmpty()) return;
        const Status dumped = DumpShpToText(chosen.first().toStdString());
        if (!dumped.ok()) ShowMsgOk(dumped.message());
    })->setVisible(false);
    QMenu* exports = menu(f, QStringLiteral("Export"));
    AddItem(exports, QStringLiteral("ZEM 2.00"), [this] { FileSaveAs(2); });
    AddItem(exports, QStringLiteral("ZEM 2.10"), [this] { FileSaveAs(3); });
    AddItem(exports, QStringLiteral("ZEM 2.11"), [this] { FileSaveAs(4); });
    AddItem(exports, QStringLiteral("KML"), [this] { ExportKml(true); });
    AddItem(exports, QStringLiteral("MIF/MID && SHP"), [this] { ExportVector(); });
    AddItem(exports, QStringLiteral("Запиши екрана в JPG"), [this] { JpegOfScreen(); });
    f->addSeparator();
    actions_.insert(QStringLiteral("doPrinerSetup"),
                    AddItem(f, QStringLiteral("Настройки на печата"), [this] { PrintSetupActive(); }));
    actions_.insert(QStringLiteral("doPrintPreview"), AddItem(f, QStringLiteral("Принт разглеждане"), [this] {
                        if (TMapWindow* w = ActiveMapWindow())
                            ShowPrintPreview(
                                *w, this, [this] { PrintSetupActive(); }, [this] { PrintActive(); });
                    }));
    InstallPrintDialogs([form = QPointer<TMainForm>(this)] {
        if (form) form->JpegOfPrint();
    });
    actions_.insert(QStringLiteral("Print"), AddItem(f, QStringLiteral("Печат"), [this] { PrintActive(); }));
    AddItem(f, QStringLiteral("Принт във файл"), [this] { PlotActive(); });
    AddItem(f, QStringLiteral("Принт в JPG"), [this] { JpegOfPrint(); });
    QAction* para = AddItem(f, QStringLiteral("&Параметри"), [this] { ShowOptions(); });
    para->setShortcut(QKeySequence(Qt::Key_F8));
    recentStart_ = f->addSeparator();
    recentEnd_ = f->addSeparator();
    recentEnd_->setVisible(false);
    actions_.insert(QStringLiteral("programExit"), AddItem(f, QStringLiteral("Изход"), [this] { close(); }));

    // "&Редакция"
    QMenu* e = menu(nullptr, QStringLiteral("&Редакция"));
    actions_.insert(QStringLiteral("EditUndo1"), AddItem(
                                                     e, QStringLiteral("&Undo"),
                                                     [this] {
                                                         OnWindow([this](TMapWindow& w) {
                                                             tafile* doc = w.Child().CurFile();
                                                             if (doc && doc->Undo && doc->Undo->Undo()) {
                                                                 w.Refresh();
                                                                 UpdateMenuItems();
                                                             }
                                                         });
                                                     },
                                                     QKeySequence(Qt::CTRL | Qt::Key_Z)));
    actions_.insert(QStringLiteral("editredo1"), AddItem(e, QStringLiteral("&Redo"), [this] {
                        OnWindow([this](TMapWindow& w) {
                            tafile* doc = w.Child().CurFile();
                            if (doc && doc->Undo && doc->Undo->Redo()) {
                                w.Refresh();
                                UpdateMenuItems();
                            }
                        });
                    }));
    e->addSeparator();
    AddItem(e, QStringLiteral("Cu&t"), [] {});
    AddItem(e, QStringLiteral("&Copy"), [] {});
    AddItem(e, QStringLiteral("&Paste"), [] {});
    auto selection = [this](void (tafile::*op)()) {
        OnWindow([op](TMapWindow& w) {
            if (tafile* doc = w.Child().CurFile()) (doc->*op)();
            w.Child().Redraw();
        });
        UpdateMenuItems();
    };
    AddItem(e, QStringLiteral("Избери всички"), [selection] { selection(&tafile::SelectAll); });
    AddItem(e, QStringLiteral("Изчисти избраните"), [selection] { selection(&tafile::DeselectAll); });
    AddItem(e, QStringLiteral("Обърни избраните"), [selection] { selection(&tafile::InvertSelection); });
    AddStub(e, QStringLiteral("Изтрий избраните"));
    AddStub(e, QStringLiteral("Избор в правоъгълник"));
    AddItem(e, QStringLiteral("Избраните в KML преглед"), [this] { ViewSelectedInKml(); });
    AddItem(e, QStringLiteral("Избраните в KML"), [this] { ExportKml(false); });
    AddItem(e, QStringLiteral("търсене на подотдел и отдел"), [this] { OpenInventorySearch(0); });
    AddItem(e, QStringLiteral("Търсене по дървесен вид"), [this] {
        OnWindow([this](TMapWindow& w) {
            if (tafile* doc = w.Child().CurFile()) ShowSearchDV(this, *doc);
            w.Child().Redraw();
        });
    });
    AddItem(e, QStringLiteral("Търсене на имоти"), [this] { SearchParcels(*this); });
    connect(e, &QMenu::aboutToShow, this, &TMainForm::UpdateMenuItems);

    // "&Прозорец"
    QMenu* win = menu(nullptr, QStringLiteral("&Прозорец"));
    QMenu* zoom = menu(win, QStringLiteral("Лупа"));
    AddCommandItem(zoom, QStringLiteral("&Прозорец"), cmZoomWindow)->setShortcut(QKeySequence(Qt::Key_F5));
    AddCommandItem(zoom, QStringLiteral("&Движение"), cmPan);
    AddItem(zoom, QStringLiteral("&Цял"), [this] { OnWindow([](TMapWindow& w) { w.Child().ZoomAll(); }); });
    AddItem(zoom, QStringLiteral("&Увеличение +"),
            [this] { OnWindow([](TMapWindow& w) { w.Child().ZoomByFactor(0.5); }); });
    AddItem(zoom, QStringLiteral("&Намаление -"),
            [this] { OnWindow([](TMapWindow& w) { w.Child().ZoomByFactor(2); }); });
    AddItem(zoom, QStringLiteral("&Предишен"), [this] { OnWindow([](TMapWindow& w) { w.Child().PreviousView(); }); });
    AddItem(zoom, QStringLiteral("&Следваш"), [this] { OnWindow([](TMapWindow& w) { w.Child().NextView(); }); });
    AddItem(
        zoom, QStringLiteral("&Пречертаване"), [this] { OnWindow([](TMapWindow& w) { w.Child().Redraw(); }); },
        QKeySequence(Qt::Key_F6));
    AddItem(win, QStringLiteral("&Cascade"), [this] { mdiArea_->cascadeSubWindows(); });
    AddItem(win, QStringLiteral("&Tile"), [this] { mdiArea_->tileSubWindows(); });
    AddItem(win, QStringLiteral("&Arrange Icons"), [this] { mdiArea_->tileSubWindows(); });
    AddItem(win, QStringLiteral("&Minimize All"), [this] {
        const QList<QMdiSubWindow*> subs = mdiArea_->subWindowList();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            (*it)->showMinimized();
    });

    // "Обекти"
    constexpr int tmTransform = -100;
    constexpr int tmIntersect = -2;
    QMenu* objects = menu(nullptr, QStringLiteral("Обекти"));
    struct titem {
        const char* caption;
        int code; // > 0 a command, 0 a stub, -1 no action, tmTransform + page the transformations
    };
    // The items are held in vectors: a list nested in a list would not outlive this line.
    const std::vector<std::pair<const char*, std::vector<titem>>> objectMenus = {
        {"Подотдели",
         {{"Указване", 4},
          {"Извеждане", 0},
          {"Контур", 71},
          {"Нов", 0},
          {"Регенерация", 0},
          {"Авто", -1},
          {"Следващ", -1},
          {"Външен", 73},
          {"Обединяване", 0},
          {"пресичане на подотдели и имоти", tmIntersect}}},
        {"Отдели",
         {{"Указване", 3},
          {"Извеждане", 0},
          {"Движение", 69},
          {"Избор", -1},
          {"Нов отдел", -1},
          {"Изтриване", -1},
          {"Следващ номер на отдел", -1}}},
        {"Линии",
         {{"Нова линия", 6},
          {"Редакция", 8},
          {"Изтриване", 7},
          {"Разделяне", 9},
          {"Обединяване", 10},
          {"Удължаване", 11},
          {"Продължаване на линия", 19},
          {"Възлова", 12},
          {"Обръщане", 13},
          {"Гребен", 72},
          {"Нов тип линия", 16},
          {"Изтриване/Смяна на тип", 0},
          {"Изтриване в прозорец", 0},
          {"Изтриване извън прозорец", 0},
          {"Изтриване в контур", 0},
          {"Изтриване извън контур", 0},
          {"Изтриване на двойни линии", -1},
          {"Генерация на кръстове", 0}}},
        {"Текст",
         {{"Нов", 25},
          {"Редакция", 28},
          {"Въртене", 27},
          {"Изтриване", 29},
          {"Изтриване/Смяна на тип", 0},
          {"Нов тип на текст", 30},
          {"Движение", -1},
          {"Търсене", -1},
          {"Котировка червена", -1},
          {"Котировка черна", -1}}},
        {"Знаци", {{"Нов", 20}, {"Редакция", 22}, {"Движение", 21}, {"Въртене", 23}, {"Изтриване/Смяна на тип", 0}}},
        {"Точка", {{"Вмъкване на точка", 34}, {"Редакция", 37}, {"Движение", 36}, {"Изтриване", 35}}},
        {"Произволен", {{"Редакция", 31}, {"Движение", 5}, {"Въртене", 32}, {"Изтриване", 33}}},
        {"Растери",
         {{"Нов", 0},
          {"Редакция", 0},
          {"Нова реф. точка", -1},
          {"Изтриване реф. точка", -1},
          {"Редакция реф. точка", 67},
          {"движение на реф. точка", 68}}},
        {"Дроби", {{"Нова", 42}, {"Редакция", 43}, {"Движение", 44}, {"Изтриване", 45}}},
        {"трансформации",
         {{"Разширение", 0},
          {"Афинна", tmTransform + tpControl},
          {"Транслация", tmTransform + tpTranslate},
          {"Въртене", tmTransform + tpRotate},
          {"Мащабиране", tmTransform + tpScale},
          {"Координатни системи", tmTransform + tpProjections}}},
        {"Снимки", {{"Нова", 78}, {"Редакция", 79}, {"Движение", -1}, {"Извеждане", -1}, {"Изтриване", -1}}},
    };
    for (const auto& [caption, items] : objectMenus) {
        const QString sub = QString::fromUtf8(caption);
        QMenu* m = menu(objects, sub);
        QList<QAction*> gated;
        for (const titem& item : items) {
            const QString text = QString::fromUtf8(item.caption);
            QAction* action = nullptr;
            if (item.code > 0)
                action = AddCommandItem(m, text, uint8_t(item.code));
            else if (item.code == 0 && ObjectMenuOperation(sub.toStdString(), text.toStdString()))
                action = AddItem(
                    m, text, [this, op = ObjectMenuOperation(sub.toStdString(), text.toStdString())] { OnWindow(op); });
            else if (item.code == 0)
                action = AddStub(m, text);
            else if (item.code == tmIntersect)
                action = AddItem(m, text, [this] { OnWindow([this](TMapWindow& w) { IntersectPodsAndParcels(w); }); });
            else if (item.code <= tmTransform + tpProjections)
                action = AddItem(m, text, [this, page = item.code - tmTransform] {
                    OnWindow([this, page](TMapWindow& w) { ShowTransformDialog(w, page); });
                });
            else
                action = m->addAction(text);
            if (ObjectItemNeedsEditing(sub.toStdString(), text.toStdString())) gated << action;
        }
        if (sub == QStringLiteral("Линии")) {
            QMenu* drawing = menu(m, QStringLiteral("Чертане"));
            AddCommandItem(drawing, QStringLiteral("Двойна"), 14);
            AddCommandItem(drawing, QStringLiteral("Двойна през точка"), 15);
            AddCommandItem(drawing, QStringLiteral("Перпендикулярна"), 17);
            AddCommandItem(drawing, QStringLiteral("Успоредна"), 18);
            gated << drawing->menuAction();
        }
        connect(m, &QMenu::aboutToShow, this, [gated] {
            for (QAction* action : gated)
                action->setEnabled(Shell().EditingAllowed);
        });
    }

    // "Данни"
    QMenu* dataMenu = menu(nullptr, QStringLiteral("Данни"));
    AddItem(dataMenu, QStringLiteral("Подотдел"),
            [this] { OnWindow([](TMapWindow& w) { w.Child().OpenCurrentPodRecord(); }); });
    AddItem(dataMenu, QStringLiteral("Отдел"), [this] {
        OnWindow([](TMapWindow& w) {
            if (tafile* doc = w.Child().CurFile()) w.Child().ShowOtdelForm(doc->CurOtdel, true);
        });
    });
    for (const auto& [caption, list] : {std::pair{"Горс.стоп. участъци", 1}, std::pair{"Землища", 11}})
        AddItem(dataMenu, QString::fromUtf8(caption), [this, list] {
            OnWindow([this, list](TMapWindow& w) {
                if (tafile* doc = w.Child().CurFile()) OpenNomList(this, *doc, list);
            });
        });
    AddItem(dataMenu, QStringLiteral("Имоти"), [this] { ShowCadRecords(*this, true); });
    AddItem(dataMenu, QStringLiteral("Сгради"), [this] { ShowCadRecords(*this, false); });
    AddItem(dataMenu, QStringLiteral("Списък на грешките"), [this] {
        OnWindow([this](TMapWindow& w) {
            if (tafile* doc = w.Child().CurFile()) ShowErrorList(this, *doc);
        });
    });

    AddItem(bar->addMenu(QStringLiteral("Лесоустройствени проекти")), QStringLiteral("Проекти"),
            [this] { ShowProjectsRegister(*this); });
    QMenu* docs = menu(nullptr, QStringLiteral("Документи"));
    for (const char* caption :
         {"Списък на подотделите", "Списък по вид територия", "Списък по вид собственост", "Списък на ДГФ",
          "Баланс на ГФ", "ОГФ1", "Стопански лист", "Справка за несъответствие в собствеността"})
        AddItem(docs, QString::fromUtf8(caption), [this, caption] { RunMenuReport(QString::fromUtf8(caption)); });
    QMenu* ogf = menu(nullptr, QStringLiteral("ОГФ"));
    for (const char* caption : {"ОГФ 1", "ОГФ 2", "ОГФ 3", "ОГФ 6"})
        AddItem(ogf, QString::fromUtf8(caption), [this, caption] { RunMenuReport(QString::fromUtf8(caption)); });
    // The acceptance protocol of a delivered project.
    AddItem(menu(nullptr, QStringLiteral("Тест")), QStringLiteral("Протокол"),
            [this] { RunMenuReport(QStringLiteral("Протокол")); });

    // "Инструменти": filled once the tool bars exist.
    menu(nullptr, QStringLiteral("Инструменти"));

    QMenu* service = menu(nullptr, QStringLiteral("Служебни корекции"));
    AddItem(service, QStringLiteral("Групова редакция на параметри за подотдел"), [this] {
        OnWindow([](TMapWindow& w) {
            if (tafile* doc = w.Child().CurFile()) GroupEditPod(*doc);
        });
    });
    AddItem(service, QStringLiteral("Групова редакция на параметри за отдел"), [this] {
        OnWindow([](TMapWindow& w) {
            if (tafile* doc = w.Child().CurFile()) GroupEditOtdel(*doc);
        });
    });
    for (const char* caption : {"Архивиране", "Корекция на данните за дървесни видове"})
        AddStub(service, QString::fromUtf8(caption));
    QMenu* help = menu(nullptr, QStringLiteral("&Помощ"));
    AddStub(help, QStringLiteral("&Помощ"));
    AddItem(help, QStringLiteral("&About"), [this] { ShowAbout(); });
}

void TMainForm::OpenInventorySearch(int page) {
    OnWindow([this, page](TMapWindow& w) {
        if (tafile* doc = w.Child().CurFile()) ShowAllSearch(this, *doc, page);
        w.Child().Redraw();
    });
}

void TMainForm::BuildToolBars() {
    auto toolBar = [this](const QString& name, const QString& caption, bool visible) {
        QToolBar* bar = addToolBar(caption);
        bar->setObjectName(name);
        bar->setVisible(visible);
        toolBars_.insert(name, bar);
        return bar;
    };
    QToolBar* standard = toolBar(QStringLiteral("Standarttool"), QStringLiteral("Стандартни"), true);
    standard->addAction(actions_.value(QStringLiteral("Open")));
    standard->addAction(actions_.value(QStringLiteral("FileSave")));
    QAction* stop = standard->addAction(QStringLiteral("Стоп"));
    stop->setObjectName(QStringLiteral("tbstandartStop"));
    stop->setToolTip(QStringLiteral("Прекрати чертане"));
    actions_.insert(QStringLiteral("tbstandartStop"), stop);
    stop->setEnabled(false);
    connect(stop, &QAction::triggered, this, [this] {
        if (TMapWindow* w = ActiveMapWindow()) {
            w->Child().StopPaints();
            w->Child().WorldCanvas().SetInter(true);
        }
    });

    for (int page : {0, 1}) {
        QAction* search = standard->addAction(QStringLiteral("Търсене"));
        search->setToolTip(page == 0 ? QStringLiteral("Търсене на подотдел") : QStringLiteral("Търсене на отдел"));
        connect(search, &QAction::triggered, this, [this, page] { OpenInventorySearch(page); });
    }

    QToolBar* zoom = toolBar(QStringLiteral("zoomtool"), QStringLiteral("Лупа"), true);
    auto zoomItem = [&](const QString& name, const QString& caption, std::function<void(TMDIChild&)> run) {
        QAction* a = zoom->addAction(caption);
        a->setObjectName(name);
        actions_.insert(name, a);
        connect(a, &QAction::triggered, this, [this, run] { OnWindow([run](TMapWindow& w) { run(w.Child()); }); });
    };
    zoomItem(QStringLiteral("doZoomIn"), QStringLiteral("Навътре"), [](TMDIChild& c) { c.ZoomByFactor(0.5); });
    zoomItem(QStringLiteral("doZoomOut"), QStringLiteral("Навън"), [](TMDIChild& c) { c.ZoomByFactor(2); });
    QAction* window = zoom->addAction(QStringLiteral("Прозорец"));
    actions_.insert(QStringLiteral("doWindow"), window);
    actions_.insert(QStringLiteral("zoomWindow"), window);
    connect(window, &QAction::triggered, this, [this] { Setcommand(cmZoomWindow); });
    QAction* pan = zoom->addAction(QStringLiteral("Движение"));
    actions_.insert(QStringLiteral("doPan"), pan);
    actions_.insert(QStringLiteral("zoomPan"), pan);
    connect(pan, &QAction::triggered, this, [this] { Setcommand(cmPan); });
    zoomItem(QStringLiteral("zoomAll"), QStringLiteral("Покажи цял"), [](TMDIChild& c) { c.ZoomAll(); });
    zoomItem(QStringLiteral("zoomPrevious"), QStringLiteral("Лупа назад"), [](TMDIChild& c) { c.PreviousView(); });
    zoomItem(QStringLiteral("zoomNext"), QStringLiteral("Лупа напред"), [](TMDIChild& c) { c.NextView(); });
    zoomItem(QStringLiteral("zoomRedraw"), QStringLiteral("Пречертай"), [](TMDIChild& c) { c.Redraw(); });
    zoomItem(QStringLiteral("zoomAllFiles"), QStringLiteral("покажи всички файлове"),
             [](TMDIChild& c) { c.ZoomAllFiles(); });

    const std::initializer_list<std::tuple<const char*, const char*, bool>> bars = {
        {"generaltool", "Общи", true},        {"texttool", "Текст", true},
        {"linetool", "Линия", true},          {"filestool", "Файлове", false},
        {"conturtool", "Контур", false},      {"rastertool", "Растери", false},
        {"measurementtool", "Мерене", false}, {"PntTool", "Точка", false},
        {"drobtool", "Текст", false},         {"znakautotool", "Автоматични условни знаци", true},
        {"otdelitool", "Отдел", false},
    };
    for (const auto& [name, caption, visible] : bars)
        toolBar(QString::fromUtf8(name), QString::fromUtf8(caption), visible);
    // The point-capture methods on the general tool bar.
    QToolBar* general = toolBars_.value(QStringLiteral("generaltool"));
    pointMethods_ = new QActionGroup(this);
    const std::initializer_list<std::pair<const char*, const char*>> methods = {
        {"TBDopMetCurs", "Cursor"}, {"tbDopMetPoint", "точка"}, {"tbDopMetLine", "Линия"}, {"tbDopMetKBD", "КЛ"}};
    int tag = 0;
    for (const auto& [name, caption] : methods) {
        QAction* a = general->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        a->setCheckable(true);
        a->setData(tag++);
        pointMethods_->addAction(a);
        actions_.insert(a->objectName(), a);
        connect(a, &QAction::triggered, this, [this, a] {
            Shell().PointMethod = uint8_t(a->data().toInt());
            updatepointmethod(Shell().PointMethod);
        });
    }
    general->addSeparator();
    for (const ttoolcommand& item : ToolCommands()) {
        QToolBar* bar = toolBars_.value(QString::fromUtf8(item.ToolBar.data(), qsizetype(item.ToolBar.size())));
        if (!bar) {
            // The sign tool bar is a tool window on the right.
            bar = toolBar(QString::fromUtf8(item.ToolBar.data(), qsizetype(item.ToolBar.size())),
                          QStringLiteral("Условни знаци"), false);
            removeToolBar(bar);
            addToolBar(Qt::RightToolBarArea, bar);
            bar->setVisible(false);
        }
        QAction* a = bar->addAction(QString::fromUtf8(item.Caption.data(), qsizetype(item.Caption.size())));
        const QString name = QString::fromUtf8(item.Item.data(), qsizetype(item.Item.size()));
        a->setObjectName(name);
        a->setCheckable(item.Code != 0);
        actions_.insert(name, a);
        if (item.Code) commandItems_.insert(item.Code, a);
        const uint8_t code = item.Code;
        connect(a, &QAction::triggered, this, [this, a, code] {
            TMapWindow* w = ActiveMapWindow();
            if (!w) {
                a->setChecked(false);
                return;
            }
            Setcommand(code);
        });
    }
    QAction* closeLine = toolBars_.value(QStringLiteral("linetool"))->addAction(QStringLiteral("Затваряне на линия"));
    actions_.insert(QStringLiteral("tblineclose"), closeLine);
    for (const char* name : {"tbconturgen", "tbconturox", "tbconturbegin"}) {
        QAction* a = toolBars_.value(QStringLiteral("conturtool"))->addAction(QString::fromUtf8(name));
        actions_.insert(QString::fromUtf8(name), a);
    }
    QAction* save = actions_.value(QStringLiteral("FileSave"));
    (void)save;

    const std::initializer_list<std::pair<const char*, const char*>> windows = {
        {"zemlstool", "Землища за проекта"},
        {"maptool", "Тематични карти"},
        {"infotool", "Данни за текущия контур"},
    };
    for (const auto& [name, caption] : windows) {
        auto* dock = new QDockWidget(QString::fromUtf8(caption), this);
        dock->setObjectName(QString::fromUtf8(name));
        dock->setWidget(new QLabel(QString::fromUtf8(caption), dock));
        addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->hide();
        docks_.insert(QString::fromUtf8(name), dock);
    }

    // "Инструменти": one item per tool bar or tool window, ticked as it is shown.
    QMenu* tools = menus_.value(QStringLiteral("Инструменти"));
    const std::initializer_list<std::pair<const char*, const char*>> items = {
        {"Стандартни", "Standarttool"}, {"Общи", "generaltool"},
        {"Линия", "linetool"},          {"Контур", "conturtool"},
        {"Отдел", "otdelitool"},        {"Текст", "texttool"},
        {"Условни знаци", "znaktool"},  {"Лупа", "zoomtool"},
        {"Мерене", "measurementtool"},  {"Растери", "rastertool"},
        {"Избор на файл", "filestool"}, {"Точка", "PntTool"},
        {"Дроб", "drobtool"},           {"Землища за текущия проект", "zemlstool"},
        {"Тематични карти", "maptool"}, {"Информация", "infotool"},
    };
    for (const auto& [caption, name] : items) {
        QAction* a = tools->addAction(QString::fromUtf8(caption));
        a->setCheckable(true);
        const QString target = QString::fromUtf8(name);
        connect(a, &QAction::triggered, this, [this, target](bool on) {
            if (QToolBar* bar = toolBars_.value(target)) bar->setVisible(on);
            if (QDockWidget* dock = docks_.value(target)) dock->setVisible(on);
        });
        connect(tools, &QMenu::aboutToShow, a, [this, a, target] {
            const QWidget* w = toolBars_.value(target) ? static_cast<QWidget*>(toolBars_.value(target))
                                                       : static_cast<QWidget*>(docks_.value(target));
            a->setChecked(w && w->isVisible());
        });
    }
    updatepointmethod(Shell().PointMethod);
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
    const QList<QAction*> methods = pointMethods_ ? pointMethods_->actions() : QList<QAction*>{};
    for (QAction* a : methods)
        a->setChecked(a->data().toInt() == int(method));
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
            sub->setWindowTitle(QString::fromStdString(
                active->Child().Caption().empty() && doc ? doc->FileName : active->Child().Caption()));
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
    addlastfile(name);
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
        const Result<tzemexport> written = ExportZem(*doc, name.toStdString(), filterIndex);
        QApplication::restoreOverrideCursor();
        (void)written; // a failure was shown by the export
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
    tdialogzemprompts dialogs(this);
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
        if (!doc || !RunShpReadDialog(this, file, *doc)) return;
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
    hooks.ConvertDocument = [](tafile& d, const tcoordtrans& record, int source, int target) {
        return ConvertCoordSys(d, record, source, target);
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

void TMainForm::CadastreImport(const QString& caption) {
    TMapWindow* w = ActiveMapWindow();
    if (!w || !w->Child().CurFile()) {
        ShowMsgOk(W(QStringLiteral("Прочетете данни за лесоустройствен проект")));
        return;
    }
    const QStringList chosen = ChooseFiles(QStringLiteral("*.* (*)"), true);
    std::vector<std::string> open;
    for (TMapWindow* window : MapWindows())
        for (int32_t i = 0; i < window->Child().Files().Count(); ++i)
            open.push_back(window->Child().Files().Doc(i)->FileName);
    for (const QString& file : chosen) {
        const Result<std::string> target =
            CadastreImportTarget(w->Child().CurFile()->FileName, file.toStdString(), open);
        if (!target.ok()) continue;
        (void)ImportCadastre(*w, caption, file.toStdString(), target.value());
    }
    UpdateMenuItems();
}

void TMainForm::addlastfile(const QString& fileName) {
    recent_.Add(fileName.toStdString());
    RebuildRecentMenu();
}

void TMainForm::RebuildRecentMenu() {
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        a->deleteLater();
    }
    recentActions_.clear();
    int n = 1;
    for (const std::string& item : recent_.Items()) {
        auto* a = new QAction(QString::fromStdString(trecentfiles::Caption(n, item)), fileMenu_);
        a->setObjectName(QStringLiteral("fm%1").arg(n));
        const QString name = QString::fromStdString(item);
        connect(a, &QAction::triggered, this, [this, name] {
            if (!QFileInfo::exists(name)) {
                NotFound(name);
                return;
            }
            if (ShowIfOpen(name)) return;
            NewMapWindow();
            openany(name);
        });
        fileMenu_->insertAction(recentEnd_, a);
        recentActions_ << a;
        ++n;
    }
    recentEnd_->setVisible(!recentActions_.isEmpty());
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
