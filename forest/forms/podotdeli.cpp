#include "forest/forms/podotdeli.h"

#include "forest/forestrun.h"
#include "forest/forestsql.h"
#include "forest/forms/forestdialogs.h"
#include "forest/forms/recordnav.h"
#include "forest/forms/searchresults.h"
#include "forest/numbering.h"
#include "forest/podtexts.h"
#include "forest/rowlists.h"

#include "cadastre/cadcards.h"
#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/forest/keys.h"
#include "map/elements/contour.h"
#include "map/forest/afile.h"
#include "map/forms/qtstringgrid.h"
#include "mapio/kml/kmlwriter.h"
#include "mapio/wholemap/docops.h"
#include "platform/dataset/datasetaccess.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/dataset/forms/fieldbinders.h"
#include "reports/forms/gridexportdialogs.h"
#include "reports/forms/reportwindows.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/fieldfilters.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "core/textutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace qm {

namespace {

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

enum tfilter { fNone, fDigits, fEnter };

std::string Text(const QComboBox* c) {
    return ToAnsi(c->currentText());
}

void SetText(QComboBox* c, const std::string& text) {
    const QString t = FromAnsi(text);
    const int i = c->findText(t);
    if (i >= 0)
        c->setCurrentIndex(i);
    else
        c->setEditText(t);
    if (c->isEditable()) c->setEditText(t);
}

void ShowError(const Status& st) {
    if (!st.ok()) MessageBoxBg(st.message(), mtError, mbOK, 0);
}

} // namespace

TfPodotdeli::TfPodotdeli(QWidget* owner, const std::string& pod, const std::string& otdel, tafile& document)
    : QDialog(owner), doc_(document), dm_(*_DMData) {
    setObjectName(QStringLiteral("fPodotdeli"));
    orgKind_ = DocumentOrgKind(document);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QWidget;
    BuildHead(head);
    layout->addWidget(head);
    pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pages"));
    const char* titles[] = {"Сечи",  "Дървесен вид", "Бъдещ състав", "Предназначение",
                            "Почви", "Други данни",  "Координати"};
    for (int i = 0; i < 7; ++i)
        pages->addTab(BuildPage(i), Q(titles[i]));
    layout->addWidget(pages, 1);

    auto* foot = new QHBoxLayout;
    MakeRecordButtons(this, bFirst, bPrior, bNext, bLast, [this](int which) { NavClick(which); });
    for (QPushButton* b : {bFirst, bPrior, bNext, bLast})
        foot->addWidget(b);
    bShow = NamedButton("Покажи подотдел", "bShow");
    bTaks = NamedButton("Таксационно описание", "bTaks");
    bNew = NamedButton("Нов", "bNew");
    bDelete = NamedButton("Изтриване", "bDelete");
    bRenumber = NamedButton("Преномериране", "bRenumber");
    bSave = NamedButton("Запис", "bSave");
    bExit = NamedButton("Изход", "bExit");
    for (QPushButton* b : {bShow, bTaks, bNew, bDelete, bRenumber, bSave, bExit})
        foot->addWidget(b);
    layout->addLayout(foot);

    connect(bShow, &QPushButton::clicked, this, &TfPodotdeli::bShowClick);
    connect(bTaks, &QPushButton::clicked, this, [this] { RunReportWindows(11, &doc_, {}, 0, this); });
    connect(bNew, &QPushButton::clicked, this, &TfPodotdeli::bNewClick);
    connect(bDelete, &QPushButton::clicked, this, &TfPodotdeli::bDeleteClick);
    connect(bRenumber, &QPushButton::clicked, this, &TfPodotdeli::bRenumberClick);
    connect(bSave, &QPushButton::clicked, this, &TfPodotdeli::bSaveClick);
    connect(bExit, &QPushButton::clicked, this, [this] {
        WriteContourFlags();
        reject();
    });

    // Position on the key.
    const std::string o(Trim(otdel)), p(Trim(pod));
    if (!o.empty() && !p.empty()) {
        if (!GotoKey(OtdelKey(o), PodKey(p))) {
            ShowMessageBg(W1251("Не е намерен запис за Отдел:") + otdel + W1251(" подотдел:") + pod);
            dm_.tpo.First();
        }
    } else {
        dm_.tpo.First();
    }
}

TfPodotdeli::~TfPodotdeli() {
    WriteContourFlags();
}

