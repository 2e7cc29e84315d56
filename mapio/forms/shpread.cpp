/*
 * Shows a Shapefile's extent, record count and attributes, and imports its shapes into the open
 * forest map. The constructor reads header, index and table and decides whether the dialog may
 * open; FormShow fits the page and systems to the file; Button1Click checks the choices and runs
 * the import. Coordinate system and origin are written into the document while the dialog is open,
 * so ProposeReferencePoint must follow each change of system. List indexes are one above system
 * numbers: index 0 stands for -1, no system. Two file-level variables carry the last choices to
 * the next dialog.
 */
#include "mapio/forms/shpread.h"

#include "core/engine.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/qt/progressform.h"
#include "core/qt/uitext.h"
#include "db/forest/gs.h"
#include "geo/coordsys.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/mapformat.h"
#include "mapio/shp/shpgeographic.h"
#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbftable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace qm {

namespace {

// Remembered for the rest of the run.
int rememberedShpSystem = -1; // list index; -1: none yet
// FormClose writes both values and the next constructor reads them; for a file with a valid header
// FormShow then replaces this tick by what the box suggests.
bool rememberedGeographic = false;

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The file's bytes, at most limit of them.
std::string ReadAll(const std::string& path, bool& exists, size_t limit = std::string::npos) {
    std::ifstream in(path, std::ios::binary);
    // False for a file that is missing and for one that cannot be opened; the caller gets an empty
    // string in both cases and must look at this flag to tell them from an empty file.
    exists = static_cast<bool>(in);
    if (!in) return {};
    if (limit == std::string::npos)
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bytes(limit, '\0');
    in.read(bytes.data(), std::streamsize(limit));
    // A file shorter than the limit gives a shorter string, not one padded with zeros: 40 bytes
    // read with a limit of 100 leave 40. Callers can therefore judge a truncated file by the size.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// "%11.2n": two decimals, thousands grouped by a blank, the user's decimal separator.
QString NumberN(double v) {
    char buffer[64];
    // Formatted without its sign, so that the grouping below counts digits alone; the minus is put
    // back in front at the end. For -1234567.891 this gives "1234567.89", then "1 234 567", and
    // with a point as separator "-1 234 567.89".
    std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(v));
    std::string s = buffer;
    const size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A blank goes in where the digits still to come are a multiple of three. For "1234" that
        // is at i = 1, giving "1 234"; the test of i keeps "123" from starting with a blank.
        if (i && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    std::string out = (v < 0 ? "-" : "") + grouped + Engine().DecimalSeparator + s.substr(dot + 1);
    // Short numbers are filled with blanks on the left: "1 234.50" has 8 characters and gets
    // three. Longer ones are not cut.
    while (out.size() < 11)
        out.insert(0, " ");
    return QString::fromStdString(out);
}

// No grouping, unlike NumberN, because Button1Click reads this text back as a number after
// trimming the padding: 1234.5 gives "   1234.50".
QString Fixed102(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%10.2f", v);
    return QString::fromLatin1(buffer);
}

// The order of the items matters: the rest of the code takes the position in the list minus one as
// the system number.
void FillSystems(QComboBox* list) {
    for (const Tprojection& p : CoordSystems())
        list->addItem(FromAnsi(p.longName));
}

// A shape type as a message names it: its name, or its number where it has none.
std::string ShapeTypeText(int32_t type) {
    // The fallback keeps the message about an unsupported shape meaningful for a type that has no
    // name.
    const std::string name = ShapeTypeName(type);
    return name.empty() ? std::to_string(type) : name;
}

} // namespace

TfShpRead::TfShpRead(QWidget* owner, const std::string& shapefileName, tafile* document)
    : QDialog(owner), ShapefileName(shapefileName), document_(document) {
    setWindowTitle(U("Четене на SHP"));
    // Folder keeps its closing slash, so that names can be appended directly. "/m/a.shp" gives
    // Folder "/m/", stem "/m/a" and TableName "a.dbf". A dot counts as an extension only after the
    // last slash: "/m.v2/a" keeps its whole name as the stem.
    const size_t slash = shapefileName.find_last_of('/');
    Folder = slash == std::string::npos ? std::string() : shapefileName.substr(0, slash + 1);
    const size_t dot = shapefileName.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? shapefileName.substr(0, dot)
                                 : shapefileName;
    TableName = stem.substr(Folder.size()) + ".dbf";

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* shpBox = new QGroupBox(U("Данни за шейпа"), this);
    auto* shpForm = new QFormLayout(shpBox);
    LabelCount = new QLabel(shpBox);
    LabelMin = new QLabel(shpBox);
    LabelMax = new QLabel(shpBox);
    cbShpCoordSys = new QComboBox(shpBox);
    cbGeographic = new QCheckBox(U("Географски координати"), shpBox);
    shpForm->addRow(LabelCount);
    shpForm->addRow(LabelMin);
    shpForm->addRow(LabelMax);
    shpForm->addRow(U("Координатна система"), cbShpCoordSys);
    shpForm->addRow(cbGeographic);
    auto* docBox = new QGroupBox(U("Данни за .A файла"), this);
    auto* docForm = new QFormLayout(docBox);
    edRefEast = new QLineEdit(docBox);
    edRefNorth = new QLineEdit(docBox);
    edRefEast->setReadOnly(true);
    edRefNorth->setReadOnly(true);
    cbDocCoordSys = new QComboBox(docBox);
    docForm->addRow(U("Референтна точка изток"), edRefEast);
    docForm->addRow(U("Референтна точка север"), edRefNorth);
    docForm->addRow(U("Координатна система"), cbDocCoordSys);
    top->addWidget(shpBox);
    top->addWidget(docBox);
    layout->addLayout(top);

    Grid = new QTableView(this);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    model_ = new QStandardItemModel(this);
    Grid->setModel(model_);
    layout->addWidget(Grid, 1);

    Tabs = new QTabWidget(this);
    tsPoint = new QWidget;
    auto* pointLayout = new QVBoxLayout(tsPoint);
    auto* kind = new QGroupBox(U("Вид"), tsPoint);
    auto* kindLayout = new QVBoxLayout(kind);
    rbDetailed = new QRadioButton(U("Подробни"), kind);
    rbDetailed->setChecked(true);
    kindLayout->addWidget(rbDetailed);
    pointLayout->addWidget(kind);
    // Builds one page with a list and a three-digit number field that follow each other, and
    // assigns both widgets to the members passed by reference. The pages for lines and contours
    // are built alike here; FormShow decides which of them is put into the tabs.
    auto lineTab = [&](QComboBox*& list, QLineEdit*& field) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        list = new QComboBox(page);
        field = new QLineEdit(page);
        field->setMaxLength(3);
        field->setMaximumWidth(50);
        row->addWidget(list, 1);
        row->addWidget(field);
        FillLineTypes(list, field);
        return page;
    };
    tsLine = lineTab(cbLineType, edLineType);
    tsContour = lineTab(cbContourType, edContourType);
    layout->addWidget(Tabs);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(U("Вход"), this);
    Button2 = new QPushButton(U("Отказ"), this);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TfShpRead::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfShpRead::Button2Click);
    // Connected before the remembered tick is applied further down, so that restoring the tick
    // also greys the list.
    connect(cbGeographic, &QCheckBox::toggled, this, [this](bool on) { cbShpCoordSys->setEnabled(!on); });
    // The result is not needed here: on a refused value LineTypeFieldExit has already told the
    // user and put the focus back.
    connect(edLineType, &QLineEdit::editingFinished, this, [this] { LineTypeFieldExit(edLineType, cbLineType); });
    connect(edContourType, &QLineEdit::editingFinished, this,
            [this] { LineTypeFieldExit(edContourType, cbContourType); });

    // The files. A ".shp" or ".shx" that cannot be read is named and the dialog does not
    // show (RunShpReadDialog); a ".dbf" that cannot be read the user may pass over.
    bool shpExists = false, shxExists = false;
    // Only the header: the import reads the records.
    const std::string shp = ReadAll(ShapefileName, shpExists, size_t(kShpHeaderSize));
    // Stays empty while the files are in order. A parsed header sets ShapeType, and the index is
    // examined only with a valid type.
    std::string problem;
    if (shpExists) {
        Result<tshpheader> header = ParseShpHeader(shp, ShapefileName);
        if (header.ok()) {
            Header = header.value();
            ShapeType = Header.ShapeType;
        } else {
            problem = header.status().message();
        }
    } else {
        problem = W1251("Файлът ") + MessageName(ShapefileName) + W1251(" не е намерен.");
    }
    if (ShapeType >= 0) {
        const std::string shxName = stem + ".shx";
        const std::string shx = ReadAll(shxName, shxExists);
        // A missing index becomes an error status here, so that it takes the same path as an index
        // that cannot be parsed. The record count shown and later handed to the import comes from
        // this index, not from the .shp itself.
        Result<int32_t> count =
            shxExists ? ShxRecordCount(shx, shxName)
                      : Result<int32_t>(Status(1, W1251("Липсва индексният файл ") + MessageName(shxName) + "."));
        if (count.ok()) {
            RecordCount = count.value();
        } else {
            problem = count.status().message();
        }
    }
    if (!problem.empty())
        ShowMsgOk(problem);
    else
        ready_ = FillDbfGrid();

    // The lists are filled and positioned before the handlers below are connected. The order is
    // needed: adding the first item to an empty combo box moves its index to 0, and a connected
    // handler would write that into the document as system -1.
    FillSystems(cbShpCoordSys);
    FillSystems(cbDocCoordSys);
    // The remembered value is already a list index and is used as it is, whereas the document's
    // system number needs one added: system 2 is item 3.
    cbShpCoordSys->setCurrentIndex(rememberedShpSystem >= 0 ? rememberedShpSystem : document_->CoordSystem + 1);
    cbDocCoordSys->setCurrentIndex(document_->CoordSystem + 1);
    cbGeographic->setChecked(rememberedGeographic);
    ProposeReferencePoint();
    // The choice reaches the document at once, because ProposeReferencePoint calculates the origin
    // in the document's current system.
    connect(cbDocCoordSys, &QComboBox::currentIndexChanged, this, [this](int index) {
        document_->CoordSystem = index - 1;
        ProposeReferencePoint();
    });
    connect(cbShpCoordSys, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A map without a system, or without content, takes over the system chosen for the file.
        // Setting the other list fires its handler, which stores the system. The call below is
        // still needed for when that list does not change, as the origin depends on the file's
        // system too.
        if (document_->CoordSystem < 0 || DocumentEmpty()) cbDocCoordSys->setCurrentIndex(index);
        ProposeReferencePoint();
    });
    connect(cbGeographic, &QCheckBox::toggled, this, [this] { ProposeReferencePoint(); });
}

