#include "app/forms/optionsdlg.h"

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

namespace {

constexpr std::array<int32_t, 4> GridKinds = {pkLines, pkTexts, pkSigns, pkDrobs};

size_t GridIndex(int32_t kind) {
    for (size_t i = 0; i < GridKinds.size(); ++i)
        if (GridKinds[i] == kind) return i;
    return 0;
}

QString Num(double v, int decimals, int width = 0) {
    return QStringLiteral("%1").arg(QString::fromStdString(FormatDecimalField(v, decimals)), width);
}

// The columns of the class grids of both thematic pages.
QStringList ClassColumns() {
    return {QStringLiteral("Код"),    QStringLiteral("Име"),          QStringLiteral("тип"),
            QStringLiteral("Цвят"),   QStringLiteral("   %   "),      QStringLiteral("Деб."),
            QStringLiteral("Стил"),   QStringLiteral("Видим"),        QStringLiteral("Растояние"),
            QStringLiteral("Наклон"), QStringLiteral("Актуален цвят")};
}

const char* const BrushStyleNames[8] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                        "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

constexpr int kColourColumn = 3;

const Qt::BrushStyle QtBrushStyles[8] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                         Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};

} // namespace

// One type table as a grid: "№", the kind's columns and "Изб.".
class ttypegridmodel : public QAbstractTableModel {
public:
    ttypegridmodel(int32_t kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {
        selected.assign(size_t(Rows()), false);
        switch (kind_) {
        case pkLines:
            columns_ = {"№", "Име", "Цвят", "Плотер", "Дебелина", "№ CAD", "Тип", "Пaраметри", "Изб.", "Видим"};
            break;
        case pkTexts:
            columns_ = {"№",     "Име",      "Цвят",   "Плотер", "Дебелина", "№ CAD",
                        "Шрифт", "Височина", "Ширина", "Наклон", "Изб."};
            break;
        case pkSigns:
            columns_ = {"№", "Име", "Цвят", "Плотер", "Дебелина", "№ CAD", "Символ", "Група", "Размер", "Изб."};
            break;
        default:
            columns_ = {"№",
                        "Име",
                        "Цвят на дробта",
                        "Цвят на плотер",
                        "Дебелина на линията",
                        "№ текст числител",
                        "№ текст знаменател",
                        "№ тип линия",
                        "Изб."};
            break;
        }
    }
    std::vector<bool> selected;

    int32_t Rows() const { return TypeCount(kind_); }
    int SelectColumn() const {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (QString::fromUtf8(columns_[i]) == QStringLiteral("Изб.")) return int(i);
        return -1;
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Rows(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QString::fromUtf8(columns_[size_t(section)]);
    }
    void Refresh() {
        beginResetModel();
        endResetModel();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const size_t row = size_t(index.row());
        const QString column = QString::fromUtf8(columns_[size_t(index.column())]);
        const tnomenclature& nom = Nom();
        const tnomtype& t = kind_ == pkSigns   ? static_cast<const tnomtype&>(nom.UzTypes[row])
                            : kind_ == pkTexts ? static_cast<const tnomtype&>(nom.TextTypes[row])
                            : kind_ == pkDrobs ? static_cast<const tnomtype&>(nom.DrobTypes[row])
                                               : static_cast<const tnomtype&>(nom.LineTypes[row]);
        if (role == Qt::BackgroundRole) {
            if (column.startsWith(QStringLiteral("Цвят"))) return tpainterdevice::ToQColor(t.Color);
            if (column == QStringLiteral("Плотер") || column == QStringLiteral("Цвят на плотер"))
                return tpainterdevice::ToQColor(t.PlotColor);
            if (selected[row]) return QColor(0x30, 0x60, 0xC0);
            return {};
        }
        if (role == Qt::ForegroundRole && selected[row]) return QColor(Qt::white);
        if (role == Qt::CheckStateRole) {
            if (column == QStringLiteral("Изб.")) return selected[row] ? Qt::Checked : Qt::Unchecked;
            if (column == QStringLiteral("Видим")) return nom.VisibleLineTypes[row] ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role != Qt::DisplayRole) return {};
        if (column == QStringLiteral("№")) return int(row);
        if (column == QStringLiteral("Име")) return FromAnsi(t.Name.size() > 3 ? t.Name.substr(3) : std::string());
        if (column == QStringLiteral("Дебелина") || column == QStringLiteral("Дебелина на линията"))
            return Num(t.Width, 2, 5);
        if (column == QStringLiteral("№ CAD")) return QStringLiteral("%1").arg(t.ZemCode, 3);
        if (kind_ == pkLines) {
            const tlinetype& l = nom.LineTypes[row];
            if (column == QStringLiteral("Тип"))
                return l.Kind < Engine().LineStyleNames.size() ? FromAnsi(Engine().LineStyleNames[l.Kind]) : QString();
            if (column == QStringLiteral("Пaраметри")) return QString::fromStdString(LineStyleParams(l));
        }
        if (kind_ == pkTexts) {
            const ttexttype& x = nom.TextTypes[row];
            if (column == QStringLiteral("Шрифт")) return int(x.FontNo);
            if (column == QStringLiteral("Височина")) return Num(x.Height, 1);
            if (column == QStringLiteral("Ширина")) return Num(x.CharWidth, 1);
            if (column == QStringLiteral("Наклон")) return Num(x.Slant * 180 / M_PI, 0);
        }
        if (kind_ == pkSigns) {
            const tuztype& u = nom.UzTypes[row];
            if (column == QStringLiteral("Символ"))
                return u.Kind > ' ' ? FromAnsi(std::string(1, char(u.Kind))) : QString();
            if (column == QStringLiteral("Група")) return u.FontNo;
            if (column == QStringLiteral("Размер")) return Num(u.Size, 2);
        }
        if (kind_ == pkDrobs) {
            const tdrobtype& d = nom.DrobTypes[row];
            if (column == QStringLiteral("№ текст числител")) return int(d.NumTextType);
            if (column == QStringLiteral("№ текст знаменател")) return int(d.DenTextType);
            if (column == QStringLiteral("№ тип линия")) return int(d.BarLineType);
        }
        return {};
    }

private:
    int32_t kind_;
    std::vector<const char*> columns_;
};

TOptionPagesDlg::TOptionPagesDlg(tafile* doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);
    auto edit = [&](QFormLayout* form, const QString& caption) {
        auto* e = new QLineEdit(this);
        form->addRow(caption, e);
        edits_.emplace_back(caption, e);
        return e;
    };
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
        button->setObjectName(QString::fromUtf8(c.caption));
        button->setStyleSheet(QStringLiteral("background: %1").arg(tpainterdevice::ToQColor(*c.value).name()));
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
    for (const char* name :
         {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"})
        fillStyle_->addItem(QString::fromUtf8(name));
    hatchKind_ = new QComboBox(this);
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
    connect(maps_, &QListWidget::currentRowChanged, this, [this] { FillClassGrid(); });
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
    connect(classes_, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditClass(row + 1); });
    connect(classes_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Редакция"), this, [this] { EditClass(classes_->currentRow() + 1); });
        menu.addAction(QStringLiteral("Нова"), this, &TOptionPagesDlg::NewClass);
        menu.addAction(QStringLiteral("Изтриване последна"), this, &TOptionPagesDlg::DeleteLastClass);
        menu.addAction(QStringLiteral("Зареждане от номенклатура"), this, &TOptionPagesDlg::ReloadClasses);
        menu.exec(classes_->viewport()->mapToGlobal(at));
    });
    auto storeList = [this](QComboBox* list, bool style) {
        connect(list, &QComboBox::activated, this, [this, style](int index) {
            tordinalmap* map = SelectedMap();
            const int row = classes_->currentRow();
            if (!map || row < 0 || row + 1 >= map->ClassCount()) return;
            tordinalclass& klass = *map->Classes[size_t(row + 1)];
            if (style)
                klass.FillFlag = uint8_t(index);
            else
                klass.FillKind = index;
            FillClassGrid();
        });
    };
    storeList(fillStyle_, true);
    storeList(hatchKind_, false);
    pages_->addTab(thematic, QStringLiteral("Тем.карти лесо"));

    // "Схема": the margins of the sketch and the map scale.
    auto* schemePage = new QWidget;
    auto* sf = new QFormLayout(schemePage);
    sf->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (const char* caption : SchemeMarginCaptions)
        edit(sf, QString::fromUtf8(caption));
    schemeScale_ = new QLineEdit(this);
    sf->addRow(QStringLiteral("&Мащаб:"), schemeScale_);
    connect(schemeScale_, &QLineEdit::editingFinished, this, [this] { ApplyScaleText(schemeScale_); });
    pages_->addTab(schemePage, QStringLiteral("Схема"));

    // "Файл": the current document's properties.
    if (doc_) {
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
        const std::array<std::pair<const char*, size_t>, 4> titles = {
            {{"Фирма", 0}, {"Програма", 2}, {"Оператор", 3}, {"Обект:", 1}}};
        for (const auto& [caption, line] : titles) {
            QLineEdit* e = edit(fl, QString::fromUtf8(caption));
            e->setReadOnly(true);
            e->setText(FromAnsi(OemToAnsiStr(doc_->Titles[line])));
        }
        edit(fl, QStringLiteral("Реф. точка Изток"));
        edit(fl, QStringLiteral("Реф. точка Север"));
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
    if (doc_) {
        sl->addWidget(new QLabel(QStringLiteral("Зона")));
        zone_ = new QComboBox(this);
        for (const char* c : {"К-0", "К-3", "К-5", "К-7", "К-9"})
            zone_->addItem(QString::fromUtf8(c));
        sl->addWidget(zone_);
    }
    sl->addWidget(new QLabel(QStringLiteral("Картни листове")));
    sheets_ = new QListWidget(this);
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
        auto* cadPage = new QWidget;
        auto* cl = new QHBoxLayout(cadPage);
        cadMaps_ = new QListWidget(this);
        cadSystems_ = new QListWidget(this);
        for (int32_t i = 0; i < attached->Count(); ++i) {
            const tafilec& map = *attached->Item(i);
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
            cadSystems_->setCurrentRow(attached->Item(row)->CoordSystem + 1);
            cadSystems_->blockSignals(false);
        });
        connect(cadSystems_, &QListWidget::currentRowChanged, this, [this, attached](int row) {
            const int map = cadMaps_->currentRow();
            if (map >= 0 && map < attached->Count() && row >= 0) attached->Item(map)->CoordSystem = row - 1;
        });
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
    connect(cadClasses_, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditCadClass(row + 1); });
    connect(cadClasses_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Редакция"), this, [this] { EditCadClass(cadClasses_->currentRow() + 1); });
        menu.exec(cadClasses_->viewport()->mapToGlobal(at));
    });
    auto storeCadList = [this](QComboBox* list, bool style) {
        connect(list, &QComboBox::activated, this, [this, style](int index) {
            ttemmap* map = SelectedCadMap();
            const int row = cadClasses_->currentRow();
            if (!map || index < 0 || row < 0 || row >= map->Classes->Count()) return;
            ttemrec1& klass = *map->Classes->Item(row);
            if (style)
                klass.Fill.BrushStyle = tbrushstyle(index & 7);
            else
                klass.Fill.Kind = tfill(std::clamp(index, 0, 2));
            FillCadClassGrid();
        });
    };
    storeCadList(cadFillStyle_, true);
    storeCadList(cadHatchKind_, false);
    classes_->installEventFilter(this);
    cadClasses_->installEventFilter(this);
    pages_->addTab(cadThematic, QStringLiteral("Тематични карти кадастър"));

    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        // A bad number on the page left keeps the user there.
        if (!LeavePage(currentPage_)) {
            const QSignalBlocker block(pages_);
            pages_->setCurrentIndex(currentPage_);
            return;
        }
        currentPage_ = index;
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

    ChooseFile = [this](bool save, const QString& filter, const QString& folder) {
        return save ? QFileDialog::getSaveFileName(this, QString(), folder, filter)
                    : QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    RunEditor = [](QDialog& dialog) { return dialog.exec(); };
    Fill();
    changed_ = false;
}