void TfPodotdeli::BuildHead(QWidget* head) {
    auto* grid = new QGridLayout(head);
    cbo = new QComboBox;
    cbo->setObjectName(QStringLiteral("cbo"));
    cbo->setEditable(true);
    cbo->setInsertPolicy(QComboBox::NoInsert);
    InstallKeyFilter(cbo->lineEdit(), KeyFilterKind::DigitsStar);
    cbpo = new QComboBox;
    cbpo->setObjectName(QStringLiteral("cbpo"));
    cbpo->setEditable(true);
    cbpo->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(new QLabel(Q("Отдел")), 0, 0);
    grid->addWidget(cbo, 0, 1);
    grid->addWidget(new QLabel(Q("Подотдел")), 0, 2);
    grid->addWidget(cbpo, 0, 3);
    connect(cbo, &QComboBox::activated, this, [this](int) { cboChosen(Text(cbo), false); });
    connect(cbo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        cboChosen(Text(cbo), true);
        cbpo->setFocus();
    });
    // Leaving a list after typing another number moves there (Enter has done it already).
    connect(cbo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const std::string typed(Trim(Text(cbo)));
        if (!typed.empty() && PadWithText(typed, 5, " ") != lastOtdel_) cboChosen(typed, true);
    });
    connect(cbpo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const std::string typed(Trim(Text(cbpo)));
        if (!typed.empty() && PodKey(typed) != PodKey(Trim(lastPod_))) cbpoChosen(PodKey(typed));
    });
    connect(cbpo, &QComboBox::activated, this, [this](int) { cbpoChosen(Text(cbpo)); });
    connect(cbpo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        cbpo->setEditText(FromAnsi(PodKey(Trim(Text(cbpo)))));
        cbpoChosen(Text(cbpo));
    });

    int r = 1;
    AddField(head, grid, r, 0, "Площ (кв. м)", "AREA", nullptr, nullptr, 0, fNone);
    AddField(head, grid, r, 4, "Площ (ха)", "XA", nullptr, nullptr, 0, fNone);
    AddField(head, grid, r++, 8, "Площ по док. (ха)", "LAREA", nullptr, nullptr, 0, fNone);
    FieldEdit("AREA")->setReadOnly(true);
    FieldEdit("XA")->setReadOnly(true);
    AddField(head, grid, r, 0, "Горско-стопански участък", "TUcod", nullptr, nullptr, 0, fDigits);
    AddField(head, grid, r, 4, "", "tehnuna", nullptr, nullptr, 0, fNone);
    AddField(head, grid, r++, 8, "Стопански лист", "stoplist", nullptr, nullptr, 0, fNone);
    FieldEdit("TUcod")->setReadOnly(true);
    FieldEdit("tehnuna")->setReadOnly(true);
    cbSelected = new QCheckBox(Q("Избран"));
    cbShowArea = new QCheckBox(Q("Площ на подотдела"));
    bOtdel = NamedButton("Отдел", "bOtdel");
    bKml = NamedButton("KML", "bKml");
    grid->addWidget(cbSelected, 0, 4);
    grid->addWidget(cbShowArea, 0, 5);
    grid->addWidget(bOtdel, 0, 6);
    grid->addWidget(bKml, 0, 7);
    connect(bOtdel, &QPushButton::clicked, this, &TfPodotdeli::bOtdelClick);
    connect(bKml, &QPushButton::clicked, this, [this] {
        if (doc_.CurPod) (void)ShowKmlOfPodotdel(*doc_.CurPod, doc_.Origin.X, doc_.Origin.Y, doc_.CoordSystem);
    });
    struct tc {
        const char *caption, *field, *ds, *key;
        int browse;
    };
    const tc codes[] = {
        {"Вид територия", "VT", "dsNVT", "VT", 0},
        {"Вид собств.", "VS", "dsNVS", "VS", 0},
        {"Землище", "ZEML", "dsZE", "ZEML", 11},
        {"Вид гори", "VG", "dsNVG", "VG", 0},
        {"Вид подотдел", "VP", "dsNVP", "VP", 2},
        {"Стоп. клас", "KLAS", "dsNKLAS", "KLAS", 4},
        {"Област", "OBLAST", "dsNOBLAST", "OBLAST", 0},
        {"Подпояс", "PODPOAS", "dsNPODPOAS", "PODPOAS", 0},
        {"Височина (м)", "WISO", nullptr, nullptr, 0},
        {"Изложение", "IZL", "dsNIZL", "IZL", 0},
        {"Релеф", "RELEF", "dsNRELEF", "RELEF", 0},
        {"Наклон (%)", "NAKLON", nullptr, nullptr, 0},
        {"Месторастене", "MESTORASTE", "dsNMESTO", "MESTORASTE", 5},
        {"Строеж", "STROEJ", "dsNSTROEJ", "STROEJ", 0},
        {"Състояние", "STATUS", "dsNSAST", "SAST", 0},
    };
    int i = 0;
    for (const tc& c : codes) {
        AddField(head, grid, r + i / 2, (i % 2) * 6, c.caption, c.field, c.ds, c.key, c.browse, fDigits,
                 std::string_view(c.field) == "ZEML" ? "ZEML;NAME" : nullptr);
        ++i;
    }
}