// Collects the settings from the widgets at the moment of the call. ProposeReferencePoint uses it
// as well as the import, so the proposed origin is worked out under the same options the shapes
// will be read with.
tshpimport TfShpRead::ImportOptions() const {
    tshpimport options;
    options.Geographic = cbGeographic->isChecked();
    options.ShpSystem = cbShpCoordSys->currentIndex() - 1;
    // Clamped before the cast because a line type is stored in one byte: 300 becomes 255, where
    // the bare cast would wrap it to 44, and -5 becomes 0.
    options.LineType = static_cast<uint8_t>(std::clamp(ValIntTrim(edLineType->text().trimmed().toStdString()), 0, 255));
    options.ContourLineType =
        static_cast<uint8_t>(std::clamp(ValIntTrim(edContourType->text().trimmed().toStdString()), 0, 255));
    return options;
}

void TfShpRead::ProposeReferencePoint() {
    // An empty map takes its reference point from the file's box in the map's own system, as
    // the points will arrive there: follows every change of the systems until the import.
    if (DocumentEmpty() && ShapeType >= 0) {
        const tdpoint origin = ShpImportOrigin(*document_, ImportOptions(), Header.Box);
        document_->Origin.X = origin.X;
        document_->Origin.Y = origin.Y;
    }
    // Refreshed even when the map has content and its origin was left alone, so the fields show
    // what the document holds.
    edRefEast->setText(Fixed102(document_->Origin.X));
    edRefNorth->setText(Fixed102(document_->Origin.Y));
}

