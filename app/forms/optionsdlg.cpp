// The settings dialog: its pages, filling them from the settings and the nomenclature.
#include "app/forms/optionsdlg.h"

#include "app/forms/optionsdlghelpers.h"
#include "app/forms/typegridmodel.h"

#include "app/fieldtext.h"
#include "app/forms/graphparams.h"
#include "app/settings.h"
#include "app/typeparams.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "core/qt/uitext.h"
#include "core/realcanvas.h"
#include "db/forest/gs.h"
#include "forest/forms/forestdialogs.h"
#include "geo/coordsys.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadmaps.h"
#include "map/cadastre/zeml.h"
#include "map/forest/afile.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "mapio/kml/kmlwriter.h"
#include "reports/sketchsettings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace qm {

using namespace optionsdlghelpers;

// Builds a tabbed settings dialog and fills it from the settings, the nomenclature and the current
// document. Text fields and check boxes are registered under their captions, and the filling code
// finds them by the same captions. Some controls, such as the colours, the label list and the
// thematic maps, write into the shared objects from their signal handlers, while others wait until
// their page is left or OK is pressed. Changing the tab first stores the page being left and can
// send the user back to it. The pages that depend on a document are made only when there is one,
// so their control pointers may stay null and page numbers shift.
TOptionPagesDlg::TOptionPagesDlg(tafile* doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);
    // The caption is both the label on the form and the key under which Edit() later finds the
    // field, so changing it here means changing it in the filling code too. The field starts as a
    // child of the dialog and is reparented by Qt when its form's widget takes over the layout.
    auto edit = [&](QFormLayout* form, const QString& caption) {
        auto* e = new QLineEdit(this);
        form->addRow(caption, e);
        edits_.emplace_back(caption, e);
        return e;
    };
    // Registers the box under its caption as edit does. The stored key is a copy, so the text on
    // the box may later differ from the key.
    auto check = [&](QLayout* box, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        box->addWidget(c);
        checks_.emplace_back(caption, c);
        return c;
    };

    // "Общи"
    auto* general = new QWidget;
    auto* g = new QFormLayout(general);
    QLineEdit* scale = edit(g, QStringLiteral("&Мащаб:"));
    connect(scale, &QLineEdit::editingFinished, this, &TOptionPagesDlg::ApplyScaleField);
    edit(g, QStringLiteral("Брой Undo"));
    auto* generalChecks = new QVBoxLayout;
    g->addRow(generalChecks);
    check(generalChecks, QStringLiteral("Прозорец и движение на второ чукване"));
    check(generalChecks, QStringLiteral("Зареждане на последния файл"));
    edit(g, QStringLiteral("Отворени подотдели"));
    edit(g, QStringLiteral("Отдалечени контури"));
    edit(g, QStringLiteral("Максимална площ на подотдел"));
    // One colour button: value points straight at the live setting, and main is handed on to
    // PickColor as its mainColors argument.
    struct tcolour {
        const char* caption;
        uint32_t* value;
        bool main;
    };
    for (const tcolour& c :
         {tcolour{"Избран елемент", &Nom().RedColor, false}, tcolour{"Указан елемент", &Nom().IndicatedColor, false},
          tcolour{"Фон на екрана", &Shell().BackgroundColor, true},
          tcolour{"Граници на подотдели", &Engine().PodBorderColor, true},
          tcolour{"Граници на имоти", &Engine().ImotBorderColor, true}}) {
        auto* button = new QPushButton(this);
        // The button shows a colour and no text, so the caption serves as its object name, by
        // which it can be told from the other colour buttons.
        button->setObjectName(QString::fromUtf8(c.caption));
        button->setStyleSheet(QStringLiteral("background: %1").arg(tpainterdevice::ToQColor(*c.value).name()));
        // c is captured by copy because the list it comes from ends with the loop; the copied
        // pointer still leads to the setting itself. The background is read again from that
        // setting after PickColor, so the button shows whatever value stands there then.
        connect(button, &QPushButton::clicked, this, [this, c, button] {
            PickColor(*c.value, c.main);
            button->setStyleSheet(QStringLiteral("background: %1").arg(tpainterdevice::ToQColor(*c.value).name()));
        });
        g->addRow(QString::fromUtf8(c.caption), button);
    }
    auto* confirm = new QVBoxLayout;
    g->addRow(confirm);
    check(confirm, QStringLiteral("Потвърждение на изтриването"));
    edit(g, QStringLiteral("Директория с данни"));
    edit(g, QStringLiteral("Фирма/Организация"));
    auto* nomButtons = new QHBoxLayout;
    for (const auto& [caption, slot] :
         {std::pair{"Load NOM", &TOptionPagesDlg::LoadNom}, std::pair{"Save NOM", &TOptionPagesDlg::SaveNom},
          std::pair{"Default NOM", &TOptionPagesDlg::DefaultNom}}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        connect(b, &QPushButton::clicked, this, slot);
        nomButtons->addWidget(b);
    }
    g->addRow(nomButtons);
    pages_->addTab(general, QStringLiteral("Общи"));

    // "Видимости"
    auto* vis = new QWidget;
    auto* v = new QGridLayout(vis);
    auto* labelsBox = new QGroupBox(QStringLiteral("Надписи"));
    auto* lb = new QVBoxLayout(labelsBox);
    for (const char* c :
         {"Номер на отдел", "Номер на подотдел", "Площ на отдел", "Площ на подотдел", "Площ по лесоустройство"})
        check(lb, QString::fromUtf8(c));
    labels_ = new QListWidget(this);
    // The row number is the index in LabelsRec, so the list must stay in that order. A tick is
    // stored at once. Fill blocks this signal while it rebuilds the list, otherwise making the
    // items would write back into the records.
    connect(labels_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = labels_->row(item);
        if (row >= 0 && row < int(Nom().LabelsRec.size()))
            Nom().LabelsRec[size_t(row)].On = item->checkState() == Qt::Checked;
    });
    lb->addWidget(labels_);
    v->addWidget(labelsBox, 0, 0, 2, 1);
    auto* elements = new QGroupBox(QStringLiteral("Елементи"));
    auto* eb = new QGridLayout(elements);
    auto* col1 = new QVBoxLayout;
    auto* col2 = new QVBoxLayout;
    eb->addLayout(col1, 0, 0);
    eb->addLayout(col2, 0, 1);
    for (const char* c : {"Линии", "Текст", "Усл. знаци", "Подробни точки", "Дроби", "Етикет", "Кадастър",
                          "Лесоустройство", "Растери", "Масиви", "Имоти", "Сгради", "Слой Лесо"})
        check(col1, QString::fromUtf8(c));
    // The second column's boxes share captions with the first: they are told apart by a
    // trailing blank in the lookup names.
    for (const char* c : {"Линии ", "Текст ", "условни знаци"}) {
        // The lookup key keeps its trailing blank even after the visible text is trimmed:
        // Check("Линии ") gives this box, Check("Линии") the one in the first column. Without the
        // blank the search would stop at the first column's box and this one would not be
        // reachable by caption.
        QCheckBox* box = check(col2, QString::fromUtf8(c));
        box->setText(box->text().trimmed());
    }
    v->addWidget(elements, 0, 1);
    auto* other = new QGroupBox(QStringLiteral("Други"));
    auto* ob = new QVBoxLayout(other);
    for (const char* c :
         {"Тънки линии на екрана", "Планквадратна мрежа", "Пълни координати", "Генерализация",
          "чертане на прозореца на файла", "линиите на ел.проводи", "Шрифтове от Windows", "Подсказка в графиката"})
        check(ob, QString::fromUtf8(c));
    auto* gridButton = new QPushButton(QStringLiteral("#"), this);
    gridButton->setObjectName(QStringLiteral("gridButton"));
    gridButton->setToolTip(QStringLiteral(" Гнерация на мрежата"));
    connect(gridButton, &QPushButton::clicked, this, &TOptionPagesDlg::GenerateGrid);
    ob->addWidget(gridButton);
    v->addWidget(other, 0, 2);
    auto* levels = new QGroupBox(QStringLiteral("Нива"));
    auto* nb = new QVBoxLayout(levels);
    for (const char* c : {"Линии неграници", "Граници на подотдели", "Граници на отдели", "Граници на горски фонд"})
        check(nb, QString::fromUtf8(c));
    v->addWidget(levels, 1, 1);
    pages_->addTab(vis, QStringLiteral("Видимости"));

    // The type grids.
    const std::array<const char*, 4> gridCaptions = {"Линии", "Текст", "Усл.знаци", "Дроби"};
    // The position in GridKinds ties together the tab caption, the view and the model, so
    // gridCaptions must follow the same order. The handlers capture kind and not i, because the
    // methods they call take the kind.
    for (size_t i = 0; i < GridKinds.size(); ++i) {
        const int32_t kind = GridKinds[i];
        auto* view = new QTableView;
        auto* model = new ttypegridmodel(kind, view);
        view->setModel(model);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // A grid row is the type number. A click in the select column goes to ClickSelect with the
        // keys held down; in the grid of lines a click in the last column flips that type's
        // visibility at once, and Refresh makes the model show it. Clicks in other columns do
        // nothing here.
        connect(view, &QTableView::clicked, this, [this, kind, model](const QModelIndex& index) {
            if (index.column() == model->SelectColumn())
                ClickSelect(kind, index.row(), QApplication::keyboardModifiers());
            else if (kind == pkLines && index.column() == model->columnCount({}) - 1) {
                Nom().VisibleLineTypes.flip(size_t(index.row()));
                model->Refresh();
            }
        });
        connect(view, &QTableView::doubleClicked, this,
                [this, kind](const QModelIndex& index) { EditType(kind, index.row()); });
        // The index is taken before the menu opens, so the action concerns the row under the
        // pointer and not the selected one. On the empty area below the rows the index is invalid:
        // "Редакция" then does nothing, while the two selection commands still work.
        connect(view, &QTableView::customContextMenuRequested, this, [this, kind, view](const QPoint& at) {
            QMenu menu;
            const QModelIndex index = view->indexAt(at);
            menu.addAction(QStringLiteral("Редакция"), [this, kind, index] {
                if (index.isValid()) EditType(kind, index.row());
            });
            menu.addAction(QStringLiteral("Избери всички"), [this, kind] { SelectAll(kind, true); });
            menu.addAction(QStringLiteral("Махни всички"), [this, kind] { SelectAll(kind, false); });
            menu.exec(view->viewport()->mapToGlobal(at));
        });
        grids_[i] = view;
        models_[i] = model;
        pages_->addTab(view, QString::fromUtf8(gridCaptions[i]));
    }

    // "Тем.карти лесо"
    auto* thematic = new QWidget;
    auto* tl = new QHBoxLayout(thematic);
    maps_ = new QListWidget(this);
    maps_->setContextMenuPolicy(Qt::CustomContextMenu);
    maps_->setMinimumWidth(220);
    tl->addWidget(maps_, 1);
    classes_ = new QTableWidget(this);
    classes_->setColumnCount(11);
    classes_->setHorizontalHeaderLabels(ClassColumns());
    classes_->verticalHeader()->hide();
    classes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    classes_->setContextMenuPolicy(Qt::CustomContextMenu);
    tl->addWidget(classes_, 3);
    auto* side = new QVBoxLayout;
    tl->addLayout(side);
    fillStyle_ = new QComboBox(this);
    // The position in this list is what gets stored as the class's FillFlag, so inserting or
    // reordering names would change the meaning of stored values. For example, choosing "bsCross"
    // stores 6.
    for (const char* name :
         {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"})
        fillStyle_->addItem(QString::fromUtf8(name));
    hatchKind_ = new QComboBox(this);
    // Here too the position is the stored value: it goes into FillKind, so the order of
    // FillKindNames() matters.
    for (const std::string& name : FillKindNames())
        hatchKind_->addItem(FromAnsi(name));
    penMode_ = new QComboBox(this);
    for (const char* name :
         {"Черно", "Бяло", "Без изменение", "Инвертиране на основата", "Цвят на писеца", "Инвертиран писец",
          "Инвертиране на смесена основа и писец", "Маскирано инвертиране на писец",
          "Смеване на основата и инветиран писец", "Инвертирана маска и писец", "Смесване", "Инвертирано смесване",
          "маска", "Инвертирана маска", "XOR", "NotXor"})
        penMode_->addItem(QString::fromUtf8(name));
    side->addWidget(new QLabel(QStringLiteral("Стил на запълването")));
    side->addWidget(fillStyle_);
    side->addWidget(new QLabel(QStringLiteral("Тип на щриховката")));
    side->addWidget(hatchKind_);
    side->addWidget(new QLabel(QStringLiteral("Режим на писеца")));
    side->addWidget(penMode_);
    side->addStretch();
    // Selecting another map rebuilds the class grid, which shows the classes of the selected map.
    connect(maps_, &QListWidget::currentRowChanged, this, [this] { FillClassGrid(); });
    // The list row is the map's index in LesoMaps(), and the tick switches the map on or off
    // immediately. The range check covers rows that have no map behind them.
    connect(maps_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = maps_->row(item);
        if (row >= 0 && row < LesoMaps().Count()) LesoMaps().Map(row)->Active = item->checkState() == Qt::Checked;
    });
    connect(maps_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Нова"), this, &TOptionPagesDlg::NewMap);
        menu.addAction(QStringLiteral("Редакция"), this, &TOptionPagesDlg::EditMap);
        menu.addAction(QStringLiteral("Изтриване"), this, &TOptionPagesDlg::DeleteMap);
        menu.exec(maps_->viewport()->mapToGlobal(at));
    });
    connect(classes_, &QTableWidget::cellChanged, this, &TOptionPagesDlg::ClassCellChanged);
    connect(classes_, &QTableWidget::currentCellChanged, this, [this](int row) { ClassRowChosen(row); });
    // The grid leaves out class 0, so grid row r stands for class r + 1: a double click on the
    // first row, row 0, edits class 1.
    connect(classes_, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditClass(row + 1); });
    connect(classes_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Редакция"), this, [this] { EditClass(classes_->currentRow() + 1); });
        menu.addAction(QStringLiteral("Нова"), this, &TOptionPagesDlg::NewClass);
        menu.addAction(QStringLiteral("Изтриване последна"), this, &TOptionPagesDlg::DeleteLastClass);
        menu.addAction(QStringLiteral("Зареждане от номенклатура"), this, &TOptionPagesDlg::ReloadClasses);
        menu.exec(classes_->viewport()->mapToGlobal(at));
    });
    // Makes the handler for both lists beside the grid; style chooses whether the index goes into
    // FillFlag or FillKind. It listens to activated, which Qt sends for a choice by the user and
    // not for setCurrentIndex, so code can show a class's values in the lists without storing
    // anything.
    auto storeList = [this](QComboBox* list, bool style) {
        connect(list, &QComboBox::activated, this, [this, style](int index) {
            tordinalmap* map = SelectedMap();
            const int row = classes_->currentRow();
            // Because of the skipped class 0 the row is compared one higher. With ClassCount() 5
            // the classes are 0 to 4: row 3 gives class 4 and passes, row 4 would give class 5 and
            // is refused. No selected map or no current row also ends here.
            if (!map || row < 0 || row + 1 >= map->ClassCount()) return;
            tordinalclass& klass = *map->Classes[size_t(row + 1)];
            if (style)
                klass.FillFlag = uint8_t(index);
            else
                klass.FillKind = index;
            // The grid is filled again so that its cells show the value just stored in the class.
            FillClassGrid();
        });
    };
    storeList(fillStyle_, true);
    storeList(hatchKind_, false);
    pages_->addTab(thematic, QStringLiteral("Тем.карти лесо"));

    // "Схема": the margins and the scale of the sketch, stored on leaving the page; the scale
    // is the sketch's own and leaves the map windows at theirs.
    auto* schemePage = new QWidget;
    auto* sf = new QFormLayout(schemePage);
    sf->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (const char* caption : SchemeMarginCaptions)
        edit(sf, QString::fromUtf8(caption));
    // Kept in its own member and out of edits_, since "&Мащаб:" is already the key of the map
    // scale on "Общи"; Edit() returns the first match and would never reach this field.
    schemeScale_ = new QLineEdit(this);
    sf->addRow(QStringLiteral("&Мащаб:"), schemeScale_);
    pages_->addTab(schemePage, QStringLiteral("Схема"));

    // "Файл": the current document's properties.
    if (doc_) {
        // Without a document this page is not made and coordSystem_ stays null, which is why
        // FillFilePage returns at once in that case.
        auto* filePage = new QWidget;
        auto* fl = new QFormLayout(filePage);
        fl->addRow(new QLabel(QStringLiteral("Файл: ") + QString::fromStdString(doc_->FileName)));
        coordSystem_ = new QComboBox(this);
        for (const Tprojection& system : CoordSystems())
            coordSystem_->addItem(FromAnsi(system.longName));
        auto* systemRow = new QHBoxLayout;
        systemRow->addWidget(coordSystem_, 1);
        auto* kml = new QPushButton(QStringLiteral("KML"), this);
        kml->setObjectName(QStringLiteral("showKml"));
        kml->setToolTip(QStringLiteral("Картата в KML"));
        connect(kml, &QPushButton::clicked, this, &TOptionPagesDlg::ShowKml);
        systemRow->addWidget(kml);
        fl->addRow(QStringLiteral("Координатна система"), systemRow);
        // The rows on screen are not in the order of the stored titles: the number is the index in
        // doc_->Titles. "Обект:" stands fourth here but is Titles[1], and "Програма" stands second
        // but is Titles[2].
        const std::array<std::pair<const char*, size_t>, 4> titles = {
            {{"Фирма", 0}, {"Програма", 2}, {"Оператор", 3}, {"Обект:", 1}}};
        for (const auto& [caption, line] : titles) {
            QLineEdit* e = edit(fl, QString::fromUtf8(caption));
            e->setReadOnly(true);
            // The titles are held in the OEM code page, so they are converted to the ANSI one
            // first and only then to a QString.
            e->setText(FromAnsi(OemToAnsiStr(doc_->Titles[line])));
        }
        edit(fl, QStringLiteral("Реф. точка Изток"));
        edit(fl, QStringLiteral("Реф. точка Север"));
        // Made by hand because it shares its row with the "..." button, so it has to be registered
        // in edits_ here; FillFilePage and ApplyGsCode look it up under this caption and use the
        // result without a null check.
        auto* gsCode = new QLineEdit(this);
        edits_.emplace_back(QStringLiteral("код на ДГС"), gsCode);
        auto* codeRow = new QHBoxLayout;
        codeRow->addWidget(gsCode, 1);
        auto* pick = new QPushButton(QStringLiteral("..."), this);
        pick->setObjectName(QStringLiteral("pickGsCode"));
        connect(pick, &QPushButton::clicked, this, &TOptionPagesDlg::PickGsCode);
        codeRow->addWidget(pick);
        fl->addRow(QStringLiteral("код на ДГС"), codeRow);
        edit(fl, QStringLiteral("Име на ДГС"))->setReadOnly(true);
        edit(fl, QStringLiteral("РДГ име"))->setReadOnly(true);
        connect(gsCode, &QLineEdit::editingFinished, this, &TOptionPagesDlg::ApplyGsCode);
        pages_->addTab(filePage, QStringLiteral("Файл"));
    }

    // "Картни листове"
    auto* sheetsPage = new QWidget;
    auto* sl = new QVBoxLayout(sheetsPage);
    // The zone list exists only with a document, whose SheetKind it shows; code that uses zone_
    // has to allow for null.
    if (doc_) {
        sl->addWidget(new QLabel(QStringLiteral("Зона")));
        zone_ = new QComboBox(this);
        for (const char* c : {"К-0", "К-3", "К-5", "К-7", "К-9"})
            zone_->addItem(QString::fromUtf8(c));
        sl->addWidget(zone_);
    }
    sl->addWidget(new QLabel(QStringLiteral("Картни листове")));
    sheets_ = new QListWidget(this);
    // The ten entries must stay in the order of the flags from RamkiChecks, since Fill sets the
    // ticks by row number. An entry added here without a flag there would index past the end of
    // that array.
    for (const char* c : {"1: 5 000", "1: 10 000", "1: 25 000", "1: 50 000", "1: 100 000", "1: 1 000 000", "К-3", "К-5",
                          "К-7", "К-9"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(c), sheets_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    sl->addWidget(sheets_);
    check(sl, QStringLiteral("Мрежата на ИСЕК"));
    pages_->addTab(sheetsPage, QStringLiteral("Картни листове"));

    // "файл кадастър": the coordinate systems of the attached cadastral maps.
    if (auto* attached = doc_ ? dynamic_cast<tafilecs*>(doc_->CadFiles.get()) : nullptr;
        attached && attached->Count() > 0) {
        // The page's handlers keep the raw pointer attached, which belongs to the document, so the
        // document's CadFiles must not be replaced or destroyed while the dialog can still send
        // these signals.
        auto* cadPage = new QWidget;
        auto* cl = new QHBoxLayout(cadPage);
        cadMaps_ = new QListWidget(this);
        cadSystems_ = new QListWidget(this);
        for (int32_t i = 0; i < attached->Count(); ++i) {
            const tafilec& map = *attached->Item(i);
            if (map.CurZeml) map.CurZeml->FollowNames();
            // A map is listed by the name in its CurZeml when that exists and is not empty,
            // otherwise by its file name without the folder.
            cadMaps_->addItem(map.CurZeml && !map.CurZeml->Name.empty()
                                  ? FromAnsi(map.CurZeml->Name)
                                  : QString::fromStdString(std::filesystem::path(map.FileName).filename().string()));
        }
        for (const Tprojection& system : CoordSystems())
            cadSystems_->addItem(FromAnsi(system.longName));
        cl->addWidget(cadMaps_);
        cl->addWidget(cadSystems_);
        connect(cadMaps_, &QListWidget::currentRowChanged, this, [this, attached](int row) {
            if (row < 0 || row >= attached->Count()) return;
            cadSystems_->blockSignals(true);
            // The list is one row ahead of the stored number: CoordSystem -1 is row 0, 0 is row 1
            // and 3 is row 4. The signals are blocked because this only shows the map's system;
            // the handler below would otherwise take it for a choice and write to the map.
            cadSystems_->setCurrentRow(attached->Item(row)->CoordSystem + 1);
            cadSystems_->blockSignals(false);
        });
        // Stores the chosen system in the map at once, undoing the shift: row 0 is stored as -1,
        // row 4 as 3. Row -1 means that nothing is selected and is ignored.
        connect(cadSystems_, &QListWidget::currentRowChanged, this, [this, attached](int row) {
            const int map = cadMaps_->currentRow();
            if (map >= 0 && map < attached->Count() && row >= 0) attached->Item(map)->CoordSystem = row - 1;
        });
        // Done after both handlers are connected, so that selecting the first map also selects its
        // coordinate system in the other list.
        cadMaps_->setCurrentRow(0);
        pages_->addTab(cadPage, QStringLiteral("файл кадастър"));
    }

    // "Тематични карти кадастър"
    auto* cadThematic = new QWidget;
    auto* ctl = new QHBoxLayout(cadThematic);
    cadTemMaps_ = new QListWidget(this);
    cadTemMaps_->setMinimumWidth(220);
    ctl->addWidget(cadTemMaps_, 1);
    cadClasses_ = new QTableWidget(this);
    cadClasses_->setColumnCount(11);
    cadClasses_->setHorizontalHeaderLabels(ClassColumns());
    cadClasses_->verticalHeader()->hide();
    cadClasses_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cadClasses_->setContextMenuPolicy(Qt::CustomContextMenu);
    ctl->addWidget(cadClasses_, 3);
    auto* cadSide = new QVBoxLayout;
    ctl->addLayout(cadSide);
    cadFillStyle_ = new QComboBox(this);
    cadHatchKind_ = new QComboBox(this);
    cadPenMode_ = new QComboBox(this);
    // The three lists copy their texts from the forest page, which therefore has to be built
    // earlier. Equal texts at equal positions keep the indexes of the two pages alike.
    for (int i = 0; i < fillStyle_->count(); ++i)
        cadFillStyle_->addItem(fillStyle_->itemText(i));
    for (int i = 0; i < hatchKind_->count(); ++i)
        cadHatchKind_->addItem(hatchKind_->itemText(i));
    for (int i = 0; i < penMode_->count(); ++i)
        cadPenMode_->addItem(penMode_->itemText(i));
    // The cadastral maps draw every class with the map's pen mode: shown, not chosen here.
    cadPenMode_->setEnabled(false);
    cadSide->addWidget(new QLabel(QStringLiteral("Стил на запълването")));
    cadSide->addWidget(cadFillStyle_);
    cadSide->addWidget(new QLabel(QStringLiteral("Тип на щриховката")));
    cadSide->addWidget(cadHatchKind_);
    cadSide->addWidget(new QLabel(QStringLiteral("Режим на писеца")));
    cadSide->addWidget(cadPenMode_);
    cadSide->addStretch();
    connect(cadTemMaps_, &QListWidget::currentRowChanged, this, [this] { FillCadClassGrid(); });
    connect(cadTemMaps_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = cadTemMaps_->row(item);
        if (row >= 0 && row < CadMaps().Count())
            CadMaps().Item(row)->Active = item->checkState() == Qt::Checked ? 1 : 0;
    });
    connect(cadClasses_, &QTableWidget::cellChanged, this, &TOptionPagesDlg::CadCellChanged);
    connect(cadClasses_, &QTableWidget::currentCellChanged, this, [this](int row) { CadRowChosen(row); });
    // The cadastral grid leaves out no class, so row r is Classes->Item(r). The editor, however,
    // counts from the title row, hence the + 1: the first row, 0, is passed as 1.
    connect(cadClasses_, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditCadClass(row + 1); });
    connect(cadClasses_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Редакция"), this, [this] { EditCadClass(cadClasses_->currentRow() + 1); });
        menu.exec(cadClasses_->viewport()->mapToGlobal(at));
    });
    // The counterpart of storeList for cadastral maps. Here the row is used as the class index
    // without adding 1, and the values go into the class's Fill.
    auto storeCadList = [this](QComboBox* list, bool style) {
        connect(list, &QComboBox::activated, this, [this, style](int index) {
            ttemmap* map = SelectedCadMap();
            const int row = cadClasses_->currentRow();
            if (!map || index < 0 || row < 0 || row >= map->Classes->Count()) return;
            ttemrec1& klass = *map->Classes->Item(row);
            // The mask keeps the brush style within 0 to 7, the positions of the eight names in
            // the list. The kind of hatching is limited to 0 to 2, so an index of 5, for instance,
            // would be stored as 2.
            if (style)
                klass.Fill.BrushStyle = tbrushstyle(index & 7);
            else
                klass.Fill.Kind = tfill(std::clamp(index, 0, 2));
            FillCadClassGrid();
        });
    };
    storeCadList(cadFillStyle_, true);
    storeCadList(cadHatchKind_, false);
    // With the dialog as filter, the key events of both grids pass through eventFilter before the
    // grids handle them.
    classes_->installEventFilter(this);
    cadClasses_->installEventFilter(this);
    pages_->addTab(cadThematic, QStringLiteral("Тематични карти кадастър"));

    // Connected only after the tabs are added, because Qt reports a current page as soon as the
    // first tab goes in, and LeavePage would then run on a half-built dialog. When the signal
    // arrives the tab has already changed, so currentPage_ is what still tells which page was
    // left.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        // A bad number on the page left keeps the user there.
        if (!LeavePage(currentPage_)) {
            // Going back to the old page is itself a change of tab; the blocker keeps it from
            // running this handler again. currentPage_ is left as it was, so the next attempt to
            // leave checks the same page once more.
            const QSignalBlocker block(pages_);
            pages_->setCurrentIndex(currentPage_);
            return;
        }
        currentPage_ = index;
        // Pages are recognised by caption because their numbers vary: "Схема" is at 7, but "Картни
        // листове" is at 8 without a document and at 9 when "Файл" comes before it. Both pages
        // named below are filled again on entry, so they show the present state and not that of
        // the dialog's opening.
        const QString caption = pages_->tabText(index);
        if (caption == QStringLiteral("Схема")) FillSchemePage();
        if (caption == QStringLiteral("Тематични карти кадастър")) FillCadMapList();
    });

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* loadIni = new QPushButton(QStringLiteral("Load Ini"), this);
    auto* saveIni = new QPushButton(QStringLiteral("Save Ini"), this);
    for (QPushButton* b : {ok, cancel, loadIni, saveIni})
        buttons->addWidget(b);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TOptionPagesDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(loadIni, &QPushButton::clicked, this, &TOptionPagesDlg::LoadIniClicked);
    connect(saveIni, &QPushButton::clicked, this, &TOptionPagesDlg::SaveIniClicked);

    // The default is the system's file dialog, which returns an empty string when cancelled; a
    // replacement has to keep to that.
    ChooseFile = [this](bool save, const QString& filter, const QString& folder) {
        return save ? QFileDialog::getSaveFileName(this, QString(), folder, filter)
                    : QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    RunEditor = [](QDialog& dialog) { return dialog.exec(); };
    // Has to come after all the pages are built, since the filling methods use many controls
    // without checking for null. changed_ is cleared last, so the dialog starts as unchanged
    // whatever the filling did to the flag.
    Fill();
    changed_ = false;
}