QWidget* TfPodotdeli::BuildPage(int page) {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    auto rowButtons = [&](QTableView*& view, DataSetModel*& model, tdataset& ds,
                          const std::vector<TitledDataSetModel::tcolumn>& columns, auto onNew, auto onEdit,
                          auto onDelete) {
        view = new QTableView;
        auto* titled = new TitledDataSetModel(view);
        titled->SetDataSet(&ds);
        titled->SetTitledColumns(columns);
        model = titled;
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        new DataGridLink(view, model);
        InstallWheelToArrowKeys(view);
        connect(view, &QTableView::doubleClicked, this, onEdit);
        grid->addWidget(view, 0, 0, 1, 3);
        QPushButton* n = NamedButton("Нов", page == pgDV ? "bNewDV" : "bNewCO");
        QPushButton* e = NamedButton("Редакция", page == pgDV ? "bEditDV" : "bEditCO");
        QPushButton* d = NamedButton("Изтриване", page == pgDV ? "bDeleteDV" : "bDeleteCO");
        connect(n, &QPushButton::clicked, this, onNew);
        connect(e, &QPushButton::clicked, this, onEdit);
        connect(d, &QPushButton::clicked, this, onDelete);
        grid->addWidget(n, 1, 0);
        grid->addWidget(e, 1, 1);
        grid->addWidget(d, 1, 2);
    };
    switch (page) {
    case pgSech:
        AddField(w, grid, 0, 0, "Сеч в %", "SECH", nullptr, nullptr, 0, fNone);
        AddField(w, grid, 0, 6, "Година на сечта", "SECHGOD", nullptr, nullptr, 0, fDigits);
        for (int i = 1; i <= 10; ++i) {
            const std::string caption = "Сеч " + std::to_string(i), field = "SECH" + std::to_string(i);
            AddField(w, grid, 1 + (i - 1) / 2, ((i - 1) % 2) * 6, caption.c_str(), field.c_str(), "dsNSECH", "SECH", 3,
                     fDigits);
        }
        break;
    case pgDV:
        rowButtons(gridDV, modelDV_, dm_.qDV,
                   {{"dvname", "Дървесен вид"},
                    {"etname", "Етаж"},
                    {"U", "Участие"},
                    {"prname", "Произход"},
                    {"W", "Възраст"},
                    {"P", "Пълнота"},
                    {"H", "Височина"},
                    {"B", "Бонитет"},
                    {"D", "Диаметър"},
                    {"HOARD", "Запас"},
                    {"HOARDH", "Запас/ха"},
                    {"HOARDM", "Метод..."},
                    {"HOARDK", "Запас с клони"},
                    {"USAGE", "Ползване"},
                    {"USAGEK", "Ползване с клони"},
                    {"DAMRANGE", "Степен на повреда"},
                    {"damagename", "Повреда"}},
                   &TfPodotdeli::dvNew, &TfPodotdeli::dvEdit, &TfPodotdeli::dvDelete);
        gridDV->setObjectName(QStringLiteral("gridDV"));
        break;
    case pgCO:
        rowButtons(gridCO, modelCO_, dm_.qCO,
                   {{"dvname", "Дървесен вид"},
                    {"U", "Участие"},
                    {"B", "Бонитет"},
                    {"AR", "Площ в ха"},
                    {"SHEMAL", "Схема на залесяване"}},
                   &TfPodotdeli::coNew, &TfPodotdeli::coEdit, &TfPodotdeli::coDelete);
        gridCO->setObjectName(QStringLiteral("gridCO"));
        break;
    case pgPred:
        for (int i = 1; i <= 10; ++i) {
            const std::string caption = "Предназначение " + std::to_string(i), field = "PRED" + std::to_string(i);
            AddField(w, grid, (i - 1) / 2, ((i - 1) % 2) * 6, caption.c_str(), field.c_str(), "dsNPRED", "PRED", 6,
                     fDigits);
        }
        break;
    case pgSoil: {
        struct tc {
            const char *caption, *field, *ds, *key;
            int browse;
            int filter;
        };
        const tc soil[] = {
            {"Почва", "POCHVA", "dsNPOCHVA", "POCHVA", 9, fDigits},
            {"Мех. състав", "MEHS", "dsNMEHSAST", "SASTAV", 0, fDigits},
            {"Каменливост", "KAMEN", "dsNKAMEN", "KAMEN", 0, fDigits},
            {"Плътност", "PLATNOST", "dsNDENS", "DENSITY", 0, fDigits},
            {"Влажност", "WLAJNOST", "dsNVL", "VLAGA", 0, fDigits},
            {"Eрозия", "EROZIA", "dsNEROZIA", "EROZIA", 0, fDigits},
            {"Осн. скала", "OSNSKALA", "dsNOSS", "OSS", 8, fDigits},
            {"Нелесопригодност (%)", "NELESO", nullptr, nullptr, 0, fDigits},
            {"Богатство", "BOGAT", "dsNBOG", "BOG", 0, fDigits},
            {"Дълбочина", "DEPTH", "dsNDEPTH", "DEPTH", 0, fDigits},
            {"Вид ерозия1", "EROSION1", "dsNVIDERO", "EROZIA", 0, fDigits},
            {"Вид ерозия2", "EROSION2", "dsNVIDERO", "EROZIA", 0, fDigits},
            {"Пояснение на ероз.1", "EXPLAN1", nullptr, nullptr, 0, fNone},
            {"Пояснение на ероз.2", "EXPLAN2", nullptr, nullptr, 0, fNone},
            {"Почвоподг. 1", "PCP1", "dsNPPOD", "PODG", 7, fDigits},
            {"Почвоподг. 2", "PCP2", "dsNPPOD", "PODG", 7, fDigits},
            {"Площ почв. 1", "PCPAREA1", nullptr, nullptr, 0, fNone},
            {"Площ почв. 2", "PCPAREA2", nullptr, nullptr, 0, fNone},
        };
        int i = 0;
        for (const tc& c : soil) {
            AddField(w, grid, i / 2, (i % 2) * 6, c.caption, c.field, c.ds, c.key, c.browse, c.filter);
            ++i;
        }
        break;
    }
    case pgOther: {
        AddField(w, grid, 0, 0, "Цел на произв.", "PURPOS", "dsNCELZA", "CEL", 0, fDigits);
        AddField(w, grid, 0, 6, "Смесване", "MERGE", "dsNSMES", "SMES", 0, fDigits);
        AddField(w, grid, 1, 0, "Паша", "PASHA", "dsNPASHA", "PASHA", 0, fDigits);
        AddField(w, grid, 1, 6, "Схема на залесяване", "SHEMAL", nullptr, nullptr, 0, fEnter);
        AddField(w, grid, 2, 0, "Схема на сегашен състав", "SHEMA", nullptr, nullptr, 0, fEnter);
        AddField(w, grid, 2, 6, "Правостъбленост (%)", "STALK", nullptr, nullptr, 0, fDigits);
        AddField(w, grid, 3, 0, "Охранителен участък", "SECSECT", nullptr, nullptr, 0, fDigits);
        AddField(w, grid, 3, 6, "Насока на залесяване", "NASOKA", "dsNCELZA", "CEL", 0, fDigits);
        AddField(w, grid, 4, 0, "Местообитание", "MESTOOB", "dsnnatob", "MESTOOB", 15, fDigits);
        cbNaturaH = new QCheckBox(Q("Натура 2000 за местообитание"));
        cbNaturaB = new QCheckBox(Q("Натура 2000 за птици"));
        grid->addWidget(cbNaturaH, 5, 0, 1, 2);
        AddField(w, grid, 6, 0, "Зона", "ZONANH", "dsNN2kH", "COD", 13, fDigits, "COD;IME");
        grid->addWidget(cbNaturaB, 7, 0, 1, 2);
        AddField(w, grid, 8, 0, "Зона", "ZONANB", "dsNN2kB", "COD", 14, fDigits, "COD;IME");
        for (const char* z : {"ZONANH", "ZONANB"})
            connect(FieldEdit(z), &QLineEdit::editingFinished, this, &TfPodotdeli::setcheckboxes);
        break;
    }
    case pgCoords: {
        vertices = new QTableWidget;
        vertices->setObjectName(QStringLiteral("vertices"));
        vertices->setEditTriggers(QAbstractItemView::NoEditTriggers);
        vertices->horizontalHeader()->hide();
        vertices->verticalHeader()->hide();
        grid_ = std::make_unique<tqtstringgrid>(vertices);
        grid->addWidget(vertices, 0, 0, 1, 3);
        cbGeo = new QCheckBox(Q("Географски координати"));
        bExcel = NamedButton("Експорт към EXCEL", "bExcel");
        bWord = NamedButton("Експорт към WORD", "bWord");
        connect(bExcel, &QPushButton::clicked, this, [this] { (void)ExportExcel(); });
        connect(bWord, &QPushButton::clicked, this, [this] { (void)ExportWord(); });
        grid->addWidget(cbGeo, 1, 0);
        grid->addWidget(bExcel, 1, 1);
        grid->addWidget(bWord, 1, 2);
        connect(cbGeo, &QCheckBox::toggled, this, [this](bool on) {
            if (Engine().ShowGeoCoords == on) return;
            Engine().ShowGeoCoords = on;
            if (dm_.tpo.HasRecord())
                PodPointsToGrid(doc_, MapTextOfKey(lastOtdel_), MapTextOfKey(lastPod_), false, *grid_);
        });
        vertexMenu_ = new QMenu(vertices);
        vertexMenu_->addAction(Q("Редакция"));
        vertexMenu_->addAction(Q("Експорт към  WORD"), this, [this] { (void)ExportWord(); });
        vertexMenu_->addAction(Q("Експорт към  EXCEL"), this, [this] { (void)ExportExcel(); });
        vertexMenu_->addAction(Q("Експорт в *.txt"), this, [this] { (void)ExportText(); });
        vertexMenu_->addAction(QStringLiteral("KML"))->setVisible(false);
        connect(vertexMenu_->addAction(QStringLiteral("Copy to Clipboard")), &QAction::triggered, this,
                &TfPodotdeli::CopyToClipboard);
        vertices->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(vertices, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { vertexMenu_->popup(vertices->viewport()->mapToGlobal(at)); });
        break;
    }
    default:
        break;
    }
    return w;
}