// Decides whether ProposeReferencePoint may replace the origin and whether the file's system is
// carried over to the map. The two chain containers can hold null entries, so they are searched
// for a used one instead of being measured by size; a single text is enough to make the map count
// as filled.
bool TfShpRead::DocumentEmpty() const {
    if (document_->LineCount() > 0 || document_->PodCount() > 0) return false;
    for (ttext* t : document_->TextChains)
        if (t) return false;
    for (tuz* u : document_->UzChains)
        if (u) return false;
    return true;
}

void TfShpRead::FillLineTypes(QComboBox* list, QLineEdit* field) {
    const tnomenclature& nom = Nom();
    // The list has 256 items however many types the nomenclature defines, so each value of a byte
    // can be found in it. Numbers beyond the nomenclature appear without a name. The number is
    // also stored as item data, which is what the lookups use.
    for (int i = 0; i < 256; ++i) {
        std::string name =
            static_cast<size_t>(i) < nom.LineTypes.size() ? nom.LineTypes[static_cast<size_t>(i)].Name : "";
        // The first three characters of the stored name are left out of the list; a name of three
        // characters or fewer therefore shows as blank.
        name = name.size() > 3 ? name.substr(3) : std::string();
        char number[8];
        std::snprintf(number, sizeof number, "%-3d ", i);
        list->addItem(QString::fromLatin1(number) + QString::fromStdString(MikToUtf8(name)), i);
    }
    // A current type outside 0..255 has no item in the list, so type 0 is preselected instead.
    const int current = nom.CurLineType >= 0 && nom.CurLineType < 256 ? nom.CurLineType : 0;
    list->setCurrentIndex(list->findData(current));
    char text[8];
    std::snprintf(text, sizeof text, "%3d", current);
    field->setText(QString::fromLatin1(text));
    // Connected after the first selection, which is why the field was filled by hand above. With
    // nothing selected the item data is invalid and converts to 0, so the field then reads "  0".
    connect(list, &QComboBox::currentIndexChanged, this, [list, field](int) {
        char t[8];
        std::snprintf(t, sizeof t, "%3d", list->currentData().toInt());
        field->setText(QString::fromLatin1(t));
    });
}