// The controls are deleted by their Qt parents, and doc_ is a plain pointer that the dialog does
// not own, so nothing is released by hand.
TOptionPagesDlg::~TOptionPagesDlg() = default;

// Searches the registered fields in the order they were made and returns the first exact match; an
// "&" or a blank in the caption counts. The result is null when the caption is unknown or its page
// was not made, as with the fields of "Файл" without a document.
QLineEdit* TOptionPagesDlg::Edit(const QString& caption) const {
    for (const auto& [name, e] : edits_)
        if (name == caption) return e;
    return nullptr;
}

// Works like Edit(), for check boxes. A caption with a trailing blank means the box in the second
// column of "Елементи".
QCheckBox* TOptionPagesDlg::Check(const QString& caption) const {
    for (const auto& [name, c] : checks_)
        if (name == caption) return c;
    return nullptr;
}

// kind must be one of GridKinds: the result of GridIndex is used as an array index without a check
// here.
QTableView* TOptionPagesDlg::Grid(int32_t kind) const {
    return grids_[GridIndex(kind)];
}

ttypegridmodel* TOptionPagesDlg::GridModel(int32_t kind) const {
    return models_[GridIndex(kind)];
}

// A number outside the pages is ignored and the current page stays. This matters for a remembered
// number, since there are fewer pages without a document. The change goes through the same handler
// as a click on a tab, so a bad value on the page being left can prevent it.
void TOptionPagesDlg::ShowPage(int32_t index) {
    if (index >= 0 && index < pages_->count()) pages_->setCurrentIndex(index);
}