void TfPodotdeli::AddField(QWidget* parent, QGridLayout* grid, int row, int col, const char* caption, const char* field,
                           const char* ds, const char* key, int browse, int filter, const char* listFields) {
    grid->addWidget(new QLabel(Q(caption)), row, col);
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("e") + QString::fromLatin1(field));
    grid->addWidget(edit, row, col + 1);
    new DataEditBinder(edit, &dm_.tpo, field);
    LabelBoundField(&dm_.tpo, field, Q(caption));
    if (filter == fDigits)
        InstallKeyFilter(edit, KeyFilterKind::Digits);
    else if (filter == fEnter)
        InstallKeyFilter(edit, KeyFilterKind::EnterNext);
    edits_.emplace_back(field, edit);
    if (ds) {
        tdataset* list = std::string_view(ds) == "dsZE" ? &dm_.tZE : (_dmNom ? _dmNom->DataSource(ds) : nullptr);
        if (list) {
            auto* combo = new QComboBox;
            grid->addWidget(combo, row, col + 2, 1, 2);
            const std::string fields = listFields ? listFields : std::string(key) + ";NAME";
            auto* lookup = new DataLookupCombo(combo, list, key, fields, 1);
            lookup->BindField(&dm_.tpo, field);
            connect(edit, &QLineEdit::editingFinished, lookup,
                    [edit, lookup] { lookup->SetKeyValue(static_cast<double>(ValIntTrim4(ToAnsi(edit->text())))); });
            const std::string f(field);
            if (f == "ZONANH" || f == "ZONANB")
                connect(lookup, &DataLookupCombo::keyChosen, this, &TfPodotdeli::setcheckboxes);
        }
    }
    if (browse > 0) {
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QStringLiteral("b") + QString::fromLatin1(field));
        grid->addWidget(b, row, col + 4);
        const std::string f(field);
        connect(b, &QPushButton::clicked, this, [this, f, browse] { Browse(f, browse); });
    }
    (void)parent;
}

QLineEdit* TfPodotdeli::FieldEdit(const std::string& field) const {
    for (const auto& [name, edit] : edits_)
        if (name == field) return edit;
    return nullptr;
}

std::string TfPodotdeli::Code() const {
    return dm_.Prefix();
}

std::string TfPodotdeli::Folder() const {
    return dm_.tpo.DatabaseName();
}

bool TfPodotdeli::GotoKey(const std::string& otdel, const std::string& pod) {
    if (!dm_.tpo.Active()) return false;
    try {
        return dm_.tpo.Locate("OTDEL;POD", {otdel, pod});
    } catch (const std::out_of_range&) {
        return false;
    }
}

void TfPodotdeli::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    fillcb1();
    podotdeliscroll();
    NavEnable();
    lastOtdel_ = Text(cbo);
    if (auto* p = FindStateItemAs<twinstatetab>(Engine().FormPlacements, "fPodotdeli")) {
        QtPlacementForm form(this);
        QtPlacementPages tabs(pages);
        p->ApplyToForm(form, tabs);
    }
    for (int guard = 0; guard < pages->count() && !pages->isTabVisible(pages->currentIndex()); ++guard)
        pages->setCurrentIndex((pages->currentIndex() + 1) % pages->count());
}

void TfPodotdeli::NavEnable() {
    EnableRecordButtons(dm_.tpo, bFirst, bPrior, bNext, bLast);
}

void TfPodotdeli::fillcb1() {
    cbo->clear();
    if (!dm_.tOtdeli.Active()) return;
    std::set<std::string> withPods;
    if (dm_.tpo.Active())
        for (const std::string& s : FieldTexts(dm_.tpo, "OTDEL"))
            withPods.insert(std::string(TrimRight(s)));
    std::vector<std::string> items;
    for (const std::string& s : FieldTexts(dm_.tOtdeli, "OTDEL"))
        if (withPods.count(std::string(TrimRight(s)))) items.push_back(s);
    AddSorted(cbo, std::move(items));
}