TOptionPagesDlg::~TOptionPagesDlg() = default;

QLineEdit* TOptionPagesDlg::Edit(const QString& caption) const {
    for (const auto& [name, e] : edits_)
        if (name == caption) return e;
    return nullptr;
}

QCheckBox* TOptionPagesDlg::Check(const QString& caption) const {
    for (const auto& [name, c] : checks_)
        if (name == caption) return c;
    return nullptr;
}

QTableView* TOptionPagesDlg::Grid(int32_t kind) const {
    return grids_[GridIndex(kind)];
}

ttypegridmodel* TOptionPagesDlg::GridModel(int32_t kind) const {
    return models_[GridIndex(kind)];
}

void TOptionPagesDlg::ShowPage(int32_t index) {
    if (index >= 0 && index < pages_->count()) pages_->setCurrentIndex(index);
}

int32_t TOptionPagesDlg::PageIndex(const QString& caption) const {
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption) return i;
    return -1;
}

void TOptionPagesDlg::Fill() {
    const toptionvalues v = ReadOptionValues();
    auto set = [&](const char* caption, const std::string& text) {
        if (QLineEdit* e = Edit(QString::fromUtf8(caption))) e->setText(QString::fromStdString(text));
    };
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
    const std::array<const char*, 6> elements = {"Линии", "Текст", "Усл. знаци", "Подробни точки", "Дроби", "Етикет"};
    for (size_t i = 0; i < elements.size(); ++i)
        tick(elements[i], v.Elements[i]);
    tick("Кадастър", v.Cadastre);
    tick("Лесоустройство", v.Forestry);
    tick("Растери", v.Rasters);
    tick("Масиви", v.Masivi);
    tick("Имоти", v.Imoti);
    tick("Сгради", v.Sgradi);
    tick("Слой Лесо", v.SloyLeso);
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
    others_ = {nom.ThinLines, nom.PlotNet, Shell().FullCoord, Engine().MasScr, Engine().DrawFileBox, nom.PlotEl};
    const std::array<const char*, 6> others = {
        "Тънки линии на екрана", "Планквадратна мрежа",           "Пълни координати",
        "Генерализация",         "чертане на прозореца на файла", "линиите на ел.проводи"};
    for (size_t i = 0; i < others.size(); ++i)
        tick(others[i], others_[i]);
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
    if (zone_ && doc_) zone_->setCurrentIndex(std::min<int>(doc_->SheetKind, zone_->count() - 1));
    RefillGrids();
    FillMapList();
    FillFilePage();
    FillSchemePage();
    FillCadMapList();
}

