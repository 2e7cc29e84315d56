// The sub-compartment form's layout: its head, its pages and their bound fields.
#include "forest/forms/podotdeli.h"

#include "forest/forestrun.h"
#include "forest/forestsql.h"
#include "forest/forms/forestdialogs.h"
#include "forest/forms/podotdelihelpers.h"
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

using namespace podotdelihelpers;

namespace {

// These values travel through `AddField` as a plain int. `fNone` installs no key filter at all, so
// such a field takes any typed text, as the areas and the percentages with fractions need.
enum tfilter { fNone, fDigits, fEnter };

} // namespace

// Fills the head's single grid from top to bottom: the two selectors in row 0, the area and unit
// fields in rows 1 and 2, the coded fields from row 3. The fields go through `AddField`, which
// binds them to the current row of `dm_.tpo`, so only the selectors and the two check boxes are
// left for other methods to handle.
void TfPodotdeli::BuildHead(QWidget* head) {
    auto* grid = new QGridLayout(head);
    cbo = new QComboBox;
    cbo->setObjectName(QStringLiteral("cbo"));
    cbo->setEditable(true);
    // The list is editable, and Qt would otherwise add each typed text to it on Enter. `NoInsert`
    // keeps the list to the items that code put there.
    cbo->setInsertPolicy(QComboBox::NoInsert);
    InstallKeyFilter(cbo, KeyFilterKind::DigitsStar);
    cbpo = new QComboBox;
    cbpo->setObjectName(QStringLiteral("cbpo"));
    cbpo->setEditable(true);
    cbpo->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(new QLabel(Q("Отдел")), 0, 0);
    grid->addWidget(cbo, 0, 1);
    grid->addWidget(new QLabel(Q("Подотдел")), 0, 2);
    grid->addWidget(cbpo, 0, 3);
    // `activated` is raised by a user's choice only, not by setting the index from code, so
    // refilling or repositioning the list does not call `cboChosen` again.
    connect(cbo, &QComboBox::activated, this, [this](int) { cboChosen(Text(cbo), false); });
    InstallEnterAction(cbo, [this] {
        cboChosen(Text(cbo), true);
        cbpo->setFocus();
    });
    // Leaving a list after typing another number moves there (Enter has done it already).
    connect(cbo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // The typed text is trimmed and padded with spaces to five characters before it is
        // compared, because `lastOtdel_` is compared in that padded form; a bare "12" would differ
        // from it even when nothing changed. An emptied list is ignored, so leaving it blank does
        // not move the form.
        const std::string typed(Trim(Text(cbo)));
        if (!typed.empty() && PadWithText(typed, 5, " ") != lastOtdel_) cboChosen(typed, true);
    });
    connect(cbpo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Both sides go through `PodKey`, so two spellings that give the same key do not count as
        // a move. `cbpoChosen` gets the key here, not the text as typed.
        const std::string typed(Trim(Text(cbpo)));
        if (!typed.empty() && PodKey(typed) != PodKey(Trim(lastPod_))) cbpoChosen(PodKey(typed));
    });
    connect(cbpo, &QComboBox::activated, this, [this](int) { cbpoChosen(Text(cbpo)); });
    InstallEnterAction(cbpo, [this] {
        // The key is written back into the edit line first, since the next line reads the line
        // again: what the user sees and what `cbpoChosen` receives are then the same text.
        cbpo->setEditText(FromAnsi(PodKey(Trim(Text(cbpo)))));
        cbpoChosen(Text(cbpo));
        FocusNextControl(cbpo);
    });

    // `r` is the next free grid row, and the `r++` in the last call of each group closes that row.
    // Three fields fit side by side at columns 0, 4 and 8 because, without a list or a browse
    // button, a field takes only its label and edit columns.
    int r = 1;
    AddField(head, grid, r, 0, "Площ (кв. м)", "AREA", nullptr, nullptr, 0, fNone);
    AddField(head, grid, r, 4, "Площ (ха)", "XA", nullptr, nullptr, 0, fNone);
    AddField(head, grid, r++, 8, "Площ по док. (ха)", "LAREA", nullptr, nullptr, 0, fNone);
    // The map and the equalisation give these areas; the form only shows them.
    for (const char* f : {"AREA", "XA"})
        if (auto* binder = FieldEdit(f)->findChild<DataEditBinder*>()) binder->SetReadOnly(true);
    AddField(head, grid, r, 0, "Горско-стопански участък", "TUcod", nullptr, nullptr, 0, fDigits);
    AddField(head, grid, r, 4, "", "tehnuna", nullptr, nullptr, 0, fNone);
    AddField(head, grid, r++, 8, "Стопански лист", "stoplist", nullptr, nullptr, 0, fNone);
    // `FieldEdit` returns null for a name that was not added, and the result is used unchecked
    // here. The names must match those passed to `AddField` above, letter case included.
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
        // The row may have disappeared since it was shown, so this test comes before `CurPod` is
        // used. `CurPod` is tested separately because it can still be null, and then the click
        // does nothing.
        if (CloseIfRowGone()) return;
        if (doc_.CurPod) (void)ShowKmlOfPodotdel(*doc_.CurPod, doc_.Origin.X, doc_.Origin.Y, doc_.CoordSystem);
    });
    // One row per coded field: its label, the field in `dm_.tpo`, the list's data source and the
    // list's key field. The two names may differ, as with `STATUS`, whose list is keyed by `SAST`.
    // A null `ds` means no list, and `browse` 0 means no "..." button; any other number is handed
    // to `Browse` to tell it which one was pressed.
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
        // Two fields share a row, six columns apart, which leaves room for label, edit, a
        // two-column list and the button. With `r` at 3, `ZEML` (`i` = 2) lands in row 4, column
        // 0, and `VG` (`i` = 3) in row 4, column 6. The order of the table is therefore the order
        // on screen.
        AddField(head, grid, r + i / 2, (i % 2) * 6, c.caption, c.field, c.ds, c.key, c.browse, fDigits,
                 std::string_view(c.field) == "ZEML" ? "ZEML;NAME" : nullptr);
        ++i;
    }
}