void TfPodotdeli::fillcb2() {
    cbpo->clear();
    if (!dm_.tOTPOD.Active()) return;
    AddSorted(cbpo, FieldTexts(dm_.tOTPOD, "POD"));
}

bool TfPodotdeli::showhide() {
    const tpodlayout layout = PodLayoutOf(Text(cbpo));
    if (layout == tpodlayout::Unchanged) return false;
    const bool full = layout == tpodlayout::Full;
    pages->setTabVisible(pgSech, full);
    pages->setTabVisible(pgDV, full);
    if (pages->isTabVisible(pgCO) == full) return false;
    pages->setTabVisible(pgCO, full);
    fullLayout_ = full;
    return true;
}

void TfPodotdeli::podotdeliscroll() {
    const bool has = dm_.tpo.Active() && dm_.tpo.HasRecord();
    const std::string otdel = has ? FieldText(dm_.tpo, "OTDEL") : std::string();
    const std::string pod = has ? FieldText(dm_.tpo, "POD") : std::string();
    // 1-2. The number lists.
    SetText(cbo, otdel);
    if (otdel != lastOtdel_) {
        if (dm_.tOtdeli.Active()) (void)dm_.tOtdeli.Locate("OTDEL", {otdel});
        fillcb2();
    }
    lastOtdel_ = otdel;
    SetText(cbpo, pod);
    // 3-4. The page layout.
    if (pages->isTabVisible(pgSech))
        ForestRun().FullLayoutPage = pages->currentIndex();
    else
        ForestRun().ReducedLayoutPage = pages->currentIndex();
    if (showhide()) {
        const int page = fullLayout_ ? ForestRun().FullLayoutPage : ForestRun().ReducedLayoutPage;
        if (page >= 0 && page < pages->count() && pages->isTabVisible(page)) pages->setCurrentIndex(page);
    }
    if (!pages->isTabVisible(pages->currentIndex()))
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i)) {
                pages->setCurrentIndex(i);
                break;
            }
    // 5. The row lists.
    setdv(otdel, pod);
    setfuturemembers(PadWithText(otdel, 5, " "), pod);
    // 6-7. The map.
    if (has) doc_.GotoOtdelPod(MapTextOfKey(otdel), MapTextOfKey(pod), true);
    const tcontour* contour = has ? doc_.CurPod : nullptr;
    cbSelected->setChecked(contour && contour->Selected);
    cbShowArea->setChecked(contour && contour->ShowArea);
    // 8. Natura.
    cbNaturaB->setChecked(has && dm_.tpo.FindField("NATURAB") && dm_.tpo.FieldByName("NATURAB").AsInteger() == 1);
    cbNaturaH->setChecked(has && dm_.tpo.FindField("NATURAH") && dm_.tpo.FieldByName("NATURAH").AsInteger() == 1);
    // 9. Caption.
    setWindowTitle(FromAnsi(PodFormCaption(otdel, pod, orgKind_, doc_.Gs.get())));
    // 10-11.
    lastPod_ = pod;
    saved_.clear();
    if (has) SaveRecordValues(tdatasetaccess(dm_.tpo), saved_);
    // 12-13. The vertex list.
    if (has)
        PodPointsToGrid(doc_, MapTextOfKey(otdel), MapTextOfKey(pod), false, *grid_);
    else
        vertices->setRowCount(0);
    const QSignalBlocker block(cbGeo);
    cbGeo->setChecked(Engine().ShowGeoCoords);
}

void TfPodotdeli::WriteContourFlags() {
    if (!doc_.CurPod) return;
    doc_.CurPod->Selected = cbSelected->isChecked() ? 1 : 0;
    doc_.CurPod->ShowArea = cbShowArea->isChecked() ? 1 : 0;
}

bool TfPodotdeli::PostNatura() {
    // Without a current row (an empty project) there is nothing to write.
    if (!dm_.tpo.Active() || !dm_.tpo.HasRecord() || !dm_.tpo.FindField("NATURAB")) return true;
    int b = cbNaturaB->isChecked() ? 1 : 0;
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANB")->text())) > 0) b = 1;
    int h = cbNaturaH->isChecked() ? 1 : 0;
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANH")->text())) > 0) h = 1;
    tfield& fb = dm_.tpo.FieldByName("NATURAB");
    tfield& fh = dm_.tpo.FieldByName("NATURAH");
    // A blank flag is 0: writing 0 over it would count as a change of the row.
    Status st;
    if (fb.AsInteger() != b || fh.AsInteger() != h) {
        st = dm_.tpo.Edit();
        if (st.ok() && fb.AsInteger() != b) st = fb.SetAsInteger(b);
        if (st.ok() && fh.AsInteger() != h) st = fh.SetAsInteger(h);
    }
    if (st.ok() && dm_.tpo.State() == tdatasetstate::Edit) st = dm_.tpo.Post();
    if (!st.ok()) {
        ShowError(st);
        return false;
    }
    return true;
}

bool TfPodotdeli::podotdelibeforescroll() {
    WriteContourFlags();
    if (!dm_.tpo.Active() || !dm_.tpo.HasRecord()) return true;
    // A value the table refused keeps the row in edit and the form where it is.
    if (!PostNatura()) return false;
    return ConfirmRecordChanges(dm_.tpo, saved_, [this] { return PodChangeQuestion(Text(cbo), Text(cbpo)); });
}

void TfPodotdeli::undoeditpodotdel() {
    RestoreRecord(dm_.tpo, saved_);
}