// Carries a typed number over to the list, the opposite direction of the handler in FillLineTypes.
// An empty field leaves the selection as it is. False is returned only for 256 and above, for
// example "300", and the focus then goes back to the field.
bool TfShpRead::LineTypeFieldExit(QLineEdit* field, QComboBox* list) {
    const std::string text = field->text().trimmed().toStdString();
    if (text.empty()) return true;
    const int32_t value = ValIntTrim(text);
    if (value >= 256) {
        ShowMsgOk(W1251("Моля въведете по-малка стойност за тип линия."));
        field->setFocus();
        return false;
    }
    const int index = list->findData(value);
    list->setCurrentIndex(index);
    // A negative number such as "-5" has no item and clears the selection. The text is set here as
    // well because the list sends no signal when its selection was already clear.
    if (index < 0) field->setText("  0");
    list->setFocus();
    return true;
}

namespace {

// A column title for the grid: the sub-compartment attributes the program's own Shapefiles
// carry get the names the inventory forms label them with; any other column keeps its name.
QString ColumnTitle(const std::string& name) {
    static const std::pair<const char*, const char*> titles[] = {{"OTDEL", "Отдел"},
                                                                 {"POD", "Подотдел"},
                                                                 {"XA", "Площ в ха"},
                                                                 {"TU", "Горско-стопански участък"},
                                                                 {"ZEML", "Землище"},
                                                                 {"VT", "Вид територия"},
                                                                 {"VG", "Вид гори"},
                                                                 {"VP", "Вид подотдел"},
                                                                 {"VS", "Вид собственост"},
                                                                 {"KLAS", "Стоп. клас"},
                                                                 {"OBLAST", "Област"},
                                                                 {"PODPOAS", "Подпояс"},
                                                                 {"WISO", "Височина"},
                                                                 {"IZL", "Изложение"},
                                                                 {"RELEF", "Релеф"},
                                                                 {"NAKLON", "Наклон"},
                                                                 {"MESTO", "Месторастене"},
                                                                 {"STROEJ", "Строеж"},
                                                                 {"STATUS", "Състояние"},
                                                                 {"POCHVA", "Почва"},
                                                                 {"MEHS", "Мех. състав"},
                                                                 {"KAMEN", "Каменливост"},
                                                                 {"DEPTH", "Дълбочина"},
                                                                 {"WLAJNOST", "Влажност"},
                                                                 {"OSNSKALA", "Осн. скала"},
                                                                 {"NELESO", "Нелесопригодност"},
                                                                 {"BOGAT", "Богатство"},
                                                                 {"PASHA", "Паша"},
                                                                 {"SECH", "Сеч в %"},
                                                                 {"SECHGOD", "Година на сечта"},
                                                                 {"EROZIA", "Ерозия"},
                                                                 {"NASOKA", "Насока на залесяване"},
                                                                 {"MERGE", "Смесване"},
                                                                 {"SHEMAL", "Схема на залесяване"},
                                                                 {"SHEMA", "Схема на сегашен състав"},
                                                                 {"PURPOS", "Цел на произв."},
                                                                 {"MESTOOB", "Местообитание"},
                                                                 {"DL", "Дървесен вид"},
                                                                 {"TYPNASA", "Тип насаждение"}};
    // The comparison ignores case through a copy, so "Otdel" finds the title of "OTDEL" while an
    // unknown column is returned in its own spelling. Only a to z are changed, which leaves bytes
    // of other alphabets untouched.
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const auto& [field, title] : titles)
        if (upper == field) return QString::fromUtf8(title);
    return QString::fromStdString(name);
}

} // namespace