void TOptionPagesDlg::FillSchemePage() {
    const tschemetexts texts = ReadSchemeTexts();
    for (size_t i = 0; i < SchemeMarginCaptions.size(); ++i)
        Edit(QString::fromUtf8(SchemeMarginCaptions[i]))->setText(QString::fromStdString(texts.Margins[i]));
    schemeScale_->setText(QString::fromStdString(texts.Scale));
}

// The plan-square grid made into the current document's lines.
void TOptionPagesDlg::GenerateGrid() {
    if (!doc_ || !GenerateGridCrosses(*doc_)) return;
    Check(QStringLiteral("Планквадратна мрежа"))->setChecked(false);
    others_[1] = false;
}

void TOptionPagesDlg::FillFilePage() {
    if (!doc_) return;
    coordSystem_->setCurrentIndex(std::clamp(doc_->CoordSystem + 1, 0, coordSystem_->count() - 1));
    Edit(QStringLiteral("Реф. точка Изток"))->setText(QString::number(doc_->Origin.X, 'f', 2));
    Edit(QStringLiteral("Реф. точка Север"))->setText(QString::number(doc_->Origin.Y, 'f', 2));
    const tgs* gs = doc_->Gs.get();
    Edit(QStringLiteral("код на ДГС"))->setText(gs ? FromAnsi(gs->code).trimmed() : QString());
    Edit(QStringLiteral("Име на ДГС"))->setText(gs ? FromAnsi(gs->name) : QString());
    Edit(QStringLiteral("РДГ име"))->setText(gs ? FromAnsi(gs->rdgname) : QString());
}

// Leaving the code with a code in it opens that enterprise's data set (made when the map
// has none).
void TOptionPagesDlg::ApplyGsCode() {
    if (!doc_) return;
    const std::string code = Utf8ToWin1251(Edit(QStringLiteral("код на ДГС"))->text().trimmed().toStdString());
    if (code.empty()) return;
    if (doc_->Gs && doc_->Gs->code == AnsiUpperCase(code)) return;
    if (!doc_->Gs) doc_->Gs = std::make_unique<tgs>();
    doc_->Gs->Open(code, doc_->FileName);
    doc_->Saved = 0;
    FillFilePage();
}