void TfPodotdeli::setdv(const std::string& otdel, const std::string& pod) {
    if (Trim(otdel).empty() || Trim(pod).empty()) return;
    tquery& q = dm_.qDV;
    q.Close();
    q.SetDatabaseName(Folder());
    q.SetSQL(RowListSelect(trowlist::dv, Code()));
    q.SetParam(1, PadWithText(otdel, 5, " "));
    q.SetParam(2, pod);
    ShowError(q.Open());
}

void TfPodotdeli::setfuturemembers(const std::string& otdel, const std::string& pod) {
    if (Trim(otdel).empty() || Trim(pod).empty()) return;
    tquery& q = dm_.qCO;
    q.Close();
    q.SetDatabaseName(Folder());
    q.SetSQL(RowListSelect(trowlist::co, Code()));
    q.SetParam(1, PadWithText(otdel, 5, " "));
    q.SetParam(2, pod);
    ShowError(q.Open());
}

bool TfPodotdeli::podexists(const std::string& otdel, const std::string& pod) {
    return PodExists({Folder(), Code(), dm_.tpo.TableName()}, otdel, pod);
}

void TfPodotdeli::setcheckboxes() {
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANH")->text())) > 0) cbNaturaH->setChecked(true);
    if (ValIntTrim4(ToAnsi(FieldEdit("ZONANB")->text())) > 0) cbNaturaB->setChecked(true);
}

void TfPodotdeli::NavClick(int which) {
    if (!podotdelibeforescroll()) return;
    NavigateRecords(dm_.tpo, which, bFirst, bPrior, bNext, bLast);
    podotdeliscroll();
}

void TfPodotdeli::cboChosen(const std::string& text, bool typed) {
    const std::string key = typed ? PadWithText(Trim(text), 5, " ") : text;
    const tbookmark saved = dm_.tpo.GetBookmark();
    if (dm_.tOtdeli.Active()) (void)dm_.tOtdeli.Locate("OTDEL", {key});
    fillcb2();
    const std::string pod = cbpo->count() > 0 ? ToAnsi(cbpo->itemText(0)) : std::string();
    if (!GotoKey(key, pod) && saved) (void)dm_.tpo.GotoBookmark(saved);
    podotdeliscroll();
    showhide();
}

void TfPodotdeli::cbpoChosen(const std::string& text) {
    (void)GotoKey(PadWithText(Trim(Text(cbo)), 5, " "), text);
    podotdeliscroll();
}

std::vector<int32_t> TfPodotdeli::ListNumbers(tdataset& list, int& current) {
    std::vector<int32_t> numbers;
    current = list.Active() ? list.RecNo() : -1;
    if (!list.Active()) return numbers;
    tfield* f = list.FindField("NUMBER");
    if (!f) return numbers;
    for (int i = 0, n = list.RecordCount(); i < n; ++i) {
        const DbfValue v = list.ValueAt(i, *f);
        const double* d = std::get_if<double>(&v);
        numbers.push_back(d ? static_cast<int32_t>(*d) : 0);
    }
    return numbers;
}

void TfPodotdeli::dvNew() {
    int position = ipEnd;
    if (!ForestDialogs().InputInsMethod(this, position)) return;
    int current = -1;
    const std::vector<int32_t> numbers = ListNumbers(dm_.qDV, current);
    const tinsplan plan = InsertPlan(position, numbers, current);
    trecdv rec;
    ClearRecDV(rec);
    rec.OTDEL = lastOtdel_;
    rec.POD = lastPod_;
    rec.NUMBER = plan.number;
    if (!ForestDialogs().EditRecDV(this, rec)) return;
    ShowError(InsertDVRow(Folder(), Code(), plan, rec));
    setdv(lastOtdel_, lastPod_);
}

void TfPodotdeli::dvEdit() {
    if (!dm_.qDV.Active() || dm_.qDV.IsEmpty()) return;
    const std::string otdel = FieldText(dm_.qDV, "OTDEL"), pod = FieldText(dm_.qDV, "POD");
    const int32_t number = dm_.qDV.FieldByName("NUMBER").AsInteger();
    trecdv rec;
    ClearRecDV(rec);
    ReadRecDV(rec, dm_.qDV);
    if (!ForestDialogs().EditRecDV(this, rec)) return;
    ShowError(UpdateDVRow(Folder(), Code(), rec, otdel, pod, number));
    setdv(otdel, pod);
}

void TfPodotdeli::dvDelete() {
    if (!dm_.qDV.Active() || dm_.qDV.IsEmpty()) return;
    const std::string q = W1251("Сигурни ли сте че искате да изтриете записа за дървесен вид за отдел ") + Text(cbo) +
                          W1251(" подотдел ") + Text(cbpo) + "?";
    if (MessageBoxBg(q, mtConfirmation, mbYesNo, 0) != mrYes) return;
    ShowError(
        DeleteRow(Folder(), trowlist::dv, Code(), lastOtdel_, lastPod_, dm_.qDV.FieldByName("NUMBER").AsInteger()));
    setdv(lastOtdel_, lastPod_);
}

void TfPodotdeli::coNew() {
    int position = ipEnd;
    if (!ForestDialogs().InputInsMethod(this, position)) return;
    int current = -1;
    const std::vector<int32_t> numbers = ListNumbers(dm_.qCO, current);
    const tinsplan plan = InsertPlan(position, numbers, current);
    trecco rec;
    ClearRecCO(rec);
    rec.OTDEL = lastOtdel_;
    rec.POD = lastPod_;
    rec.NUMBER = plan.number;
    if (!ForestDialogs().EditRecCO(this, rec)) return;
    ShowError(InsertCORow(Folder(), Code(), plan, rec));
    setfuturemembers(lastOtdel_, lastPod_);
}

void TfPodotdeli::coEdit() {
    if (!dm_.qCO.Active() || dm_.qCO.IsEmpty()) return;
    trecco rec;
    ClearRecCO(rec);
    ReadRecCO(rec, dm_.qCO);
    const int32_t number = rec.NUMBER;
    if (!ForestDialogs().EditRecCO(this, rec)) return;
    ShowError(UpdateCORow(Folder(), Code(), rec, lastOtdel_, lastPod_, number));
    setfuturemembers(lastOtdel_, lastPod_);
}