// Builds one page and returns it without a parent, so the caller must put it into a tab or delete
// it. An unknown page number gives an empty widget. Members such as `gridDV`, `vertices` or
// `cbNaturaH` are set only when their own page is built, so code that uses them depends on that
// page having been made.
QWidget* TfPodotdeli::BuildPage(int page) {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    // Shared by the two pages that show child rows in a table. `view` and `model` are references
    // to the form's members, which are filled here. The capture by reference is sound only because
    // the lambda is called inside this function and is not stored.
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
        // Cells cannot be edited in place, so a double click is free to start `onEdit`, the same
        // handler as the edit button, and changes go through the handlers.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        new DataGridLink(view, model);
        InstallWheelToArrowKeys(view);
        connect(view, &QTableView::doubleClicked, this, onEdit);
        grid->addWidget(view, 0, 0, 1, 3);
        // Only `pgDV` is tested, so any other page gets the CO names. A third page using this
        // lambda would need its own names, or its buttons would share object names with that page.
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
            // The numbered fields start in row 1, as row 0 is taken by the two above. `SECH3`
            // gives (3 - 1) / 2 = 1, so row 2, column 0, and `SECH4` goes beside it at column 6.
            // All ten share one list, `dsNSECH`.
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
            // Nothing stands above these fields, so they start in row 0: `PRED10` lands in row 4,
            // column 6.
            AddField(w, grid, (i - 1) / 2, ((i - 1) % 2) * 6, caption.c_str(), field.c_str(), "dsNPRED", "PRED", 6,
                     fDigits);
        }
        break;
    case pgSoil: {
        // Unlike the head's table, this one carries a key filter per row, because the explanations
        // and the soil areas must accept more than digits.
        struct tc {
            const char *caption, *field, *ds, *key;
            int browse;
            int filter;
        };
        // The numbered pairs stand side by side only because each first member has an even index:
        // `EROSION1` is entry 10, so row 5, column 0, and `EROSION2` is entry 11, row 5, column 6.
        // Adding a single entry above them would split every later pair over two rows.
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
        // Each check box takes a whole row above the zone field it belongs to, so rows 5 and 7
        // must stay free of fields. `setcheckboxes` is run whenever either zone changes.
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
        // The wrapper keeps working on `vertices`, so the table has to exist before it, and must
        // be there whenever the points are written through `grid_`.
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
            // The flag belongs to the engine, not to this form. Setting the box from code to match
            // the flag stops here and does not redraw the table; only a real change goes on.
            if (Engine().ShowGeoCoords == on) return;
            Engine().ShowGeoCoords = on;
            // Without a current row there is nothing to redraw, but the new setting is kept. The
            // key comes from `lastOtdel_` and `lastPod_`, not from the selectors, whose text may
            // be a half-typed number.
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
        // With this policy Qt shows no menu itself and emits the signal below. For a scrolling
        // widget the position is relative to the viewport, so it is the viewport that maps it to
        // the screen; mapping from the table would be off by its frame and headers.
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

// Places one field from column `col`: label, edit at +1, list at +2 and +3, browse button at +4.
// The edit is bound to `field` of `dm_.tpo` and recorded in `edits_`, where `FieldEdit` finds it.
// The list and the button are optional, and the grid cells for them stay empty when they are not
// made.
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
        // `dsZE` is the form's own table; the other names are resolved by the shared nomenclature
        // module. If that module is missing or does not give the list, the field is still usable
        // as a plain edit, only without names to choose from.
        tdataset* list = std::string_view(ds) == "dsZE" ? &dm_.tZE : (_dmNom ? _dmNom->DataSource(ds) : nullptr);
        if (list) {
            auto* combo = new QComboBox;
            grid->addWidget(combo, row, col + 2, 1, 2);
            // By default the list shows the key and the name, so key `VT` gives "VT;NAME". Lists
            // whose name column is called something else must pass `listFields`, as the zones do
            // with "COD;IME".
            const std::string fields = listFields ? listFields : std::string(key) + ";NAME";
            auto* lookup = new DataLookupCombo(combo, list, key, fields, 1);
            lookup->BindField(&dm_.tpo, field);
            // A typed code reaches the list only when editing ends, not at each key. It is read as
            // an integer and passed as a double. The list is the connection's context, so the
            // connection ends when the list is destroyed.
            connect(edit, &QLineEdit::editingFinished, lookup,
                    [edit, lookup] { lookup->SetKeyValue(static_cast<double>(ValIntTrim4(ToAnsi(edit->text())))); });
            const std::string f(field);
            // Choosing from the list does not end an edit in the line, so `editingFinished` is not
            // raised and the zone check boxes need this second signal.
            if (f == "ZONANH" || f == "ZONANB")
                connect(lookup, &DataLookupCombo::keyChosen, this, &TfPodotdeli::setcheckboxes);
        }
    }
    if (browse > 0) {
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QStringLiteral("b") + QString::fromLatin1(field));
        grid->addWidget(b, row, col + 4);
        // The handler outlives this call, so it keeps its own copy of the name. For fields such as
        // `SECH1` the pointer refers to a string local to the caller's loop.
        const std::string f(field);
        connect(b, &QPushButton::clicked, this, [this, f, browse] { Browse(f, browse); });
    }
    (void)parent;
}

// A linear search in the order the fields were added; the comparison is exact, so "TUcod" is found
// and "TUCOD" is not.
QLineEdit* TfPodotdeli::FieldEdit(const std::string& field) const {
    for (const auto& [name, edit] : edits_)
        if (name == field) return edit;
    return nullptr;
}

} // namespace qm