void TOptionPagesDlg::FillMapList() {
    const int keep = maps_->currentRow();
    maps_->blockSignals(true);
    maps_->clear();
    for (int32_t i = 0; i < LesoMaps().Count(); ++i) {
        const tordinalmap& map = *LesoMaps().Map(i);
        auto* item = new QListWidgetItem(FromAnsi(map.Name), maps_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(map.Active ? Qt::Checked : Qt::Unchecked);
    }
    maps_->blockSignals(false);
    maps_->setCurrentRow(std::min(std::max(keep, 0), maps_->count() - 1));
    FillClassGrid();
}

tordinalmap* TOptionPagesDlg::SelectedMap() const {
    const int row = maps_->currentRow();
    return row >= 0 && row < LesoMaps().Count() ? LesoMaps().Map(row) : nullptr;
}

// One row per class after class 0, which is never painted.
void TOptionPagesDlg::FillClassGrid() {
    fillingClasses_ = true;
    tordinalmap* map = SelectedMap();
    if (map && doc_) map->LoadDocNames(*doc_);
    const int rows = map ? std::max(map->ClassCount() - 1, 0) : 0;
    const int keep = classes_->currentRow();
    classes_->setRowCount(rows);
    auto cell = [&](int row, int column, const QString& text, bool editable = false) {
        auto* item = new QTableWidgetItem(text);
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        classes_->setItem(row, column, item);
        return item;
    };
    static const char* const styles[8] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                          "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
    for (int r = 0; r < rows; ++r) {
        const tordinalclass& c = *map->Classes[size_t(r + 1)];
        cell(r, 0, QString::number(r + 1));
        cell(r, 1, FromAnsi(c.Name));
        cell(r, 2, c.FillKind >= 0 && c.FillKind < 3 ? FromAnsi(FillKindNames()[size_t(c.FillKind)]) : QString());
        cell(r, 3, QString())->setBackground(tpainterdevice::ToQColor(c.Color));
        cell(r, 4, QStringLiteral("%1").arg(c.Percent, 3));
        cell(r, 5, Num(c.Width, 2), true);
        cell(r, 6, QString::fromUtf8(styles[c.FillFlag & 7]));
        cell(r, 7, c.Shown ? QString() : QStringLiteral("Не"));
        cell(r, 8, Num(c.Spacing, 1), true);
        cell(r, 9, Num(c.HatchAngle, 1), true);
        QString actual;
        if (const auto* range = dynamic_cast<const tmaprangeclass*>(&c))
            actual = QStringLiteral("от %1 до %2").arg(range->From).arg(range->To);
        cell(r, 10, actual)->setBackground(tpainterdevice::ToQColor(LightenColor(c.Color, c.Percent)));
    }
    classes_->resizeColumnToContents(1);
    fillingClasses_ = false;
    if (rows > 0) classes_->setCurrentCell(std::clamp(keep, 0, rows - 1), 0);
}

void TOptionPagesDlg::ClassRowChosen(int row) {
    tordinalmap* map = SelectedMap();
    if (!map || row < 0 || row + 1 >= map->ClassCount()) return;
    const tordinalclass& c = *map->Classes[size_t(row + 1)];
    fillStyle_->setCurrentIndex(c.FillFlag & 7);
    hatchKind_->setCurrentIndex(std::clamp(c.FillKind, 0, 2));
    penMode_->setCurrentIndex(c.FillStyleByte & 15);
}

// "Деб.", "Растояние" and "Наклон" are edited in place; a text that is no number shows the
// stored value again.
void TOptionPagesDlg::ClassCellChanged(int row, int column) {
    if (fillingClasses_) return;
    tordinalmap* map = SelectedMap();
    if (!map || row < 0 || row + 1 >= map->ClassCount()) return;
    tordinalclass& c = *map->Classes[size_t(row + 1)];
    const std::optional<double> v = ParseDecimalField(classes_->item(row, column)->text().toStdString());
    if (v) {
        if (column == 5) c.Width = float(*v);
        if (column == 8) c.Spacing = float(*v);
        if (column == 9) c.HatchAngle = float(*v);
    }
    FillClassGrid();
}

void TOptionPagesDlg::EditClass(int32_t n) {
    tordinalmap* map = SelectedMap();
    if (!map || n < 1 || n >= map->ClassCount()) return;
    // The editor counts its rows from the title row: class n is row n + 1.
    Tfeditmap editor(this, n + 1, *map->Classes[size_t(n)]);
    (void)RunEditor(editor);
    FillClassGrid();
}

void TOptionPagesDlg::NewMap() {
    if (!MapFields) return;
    std::string field, name;
    if (!InputFieldMap(MapFields(), field, name, false, this)) return;
    auto map = std::make_unique<tfieldmap>(Utf8ToWin1251(name), field);
    (void)map->LoadNames();
    LesoMaps().Insert(map.release());
    FillMapList();
}

void TOptionPagesDlg::EditMap() {
    auto* map = dynamic_cast<tfieldmap*>(SelectedMap());
    if (!map || !MapFields) return;
    std::string field = map->FieldName, name = Win1251ToUtf8(map->Name);
    if (!InputFieldMap(MapFields(), field, name, true, this)) return;
    map->FieldName = field;
    map->Name = Utf8ToWin1251(name);
    FillMapList();
}

void TOptionPagesDlg::DeleteMap() {
    auto* map = dynamic_cast<tfieldmap*>(SelectedMap());
    if (!map) return;
    if (MessageBoxStd(W1251("Сигурни ли сте, че желаете да изтриете тематичната карта ") + map->Name + "?",
                      mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    LesoMaps().AtFree(maps_->currentRow());
    FillMapList();
}

void TOptionPagesDlg::NewClass() {
    tordinalmap* map = SelectedMap();
    if (!map) return;
    const bool ranges = map->ClassCount() > 1 && dynamic_cast<tmaprangeclass*>(map->Classes.back().get());
    std::unique_ptr<tordinalclass> klass;
    if (ranges) {
        auto range = std::make_unique<tmaprangeclass>(W1251("нов"), 0x800080, 0, 0);
        klass = std::move(range);
    } else {
        klass = std::make_unique<tordinalclass>(W1251("нов"), 0x800080, 0x800080, 2, 0.0f, 0.0f, 100);
    }
    klass->Width = 2.0f;
    klass->Percent = 100;
    klass->FillKind = 2;
    klass->Shown = 1;
    klass->PlotColor = 0x800080;
    if (map->Classes.empty()) map->EnsureClass(0);
    map->Classes.push_back(std::move(klass));
    FillClassGrid();
    classes_->setCurrentCell(classes_->rowCount() - 1, 0);
}

void TOptionPagesDlg::DeleteLastClass() {
    tordinalmap* map = SelectedMap();
    if (!map || map->ClassCount() < 2) return;
    if (MessageBoxStd(W1251("Сигурни ли сте, че желаете да изтриете реда ") + map->Classes.back()->Name + "?",
                      mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    map->Classes.pop_back();
    FillClassGrid();
}

void TOptionPagesDlg::ReloadClasses() {
    tordinalmap* map = SelectedMap();
    if (!map) return;
    (void)map->LoadNames();
    FillClassGrid();
}

void TOptionPagesDlg::RefillGrids() {
    const std::array<int32_t, 4> current = {Nom().CurLineType, 0, 0, 0};
    for (size_t i = 0; i < models_.size(); ++i) {
        models_[i]->Refresh();
        grids_[i]->resizeColumnToContents(1);
        if (current[i] > 0) grids_[i]->selectRow(current[i]);
    }
}

toptionvalues TOptionPagesDlg::Values() const {
    toptionvalues v = ReadOptionValues();
    auto text = [&](const char* caption) { return Edit(QString::fromUtf8(caption))->text().toStdString(); };
    auto ticked = [&](const char* caption) { return Check(QString::fromUtf8(caption))->isChecked(); };
    v.SecondClick = ticked("Прозорец и движение на второ чукване");
    v.LoadLastFile = ticked("Зареждане на последния файл");
    v.MaxUndo = text("Брой Undo");
    v.Dopusk = text("Отворени подотдели");
    v.DopuskSame = text("Отдалечени контури");
    v.MaxPodArea = text("Максимална площ на подотдел");
    v.ConfirmDel = ticked("Потвърждение на изтриването");
    v.DataFolder = text("Директория с данни");
    v.FirmaName = Utf8ToWin1251(text("Фирма/Организация"));
    v.OtdelNomer = ticked("Номер на отдел");
    v.PodNomer = ticked("Номер на подотдел");
    v.OtdelArea = ticked("Площ на отдел");
    v.PodArea = ticked("Площ на подотдел");
    v.Leso = ticked("Площ по лесоустройство");
    v.Elements = {ticked("Линии"),          ticked("Текст"), ticked("Усл. знаци"),
                  ticked("Подробни точки"), ticked("Дроби"), ticked("Етикет")};
    v.Cadastre = ticked("Кадастър");
    v.Forestry = ticked("Лесоустройство");
    v.Rasters = ticked("Растери");
    v.Masivi = ticked("Масиви");
    v.Imoti = ticked("Имоти");
    v.Sgradi = ticked("Сгради");
    v.SloyLeso = ticked("Слой Лесо");
    v.LinesC = ticked("Линии ");
    v.TextsC = ticked("Текст ");
    v.SignsC = ticked("условни знаци");
    v.UseWinFont = ticked("Шрифтове от Windows");
    v.ShowHint = ticked("Подсказка в графиката");
    v.Levels = {ticked("Линии неграници"), ticked("Граници на подотдели"), ticked("Граници на отдели"),
                ticked("Граници на горски фонд")};
    return v;
}

void TOptionPagesDlg::ApplyScaleField() {
    ApplyScaleText(Edit(QStringLiteral("&Мащаб:")));
}

// Both scale fields ("Общи" and "Схема"): a text that is no scale shows the scale again.
void TOptionPagesDlg::ApplyScaleText(QLineEdit* field) {
    const std::optional<double> scale = ParseDecimalField(field->text().toStdString());
    if (!scale || *scale <= 0) {
        field->setText(QString::fromStdString(FormatDecimalField(Engine().CurrentScale, 0)));
        return;
    }
    if (float(*scale) == Engine().CurrentScale) return;
    SetNomenclatureScale(float(*scale));
    ScaleChanged();
}

void TOptionPagesDlg::ScaleChanged() {
    const QString shown = QString::fromStdString(FormatDecimalField(Engine().CurrentScale, 0));
    Edit(QStringLiteral("&Мащаб:"))->setText(shown);
    schemeScale_->setText(shown);
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
    RefillGrids();
}

bool TOptionPagesDlg::LeavePage(int32_t index) {
    const QString caption = pages_->tabText(index);
    if (caption == QStringLiteral("Схема")) {
        tschemetexts texts;
        for (size_t i = 0; i < SchemeMarginCaptions.size(); ++i)
            texts.Margins[i] = Edit(QString::fromUtf8(SchemeMarginCaptions[i]))->text().toStdString();
        texts.Scale = schemeScale_->text().toStdString();
        const Result<tschemevalues> parsed = ParseSchemeTexts(texts);
        if (!parsed.ok()) {
            ShowMsgOk(parsed.status().message());
            return false;
        }
        const float before = Engine().CurrentScale;
        StoreScheme(parsed.value());
        if (Engine().CurrentScale != before) ScaleChanged();
    } else if (caption == QStringLiteral("Видимости")) {
        const std::array<const char*, 6> others = {
            "Тънки линии на екрана", "Планквадратна мрежа",           "Пълни координати",
            "Генерализация",         "чертане на прозореца на файла", "линиите на ел.проводи"};
        std::array<bool, 6> now{};
        for (size_t i = 0; i < others.size(); ++i)
            now[i] = Check(QString::fromUtf8(others[i]))->isChecked();
        if (now != others_) changed_ = true;
        others_ = now;
        Nom().ThinLines = now[0];
        Nom().PlotNet = now[1];
        Shell().FullCoord = now[2];
        Engine().MasScr = now[3];
        Engine().DrawFileBox = now[4];
        Nom().PlotEl = now[5];
    } else if (caption == QStringLiteral("Файл") && doc_) {
        doc_->CoordSystem = coordSystem_->currentIndex() - 1;
        const std::optional<double> east =
            ParseDecimalField(Edit(QStringLiteral("Реф. точка Изток"))->text().toStdString());
        const std::optional<double> north =
            ParseDecimalField(Edit(QStringLiteral("Реф. точка Север"))->text().toStdString());
        // The elements keep their stored offsets.
        if (east && north && (*east != doc_->Origin.X || *north != doc_->Origin.Y)) {
            doc_->Origin.X = *east;
            doc_->Origin.Y = *north;
            doc_->Saved = 0;
        }
        FillFilePage();
    } else if (caption == QStringLiteral("Картни листове")) {
        std::array<bool, 10> ticked{};
        for (int i = 0; i < sheets_->count(); ++i)
            ticked[size_t(i)] = sheets_->item(i)->checkState() == Qt::Checked;
        Shell().Ramki = RamkiFromChecks(ticked);
        Nom().PlotIsekNet = Check(QStringLiteral("Мрежата на ИСЕК"))->isChecked();
        if (zone_ && doc_ && zone_->currentIndex() >= 0 && uint8_t(zone_->currentIndex()) != doc_->SheetKind) {
            doc_->SheetKind = uint8_t(zone_->currentIndex());
            doc_->Saved = 0;
        }
    }
    return true;
}

void TOptionPagesDlg::ClickSelect(int32_t kind, int32_t type, Qt::KeyboardModifiers keys) {
    ttypegridmodel* model = GridModel(kind);
    if (type < 0 || type >= model->Rows()) return;
    int32_t& anchor = anchors_[GridIndex(kind)];
    if (keys & Qt::ShiftModifier) {
        for (int32_t r = std::min(anchor, type); r <= std::max(anchor, type); ++r)
            model->selected[size_t(r)] = true;
    } else if (keys & Qt::ControlModifier) {
        model->selected[size_t(type)] = !model->selected[size_t(type)];
        anchor = type;
    } else {
        const bool was = model->selected[size_t(type)];
        std::fill(model->selected.begin(), model->selected.end(), false);
        model->selected[size_t(type)] = !was;
        anchor = type;
    }
    model->Refresh();
}

void TOptionPagesDlg::SelectAll(int32_t kind, bool on) {
    ttypegridmodel* model = GridModel(kind);
    std::fill(model->selected.begin(), model->selected.end(), on);
    model->Refresh();
}

void TOptionPagesDlg::EditType(int32_t kind, int32_t type) {
    ttypegridmodel* model = GridModel(kind);
    if (type < 0 || type >= model->Rows()) return;
    // The selection counts only when the clicked type belongs to it.
    std::vector<bool> selection = model->selected;
    if (!selection[size_t(type)]) selection.assign(selection.size(), false);
    Tfgraphparams editor(this, type, kind, selection);
    if (RunEditor(editor) == QDialog::Accepted) changed_ = true;
    model->Refresh();
}

void TOptionPagesDlg::PickColor(uint32_t& colour, bool mainColors) {
    const QColor chosen = QColorDialog::getColor(tpainterdevice::ToQColor(colour), this);
    if (!chosen.isValid()) return;
    colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    changed_ = true;
    if (mainColors && ColorsChanged) ColorsChanged();
    update();
}

bool TOptionPagesDlg::ApplySettings() {
    const Status applied = ApplyOptionValues(Values());
    if (!applied.ok()) {
        ShowMsgOk(applied.message());
        return false;
    }
    if (AfterApply) AfterApply();
    return true;
}

void TOptionPagesDlg::accept() {
    ApplyScaleField();
    // Every number is checked before anything is stored: first the values copied on OK,
    // then the page left (which stores its own when they are good).
    const Status checked = CheckOptionValues(Values());
    if (!checked.ok()) {
        ShowMsgOk(checked.message());
        return;
    }
    if (!LeavePage(pages_->currentIndex())) return;
    if (!ApplySettings()) return;
    QDialog::accept();
}

void TOptionPagesDlg::hideEvent(QHideEvent* event) {
    if (changed_) SetNomenclatureScale(Engine().CurrentScale);
    QDialog::hideEvent(event);
}

void TOptionPagesDlg::LoadNom() {
    const QString folder = QFileInfo(QString::fromStdString(Nom().CurNom)).absolutePath();
    const QString file = ChooseFile(false, QStringLiteral("*.nom"), folder);
    if (file.isEmpty()) return;
    // A file that cannot be read leaves the nomenclature as it was.
    std::string bytes;
    const std::string path = file.toStdString();
    tnomtables probe;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            ShowMsgOk(W1251("Не мога да отворя файла ") + Utf8ToWin1251(path));
            return;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    BuildNomDefaults(probe);
    const Status parsed = ParseNomenclature(bytes, probe, path);
    if (!parsed.ok()) {
        ShowMsgOk(parsed.message());
        return;
    }
    Nom().CurNom = path;
    const tnomreadresult read = ReadNomenclature(path);
    if (!read.Message.empty()) ShowMsgOk(read.Message);
    SetNomenclatureScale(Engine().CurrentScale);
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
    RefillGrids();
}

void TOptionPagesDlg::SaveNom() {
    const QString file = ChooseFile(true, QStringLiteral("*.nom"), QString::fromStdString(Nom().CurNom));
    if (file.isEmpty()) return;
    const std::string path = file.toStdString();
    if (std::filesystem::exists(path) && MessageBoxStd(W1251("Желаете ли да презапиша файла ") + Utf8ToWin1251(path),
                                                       mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    const Status written = WriteNomenclature(path);
    if (!written.ok()) {
        ShowMsgOk(written.message());
        return;
    }
    Nom().CurNom = path;
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
}

void TOptionPagesDlg::DefaultNom() {
    Nom().CurNom = Engine().ProgramFolder + "Quillmarsh.nom";
    const tnomreadresult read = ReadNomenclature(Nom().CurNom);
    if (!read.Message.empty()) ShowMsgOk(read.Message);
    SetNomenclatureScale(Engine().CurrentScale);
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
    RefillGrids();
}

void TOptionPagesDlg::LoadIniClicked() {
    const QString file = ChooseFile(false, QStringLiteral("*.ini"), QString::fromStdString(Engine().ProgramFolder));
    if (file.isEmpty() || !LoadIni) return;
    const Status read = LoadIni(file.toStdString());
    if (!read.ok()) {
        ShowMsgOk(read.message());
        return;
    }
    Fill();
}

void TOptionPagesDlg::SaveIniClicked() {
    const QString file = ChooseFile(true, QStringLiteral("*.ini"), QString::fromStdString(Engine().ProgramFolder));
    if (file.isEmpty() || !SaveIni) return;
    const std::string path = file.toStdString();
    if (std::filesystem::exists(path) && MessageBoxStd(W1251("Желаете ли да презапиша файла ") + Utf8ToWin1251(path),
                                                       mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;
    // What the page shows is what the file gets.
    if (!LeavePage(pages_->currentIndex())) return;
    if (!ApplySettings()) return;
    const Status written = SaveIni(path);
    if (!written.ok()) ShowMsgOk(written.message());
}

void TOptionPagesDlg::PickGsCode() {
    if (!doc_) return;
    QLineEdit* field = Edit(QStringLiteral("код на ДГС"));
    std::string code = Utf8ToWin1251(field->text().trimmed().toStdString());
    std::string name;
    if (!ForestDialogs().PickNomCode(this, doc_, code, 0, name)) return;
    field->setText(FromAnsi(code).trimmed());
    ApplyGsCode();
}

void TOptionPagesDlg::ShowKml() {
    if (!doc_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    (void)ShowKmlOfMap(*doc_, std::string(), true);
    QApplication::restoreOverrideCursor();
}

void TOptionPagesDlg::FillCadMapList() {
    const int keep = cadTemMaps_->currentRow();
    cadTemMaps_->blockSignals(true);
    cadTemMaps_->clear();
    for (int32_t i = 0; i < CadMaps().Count(); ++i) {
        const ttemmap& map = *CadMaps().Item(i);
        auto* item = new QListWidgetItem(FromAnsi(map.Name), cadTemMaps_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(map.Active ? Qt::Checked : Qt::Unchecked);
    }
    cadTemMaps_->setCurrentRow(std::min(std::max(keep, 0), cadTemMaps_->count() - 1));
    cadTemMaps_->blockSignals(false);
    FillCadClassGrid();
}

ttemmap* TOptionPagesDlg::SelectedCadMap() const {
    const int row = cadTemMaps_->currentRow();
    return row >= 0 && row < CadMaps().Count() ? CadMaps().Item(row) : nullptr;
}

// One row per class; "Код" is the class's place in the map.
void TOptionPagesDlg::FillCadClassGrid() {
    fillingCad_ = true;
    ttemmap* map = SelectedCadMap();
    const int rows = map ? map->Classes->Count() : 0;
    const int keep = cadClasses_->currentRow();
    cadClasses_->setRowCount(rows);
    auto cell = [&](int row, int column, const QString& text, bool editable = false) {
        auto* item = new QTableWidgetItem(text);
        if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        cadClasses_->setItem(row, column, item);
        return item;
    };
    for (int r = 0; r < rows; ++r) {
        const ttemrec1& c = *map->Classes->Item(r);
        const Qt::BrushStyle style = QtBrushStyles[c.Fill.BrushStyle & 7];
        cell(r, 0, QString::number(r));
        cell(r, 1, FromAnsi(c.Name));
        cell(r, 2, FromAnsi(FillKindNames()[std::min<size_t>(c.Fill.Kind, 2)]));
        cell(r, kColourColumn, QString())->setBackground(QBrush(tpainterdevice::ToQColor(c.Fill.Color), style));
        cell(r, 4, QStringLiteral("%1").arg(int(c.Fill.Percent), 3));
        cell(r, 5, Num(c.Fill.PenWidth, 2), true);
        cell(r, 6, QString::fromUtf8(BrushStyleNames[c.Fill.BrushStyle & 7]));
        cell(r, 7, c.Shown ? QString() : QStringLiteral("Не"));
        cell(r, 8, Num(c.Fill.Spacing, 1), true);
        cell(r, 9, Num(c.Fill.Angle, 1), true);
        cell(r, 10, QString())
            ->setBackground(QBrush(tpainterdevice::ToQColor(LightenColor(c.Fill.Color, c.Fill.Percent)), style));
    }
    cadClasses_->resizeColumnsToContents();
    fillingCad_ = false;
    if (rows > 0) {
        cadClasses_->setCurrentCell(std::clamp(keep, 0, rows - 1), 0);
        CadRowChosen(cadClasses_->currentRow());
    }
}

void TOptionPagesDlg::CadRowChosen(int row) {
    ttemmap* map = SelectedCadMap();
    if (!map || row < 0 || row >= map->Classes->Count()) return;
    const ttemrec1& c = *map->Classes->Item(row);
    cadFillStyle_->setCurrentIndex(c.Fill.BrushStyle & 7);
    cadHatchKind_->setCurrentIndex(std::min<int>(c.Fill.Kind, 2));
    cadPenMode_->setCurrentIndex(map->Mode & 15);
}

// "Деб.", "Растояние" and "Наклон" are edited in place; a text that is no number shows the
// stored value again.
void TOptionPagesDlg::CadCellChanged(int row, int column) {
    if (fillingCad_) return;
    ttemmap* map = SelectedCadMap();
    if (!map || row < 0 || row >= map->Classes->Count()) return;
    ttemrec1& c = *map->Classes->Item(row);
    const std::optional<double> v = ParseDecimalField(cadClasses_->item(row, column)->text().toStdString());
    if (v) {
        if (column == 5) c.Fill.PenWidth = float(*v);
        if (column == 8) c.Fill.Spacing = float(*v);
        if (column == 9) c.Fill.Angle = float(*v);
    }
    FillCadClassGrid();
}

void TOptionPagesDlg::EditCadClass(int32_t row) {
    ttemmap* map = SelectedCadMap();
    if (!map || row < 1 || row > map->Classes->Count()) return;
    Tfeditmapc editor(this, row, *map->Classes->Item(row - 1), map->Mode);
    (void)RunEditor(editor);
    FillCadClassGrid();
}

bool TOptionPagesDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == classes_ && classes_->currentColumn() == kColourColumn) {
                tordinalmap* map = SelectedMap();
                const int row = classes_->currentRow();
                if (map && row >= 0 && row + 1 < map->ClassCount()) {
                    PickColor(map->Classes[size_t(row + 1)]->Color, false);
                    FillClassGrid();
                }
                return true;
            }
            if (watched == cadClasses_ && cadClasses_->currentColumn() == kColourColumn) {
                ttemmap* map = SelectedCadMap();
                const int row = cadClasses_->currentRow();
                if (map && row >= 0 && row < map->Classes->Count()) {
                    PickColor(map->Classes->Item(row)->Fill.Color, false);
                    FillCadClassGrid();
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

tschemetexts ReadSchemeTexts() {
    const tskicasettings& sketch = SkicaSettings();
    tschemetexts texts;
    const std::array<double, 4> margins = {sketch.Lmargin, sketch.Rmargin, sketch.Tmargin, sketch.Bmargin};
    for (size_t i = 0; i < margins.size(); ++i) {
        std::string text = FormatDecimalField(margins[i], 1);
        while (text.size() < 4)
            text.insert(text.begin(), ' ');
        texts.Margins[i] = text;
    }
    texts.Scale = FormatDecimalField(Engine().CurrentScale, 0);
    return texts;
}

Result<tschemevalues> ParseSchemeTexts(const tschemetexts& texts) {
    tschemevalues values;
    for (size_t i = 0; i < texts.Margins.size(); ++i) {
        const std::string caption = W1251(SchemeMarginCaptions[i]);
        const std::optional<double> v = ParseDecimalField(texts.Margins[i]);
        if (!v) return Status(1, W1251("Невалидно число в \"") + caption + "\"");
        if (*v < 0 || *v > 15) return Status(1, W1251("Полето \"") + caption + W1251("\" трябва да е от 0 до 15 см"));
        values.Margins[i] = *v;
    }
    const std::optional<double> scale = ParseDecimalField(texts.Scale);
    if (!scale || *scale <= 0) return Status(1, W1251("Невалидно число в \"Мащаб\""));
    values.Scale = float(*scale);
    return values;
}

void StoreScheme(const tschemevalues& values) {
    tskicasettings& sketch = SkicaSettings();
    sketch.Lmargin = values.Margins[0];
    sketch.Rmargin = values.Margins[1];
    sketch.Tmargin = values.Margins[2];
    sketch.Bmargin = values.Margins[3];
    if (values.Scale != Engine().CurrentScale) SetNomenclatureScale(values.Scale);
}

bool ShowOptionPages(tafile* doc, int32_t& page, QWidget* parent, const std::function<void(TOptionPagesDlg&)>& setup) {
    TOptionPagesDlg dialog(doc, parent);
    dialog.ShowPage(page);
    if (setup) setup(dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    page = int32_t(dialog.Pages()->currentIndex());
    return ok;
}

} // namespace qm