void TfPodotdeli::coDelete() {
    if (!dm_.qCO.Active() || dm_.qCO.IsEmpty()) return;
    const std::string q = W1251("Сигурни ли сте че искате да изтриете записа за бъдещ състав за отдел ") + Text(cbo) +
                          W1251(" подотдел ") + Text(cbpo) + "?";
    if (MessageBoxBg(q, mtConfirmation, mbYesNo, 0) != mrYes) return;
    ShowError(
        DeleteRow(Folder(), trowlist::co, Code(), lastOtdel_, lastPod_, dm_.qCO.FieldByName("NUMBER").AsInteger()));
    setfuturemembers(lastOtdel_, lastPod_);
}

void TfPodotdeli::Browse(const std::string& field, int list) {
    QLineEdit* edit = FieldEdit(field);
    if (!edit || !dm_.tpo.HasRecord()) return;
    std::string code = ToAnsi(edit->text()), name;
    if (!ForestDialogs().PickNomCode(this, &doc_, code, list, name)) return;
    const bool onlyChanged = field.rfind("SECH", 0) == 0 || field.rfind("PRED", 0) == 0 || field == "ZEML";
    if (onlyChanged && ValIntTrim4(code) == ValIntTrim4(ToAnsi(edit->text()))) return;
    Status st = dm_.tpo.Edit();
    if (st.ok()) st = dm_.tpo.FieldByName(field).SetAsString(code);
    if (st.ok()) st = dm_.tpo.Post();
    ShowError(st);
    if (field == "ZONANH" || field == "ZONANB") setcheckboxes();
}

void TfPodotdeli::CopyToClipboard() {
    const int row = vertices->currentRow();
    if (row < 1) return;
    QApplication::clipboard()->setText(FromAnsi(VertexClipboardText(*grid_, grid_->RowCount())));
}

tgridview TfPodotdeli::VertexView() const {
    tgridview view{grid_.get(), vertices->columnCount(), vertices->rowCount(), {}};
    for (int c = 0; c < view.cols; ++c)
        view.colWidths.push_back(vertices->columnWidth(c));
    return view;
}

std::string TfPodotdeli::VertexTitle() const {
    return W1251("Координати на точки за отдел ") + TrimSpaces(lastOtdel_) + W1251(" подотдел номер ") +
           TrimSpaces(lastPod_);
}

bool TfPodotdeli::ExportExcel() {
    // A star of the keys becomes a blank, so "*1" gives "1" in the file name.
    auto unstar = [](std::string text) {
        std::replace(text.begin(), text.end(), '*', ' ');
        return TrimSpaces(text);
    };
    const std::string otdel = unstar(lastOtdel_), pod = unstar(lastPod_);
    const std::string code = doc_.Gs ? TrimSpaces(doc_.Gs->code) : std::string();
    const std::string name = doc_.Gs ? doc_.Gs->name : std::string();
    const std::string header =
        W1251("Координати на точки за отдел номер ") + otdel + W1251(" подотдел ") + pod + W1251(" в ") + name;
    return ExportGridToExcelLeDialog(this, VertexView(), doc_.FileName, header,
                                     Win1251ToUtf8(code + "o" + otdel + "p" + pod + "coor"), 0, code, name);
}

std::string TfPodotdeli::ExportWord() {
    return StringGridToWordDialog(this, VertexView(), VertexTitle(), doc_.FileName, "pod_coo.rtf");
}

bool TfPodotdeli::ExportText() {
    return StringGridToTextFileDialog(doc_.FileName, "pod_coo.txt", VertexView(), {1, 2, 3, 4}, VertexTitle());
}

void TfPodotdeli::bShowClick() {
    if (dm_.tpo.HasRecord()) doc_.GotoOtdelPod(MapTextOfKey(lastOtdel_), MapTextOfKey(lastPod_), true);
}

void TfPodotdeli::bSaveClick() {
    if (!PostNatura()) return;
    QDialog::done(QDialog::Accepted);
}

void TfPodotdeli::done(int result) {
    if (result != QDialog::Accepted && !podotdelibeforescroll()) return;
    if (auto* p = FindStateItemAs<twinstatetab>(Engine().FormPlacements, "fPodotdeli")) {
        QtPlacementForm form(this);
        QtPlacementPages tabs(pages);
        p->ReadFromForm(form, tabs);
    }
    QDialog::done(result);
}

void TfPodotdeli::bOtdelClick() {
    // The compartment form may delete or renumber this row: come back by key.
    const std::string otdel = lastOtdel_, pod = lastPod_;
    // What was typed goes into this row now, not into whatever row stands here afterwards.
    if (dm_.tpo.State() == tdatasetstate::Edit) ShowError(dm_.tpo.Post());
    // The form stays up under the other one: hiding a modal window ends it.
    ForestDialogs().OpenOtdelForm(this, doc_, OtdelKey(Trim(otdel)));
    (void)dm_.tpo.Refresh();
    (void)dm_.tOtdeli.Refresh();
    if (!GotoKey(otdel, pod)) dm_.tpo.First();
    fillcb1();
    lastOtdel_.clear();
    podotdeliscroll();
    NavEnable();
}

// ---- numbering (new, delete, renumber) ----