// The result becomes ready_: false means the user declined to go on without attributes, and the
// dialog is then not shown. A missing table gives true with an empty grid.
bool TfShpRead::FillDbfGrid() {
    const std::string dbf = Folder + TableName;
    DbfTable table;
    const Status opened = table.Open(dbf, DbfOpenMode::ReadOnly);
    TableExists = opened.ok();
    // Without a table the shapes come alone; a table that is there but cannot be read is
    // said, and the user chooses.
    if (!opened.ok())
        return opened.code() == kDbfErrNoSuchTable ||
               MessageBoxStd(W1251("Атрибутите на фигурите не могат да бъдат прочетени. ") + opened.message() +
                                 W1251(".\nДа бъдат ли прочетени фигурите без атрибути?"),
                             mtConfirmation, mbYesNo, 0) == mrYes;
    bool hasCpg = false;
    // Cutting four characters is right because TableName was built with ".dbf" at its end:
    // "/m/a.dbf" gives "/m/a.cpg".
    const std::string cpg = ReadAll(dbf.substr(0, dbf.size() - 4) + ".cpg", hasCpg);
    // Both possible sources of the encoding are passed, the side file and the driver byte from the
    // table's header, along with whether the side file exists. The page found applies to each cell
    // below.
    const tdbfcodepage page = ShpDbfCodePage(cpg, hasCpg, table.Layout().languageDriver);
    const int columns = table.FieldCount();
    model_->setColumnCount(columns);
    for (int i = 0; i < columns; ++i)
        model_->setHeaderData(i, Qt::Horizontal, ColumnTitle(table.Field(i).name));
    int row = 0;
    // The row number advances together with the table's cursor, so the grid keeps the order of the
    // table. The whole table is loaded into the model before the dialog appears.
    for (table.First(); !table.Eof(); table.Next(), ++row) {
        model_->insertRow(row);
        for (int i = 0; i < columns; ++i)
            model_->setData(model_->index(row, i), FromAnsi(DbfTextToAnsi(table.GetString(i), page)));
    }
    return true;
}