int32_t TOptionPagesDlg::PageIndex(const QString& caption) const {
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption) return i;
    return -1;
}

// Loads every page from the present settings, replacing what was typed. Values of the first two
// pages come mostly through ReadOptionValues(), the rest straight from the shared objects and the
// document.
void TOptionPagesDlg::Fill() {
    const toptionvalues v = ReadOptionValues();
    // A caption with no field is passed over silently, so a caption changed in one place only
    // shows up as an empty field. The text is taken as UTF-8, which is why FirmaName is converted
    // from Windows-1251 before it is passed.
    auto set = [&](const char* caption, const std::string& text) {
        if (QLineEdit* e = Edit(QString::fromUtf8(caption))) e->setText(QString::fromStdString(text));
    };
    // Like set, it skips an unknown caption without notice, which leaves that box as it was.
    auto tick = [&](const char* caption, bool on) {
        if (QCheckBox* c = Check(QString::fromUtf8(caption))) c->setChecked(on);
    };
    set("&Мащаб:", FormatDecimalField(Engine().CurrentScale, 0));
    set("Брой Undo", v.MaxUndo);
    set("Отворени подотдели", v.Dopusk);
    set("Отдалечени контури", v.DopuskSame);
    set("Максимална площ на подотдел", v.MaxPodArea);
    set("Директория с данни", v.DataFolder);
    set("Фирма/Организация", Win1251ToUtf8(v.FirmaName));
    tick("Прозорец и движение на второ чукване", v.SecondClick);
    tick("Зареждане на последния файл", v.LoadLastFile);
    tick("Потвърждение на изтриването", v.ConfirmDel);
    tick("Номер на отдел", v.OtdelNomer);
    tick("Номер на подотдел", v.PodNomer);
    tick("Площ на отдел", v.OtdelArea);
    tick("Площ на подотдел", v.PodArea);
    tick("Площ по лесоустройство", v.Leso);
    // The captions stand in the order of v.Elements, which is read by the same index.
    const std::array<const char*, 6> elements = {"Линии", "Текст", "Усл. знаци", "Подробни точки", "Дроби", "Етикет"};
    for (size_t i = 0; i < elements.size(); ++i)
        tick(elements[i], v.Elements[i]);
    tick("Кадастър", v.Cadastre);
    tick("Лесоустройство", v.Forestry);
    tick("Растери", v.Rasters);
    tick("Масиви", v.Masivi);
    tick("Имоти", v.Imoti);
    tick("Сгради", v.Sgradi);
    // Shown unticked every time: OK clears the layer's bit unless the user ticks it.
    tick("Слой Лесо", false);
    tick("Линии ", v.LinesC);
    tick("Текст ", v.TextsC);
    tick("условни знаци", v.SignsC);
    tick("Шрифтове от Windows", v.UseWinFont);
    tick("Подсказка в графиката", v.ShowHint);
    const std::array<const char*, 4> levels = {"Линии неграници", "Граници на подотдели", "Граници на отдели",
                                               "Граници на горски фонд"};
    for (size_t i = 0; i < levels.size(); ++i)
        tick(levels[i], v.Levels[i]);
    const tnomenclature& nom = Nom();
    // Remembers the six settings as they are shown; the order must match the captions in others
    // below, because both are read with one index. Position 1 is the grid of plan squares, which
    // GenerateGrid relies on.
    others_ = {nom.ThinLines, nom.PlotNet, Shell().FullCoord, Engine().MasScr, Engine().DrawFileBox, nom.PlotEl};
    const std::array<const char*, 6> others = {
        "Тънки линии на екрана", "Планквадратна мрежа",           "Пълни координати",
        "Генерализация",         "чертане на прозореца на файла", "линиите на ел.проводи"};
    for (size_t i = 0; i < others.size(); ++i)
        tick(others[i], others_[i]);
    // An item made with the list as parent is in the list at once, so setting its tick would send
    // itemChanged and write into LabelsRec while the loop is still reading it.
    labels_->blockSignals(true);
    labels_->clear();
    for (const tparamrec& rec : nom.LabelsRec) {
        auto* item = new QListWidgetItem(FromAnsi(rec.Caption), labels_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(rec.On ? Qt::Checked : Qt::Unchecked);
    }
    labels_->blockSignals(false);
    const std::array<bool, 10> ramki = RamkiChecks(Shell().Ramki);
    for (int i = 0; i < sheets_->count(); ++i)
        sheets_->item(i)->setCheckState(ramki[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    tick("Мрежата на ИСЕК", nom.PlotIsekNet);
    // SheetKind is used as the row, limited to the last one: the list has five zones, so a value
    // of 7 selects row 4.
    if (zone_ && doc_) zone_->setCurrentIndex(std::min<int>(doc_->SheetKind, zone_->count() - 1));
    RefillGrids();
    FillMapList();
    FillFilePage();
    FillSchemePage();
    FillCadMapList();
}

// Shows the sketch's stored margins and scale. It runs when the dialog is filled and again on each
// successful entry to the page, so texts typed earlier give way to the stored ones. The margin
// fields must be registered under SchemeMarginCaptions, as their lookup is not checked for null.
void TOptionPagesDlg::FillSchemePage() {
    const tschemetexts texts = ReadSchemeTexts();
    for (size_t i = 0; i < SchemeMarginCaptions.size(); ++i)
        Edit(QString::fromUtf8(SchemeMarginCaptions[i]))->setText(QString::fromStdString(texts.Margins[i]));
    schemeScale_->setText(QString::fromStdString(texts.Scale));
}

// The plan-square grid made into the current document's lines.
void TOptionPagesDlg::GenerateGrid() {
    // Without a document, or when GenerateGridCrosses reports false, the box and the remembered
    // state stay as they are.
    if (!doc_ || !GenerateGridCrosses(*doc_)) return;
    // Once the grid exists as lines of the document, the drawn grid is unticked. others_[1] is the
    // same setting in the order used by Fill, so the box and the remembered value are cleared
    // together.
    Check(QStringLiteral("Планквадратна мрежа"))->setChecked(false);
    others_[1] = false;
}

void TOptionPagesDlg::FillFilePage() {
    if (!doc_) return;
    // Row 0 stands for CoordSystem -1, as in the list of cadastral maps. A number beyond the known
    // systems shows the last row instead of an empty selection.
    coordSystem_->setCurrentIndex(std::clamp(doc_->CoordSystem + 1, 0, coordSystem_->count() - 1));
    // X is shown as east and Y as north, rounded to two decimals: 123.456 appears as 123.46.
    Edit(QStringLiteral("Реф. точка Изток"))->setText(QString::number(doc_->Origin.X, 'f', 2));
    Edit(QStringLiteral("Реф. точка Север"))->setText(QString::number(doc_->Origin.Y, 'f', 2));
    if (doc_->Gs) doc_->Gs->FollowIdentity();
    const tgs* gs = doc_->Gs.get();
    // Without a data set all three fields are emptied, so nothing from an earlier code remains on
    // the page.
    Edit(QStringLiteral("код на ДГС"))->setText(gs ? FromAnsi(gs->code).trimmed() : QString());
    Edit(QStringLiteral("Име на ДГС"))->setText(gs ? FromAnsi(gs->name) : QString());
    Edit(QStringLiteral("РДГ име"))->setText(gs ? FromAnsi(gs->rdgname) : QString());
}

// Leaving the code with a code in it opens that enterprise's data set (made when the map
// has none).
void TOptionPagesDlg::ApplyGsCode() {
    if (!doc_) return;
    // The typed text is converted to Windows-1251, the form in which the data set holds its code,
    // so that the comparison below works on equal encodings.
    const std::string code = Utf8ToWin1251(Edit(QStringLiteral("код на ДГС"))->text().trimmed().toStdString());
    if (code.empty()) return;
    // The same code, in whatever case it was typed, does not open the data set again: "ab1"
    // matches a stored "AB1". This also covers editingFinished arriving when the user merely
    // passes through the field.
    if (doc_->Gs && doc_->Gs->code == AnsiUpperCase(code)) return;
    if (!doc_->Gs) doc_->Gs = std::make_unique<tgs>();
    doc_->Gs->Open(code, doc_->FileName);
    // The document now refers to another data set, so it no longer counts as saved.
    doc_->Saved = 0;
    // Shows the names that belong to the new code. The whole page is filled again, so the
    // coordinate system and the reference point also return to the document's values. Setting the
    // code field from here does not send editingFinished, so this method is not called again.
    FillFilePage();
}

} // namespace qm