void TfPodotdeli::bNewClick() {
    std::string otdel = lastOtdel_, pod;
    if (ForestDialogs().InputOtdelPod(this, otdel, pod, false)) {
        const tinventory inv{Folder(), Code(), dm_.tpo.TableName()};
        Status st;
        if (!OtdelExists(inv, otdel)) {
            st = dm_.tOtdeli.Append();
            if (st.ok()) st = dm_.tOtdeli.FieldByName("OTDEL").SetAsString(otdel);
            if (st.ok()) st = dm_.tOtdeli.Post();
            if (!st.ok()) dm_.tOtdeli.Cancel();
        }
        if (st.ok() && !podexists(otdel, pod)) {
            st = dm_.tpo.Append();
            if (st.ok()) st = dm_.tpo.FieldByName("OTDEL").SetAsString(otdel);
            if (st.ok()) st = dm_.tpo.FieldByName("POD").SetAsString(pod);
            for (const std::string& f : NewPodZeroFields())
                if (st.ok())
                    if (tfield* field = dm_.tpo.FindField(f)) st = field->SetAsInteger(0);
            if (st.ok()) st = dm_.tpo.Post();
            if (!st.ok()) dm_.tpo.Cancel();
            (void)dm_.tOTPOD.Refresh();
        }
        fillcb1();
        lastOtdel_.clear(); // the sub-compartment list is filled again
        ShowError(st);
    }
    podotdeliscroll();
    NavEnable();
}

void TfPodotdeli::bDeleteClick() {
    if (!dm_.tpo.HasRecord()) return;
    const std::string otdelText = Text(cbo), podText = Text(cbpo);
    if (MessageBoxBg(W1251("Наистина ли желаете да изтриете информацията за отдел ") + otdelText + W1251(" подотдел ") +
                         podText + "?",
                     mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    const tinventory inv{Folder(), Code(), dm_.tpo.TableName()};
    // Refuse before the map changes when a table cannot take the change.
    if (Status st = CheckTablesWritable(inv.folder, {inv.poTable, inv.CoTable(), inv.DvTable()}); !st.ok()) {
        ShowError(st);
        return;
    }
    if (MessageBoxBg(W1251("Желаете ли информацията за отдел ") + otdelText + W1251(" подотдел ") + podText +
                         W1251(" да бъде изтрита и от графиката?"),
                     mtConfirmation, mbYesNo, 0) == mrYes)
        DeletePodAreas(doc_, MapTextOfKey(otdelText), MapTextOfKey(podText));
    // The row to come back to: the next, or the previous one after the last.
    const std::string otdel = FieldText(dm_.tpo, "OTDEL"), pod = FieldText(dm_.tpo, "POD");
    std::string backOtdel, backPod;
    const int at = dm_.tpo.RecNo();
    const int count = dm_.tpo.RecordCount();
    const int back = at + 1 < count ? at + 1 : at - 1;
    if (back >= 0) {
        const DbfValue o = dm_.tpo.ValueAt(back, dm_.tpo.FieldByName("OTDEL"));
        const DbfValue p = dm_.tpo.ValueAt(back, dm_.tpo.FieldByName("POD"));
        if (const auto* s = std::get_if<std::string>(&o)) backOtdel = *s;
        if (const auto* s = std::get_if<std::string>(&p)) backPod = *s;
    }
    const Status st = DeletePodRows(inv, otdel, pod);
    (void)dm_.tpo.Refresh();
    if (!GotoKey(backOtdel, backPod)) dm_.tpo.First();
    (void)dm_.tOTPOD.Refresh();
    fillcb1();
    lastOtdel_.clear();
    podotdeliscroll();
    NavEnable();
    ShowError(st);
}

void TfPodotdeli::bRenumberClick() {
    if (!dm_.tpo.HasRecord()) return;
    std::string otdel = lastOtdel_, pod = lastPod_;
    if (!ForestDialogs().InputOtdelPod(this, otdel, pod, false)) return;
    // A new compartment with the same sub-compartment number is a change too.
    const bool sameOtdel = OtdelKey(otdel) == OtdelKey(lastOtdel_);
    if (sameOtdel && PodKey(Trim(pod)) == PodKey(Trim(lastPod_))) return;
    const tinventory inv{Folder(), Code(), dm_.tpo.TableName()};
    if (podexists(otdel, pod)) {
        ShowMessageBg(W1251("Вече съществъва такъв подотдел в базата данни."));
    } else if (Status check =
                   CheckTablesWritable(inv.folder, {inv.OTable(), inv.poTable, inv.CoTable(), inv.DvTable()});
               !check.ok()) {
        ShowError(check);
        return;
    } else {
        const std::string oldOtdel = lastOtdel_, oldPod = lastPod_;
        if (sameOtdel) {
            if (MessageBoxBg(W1251("Желаете да преномерирате отдел ") + Text(cbo) + W1251(" подотдел ") + Text(cbpo) +
                                 W1251(" и в графиката?"),
                             mtConfirmation, mbYesNo, 0) == mrYes)
                (void)doc_.RenamePod(MapTextOfKey(oldOtdel), MapTextOfKey(oldPod), MapTextOfKey(pod),
                                     MapTextOfKey(otdel));
        } else {
            // The map keeps a contour in its compartment: only the tables move it.
            ShowMessageBg(W1251("Подотделът се премества в отдел ") + std::string(Trim(otdel)) +
                          W1251(" само в базата данни; контурът му в графиката остава в отдел ") +
                          std::string(Trim(oldOtdel)) + ".");
        }
        Status st;
        bool added = false;
        if (!OtdelExists(inv, otdel)) {
            st = dm_.tOtdeli.Append();
            if (st.ok()) st = dm_.tOtdeli.FieldByName("OTDEL").SetAsString(otdel);
            if (st.ok()) st = dm_.tOtdeli.Post();
            if (!st.ok()) dm_.tOtdeli.Cancel();
            added = st.ok();
        }
        if (st.ok()) {
            st = RenamePodRows(inv, oldOtdel, oldPod, otdel, pod);
            if (!st.ok() && added && dm_.tOtdeli.Locate("OTDEL", {otdel})) (void)dm_.tOtdeli.Delete();
        }
        (void)dm_.tpo.Refresh();
        (void)dm_.tOTPOD.Refresh();
        fillcb1();
        lastOtdel_.clear();
        podotdeliscroll();
        ShowError(st);
    }
    (void)GotoKey(otdel, pod);
    lastOtdel_.clear();
    podotdeliscroll();
}

} // namespace qm