void TfShpRead::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again gets another show event. FormShow must not run
    // twice: it appends to the window title and would overwrite the user's tick for geographic
    // coordinates.
    if (!shown_) FormShow();
    shown_ = true;
}

void TfShpRead::FormShow() {
    // The page follows the shape type of the format: 1 and 11 are points, 3 and 13 polylines, 5
    // and 15 polygons, the second of each pair carrying Z values. For other types, such as
    // multipoint 8, no page is added and the empty tab widget is hidden.
    Tabs->clear();
    if (ShapeType == 1 || ShapeType == 11) Tabs->addTab(tsPoint, U("Точка"));
    if (ShapeType == 3 || ShapeType == 13) Tabs->addTab(tsLine, U("Тип на линия"));
    if (ShapeType == 5 || ShapeType == 15) Tabs->addTab(tsContour, U("Контур"));
    Tabs->setVisible(Tabs->count() > 0);
    setWindowTitle(windowTitle() + U(" от ") + QString::fromStdString(ShapefileName));
    LabelCount->setText(U("Брой обекти: ") + QString::number(RecordCount) + " " +
                        QString::fromStdString(ShapeTypeName(ShapeType)));
    LabelMin->setText("Xmin " + NumberN(Header.Box.Xmin) + ", Ymin " + NumberN(Header.Box.Ymin));
    LabelMax->setText("Xmax " + NumberN(Header.Box.Xmax) + ", Ymax " + NumberN(Header.Box.Ymax));
    // Each file says for itself whether it holds degrees: a tick left from an earlier file in
    // degrees would read metres as longitudes and latitudes.
    if (ShapeType >= 0) cbGeographic->setChecked(BoxLooksGeographic(Header.Box));
    // Degrees still need a projected system to arrive in, so a map without one gets a zone guessed
    // from the file's box. The list is moved afterwards to match; its handler stores the same
    // number again.
    if (cbGeographic->isChecked() && document_->CoordSystem < 0) {
        document_->CoordSystem = GuessZone1970(Header.Box.Xmin, Header.Box.Ymin, Header.Box.Xmax, Header.Box.Ymax);
        cbDocCoordSys->setCurrentIndex(document_->CoordSystem + 1);
    }
    // The second source, used only while the map still has no system: sheet kinds 1 to 4 map to
    // systems 0 to 3, so kind 3 gives system 2 and list item 3. A Gs code of two blanks counts as
    // not set.
    if (document_->CoordSystem < 0 && document_->Gs && document_->Gs->code != "  " && document_->SheetKind >= 1 &&
        document_->SheetKind <= 4) {
        document_->CoordSystem = document_->SheetKind - 1;
        cbDocCoordSys->setCurrentIndex(document_->CoordSystem + 1);
    }
    // Needed even though the handlers above also call it: when no list and no tick changed, none
    // of them ran.
    ProposeReferencePoint();
}

// Runs the checks first and the import last. Each early return leaves the dialog open, so the user
// can correct the entry and press again; once the import has been started the dialog closes
// whatever the outcome.
void TfShpRead::Button1Click() {
    if (RecordCount <= 0 || ShapeType < 0) return;
    // Tried again here because the tick or the system may have been changed since FormShow made
    // its guess. If the guess fails too, the test for a missing system further down stops the
    // import.
    if (cbGeographic->isChecked() && document_->CoordSystem < 0) {
        document_->CoordSystem = GuessZone1970(Header.Box.Xmin, Header.Box.Ymin, Header.Box.Xmax, Header.Box.Ymax);
        ProposeReferencePoint();
    }
    // Text that is not a number falls back to the document's present origin.
    const double east = StrToRealDefTrim(ToAnsi(edRefEast->text().trimmed()), document_->Origin.X);
    const double north = StrToRealDefTrim(ToAnsi(edRefNorth->text().trimmed()), document_->Origin.Y);
    // Tested before the assignment, so a refused value leaves the document's origin untouched.
    if (!forestmap::ValidReference(east) || !forestmap::ValidReference(north)) {
        ShowMsgOk(W1251("Отправната точка трябва да е число до 1e30 по абсолютна стойност: картата не може да "
                        "запише друга."));
        return;
    }
    document_->Origin.X = east;
    document_->Origin.Y = north;
    if (document_->CoordSystem < 0) {
        ShowMsgOk(W1251("Моля въведете координатна система на *.а файла."));
        return;
    }
    // Read after the checks, when the system and origin are final.
    const tshpimport options = ImportOptions();
    // Degrees go into the map only converted: without the conversion the dialog stays, so
    // that another system can be chosen.
    if (options.Geographic) {
        if (const Status convertible = CheckShpConversion(*document_, Header.Box); !convertible.ok()) {
            ShowMsgOk(convertible.message());
            return;
        }
    }
    // A failed import returns a status and no counts, so what it added is found by difference: 120
    // lines before and 135 after mean that 15 were read.
    const int32_t linesBefore = document_->LineCount();
    const size_t pointsBefore = document_->FreePoints.size();
    // The lambda is called on the spot. Its scope destroys the progress window before one of the
    // messages below opens, while the result is handed out.
    Result<tshpimportresult> r = [&] {
        Tformprogressbar progress(this);
        progress.show();
        return ImportShapefile(*document_, ShapefileName, RecordCount, options, &progress);
    }();
    const int32_t lines = document_->LineCount() - linesBefore;
    const size_t points = document_->FreePoints.size() - pointsBefore;
    if (!r.ok() && (lines > 0 || points > 0))
        // The records before the damaged one stay in the map: the user is told.
        ShowMsgOk(r.status().message() + W1251(" Обектите преди него са прочетени (точки: ") + std::to_string(points) +
                  W1251(", линии и контури: ") + std::to_string(lines) + ").");
    else if (!r.ok())
        ShowMsgOk(r.status().message());
    else if (r.value().Unsupported)
        ShowMsgOk(W1251("Файлът ") + MessageName(ShapefileName) + W1251(" е шейп от тип ") + ShapeTypeText(ShapeType) +
                  W1251(". Този тип шейп не може да бъде добавен."));
    else
        // What was read, so that an empty or unexpected file is noticed at once; an index
        // that lists fewer shapes than the file holds is named, as it misleads other readers.
        ShowMsgOk(W1251("Прочетени обекти от шейп файла: ") + std::to_string(r.value().Records) + W1251(" (точки: ") +
                  std::to_string(r.value().Points) + W1251(", линии и контури: ") + std::to_string(r.value().Lines) +
                  ")." +
                  (r.value().Records > RecordCount
                       ? W1251(" Индексният файл .shx е по-къс от .shp (изброява ") + std::to_string(RecordCount) +
                             W1251(" от ") + std::to_string(r.value().Records) +
                             W1251(" обекта); прочетени са всички обекти на .shp.")
                       : std::string()));
    // Reached after a failed or unsupported import as well, so RunShpReadDialog returns true
    // whenever an import was attempted, including one that left part of the shapes in the map.
    accept();
}

// Closing goes through closeEvent, which remembers the choices, and ends exec without acceptance.
void TfShpRead::Button2Click() {
    close();
}

// Can run more than once for one dialog, as it only copies the present state of two widgets.
void TfShpRead::FormClose() {
    rememberedShpSystem = cbShpCoordSys->currentIndex();
    rememberedGeographic = cbGeographic->isChecked();
}

void TfShpRead::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// When the dialog is not ready, the constructor has already informed or asked the user, so nothing
// more is said here.
bool RunShpReadDialog(QWidget* parent, const std::string& shapefileName, tafile& document) {
    TfShpRead dialog(parent, shapefileName, &document);
    if (!dialog.Ready()) return false;
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Accepting hides the dialog without a close event, so the choices are stored here too. The
    // widgets still exist after exec because the dialog lives on the stack.
    dialog.FormClose();
    return ok;
}

} // namespace qm
