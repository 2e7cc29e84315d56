// The settings dialog: its values, leaving a page, type selection, nomenclature and settings files, the scheme.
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
#include "mapio/forestmap/mapformat.h"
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

// Moves values between the dialog's widgets and the program's settings, with the checks in
// between. Values gathers one set of options that ApplySettings stores as a whole, while LeavePage
// stores the pages that keep their own values. Pressing OK runs the scale field, a check of the
// option set, LeavePage for the open page and then ApplySettings, and the first failure keeps the
// dialog open. The rest covers type selection in the grids, nomenclature and settings files,
// colours and the texts of the sketch scheme.
toptionvalues TOptionPagesDlg::Values() const {
    // Starting from the stored values keeps those options that have no widget read below.
    toptionvalues v = ReadOptionValues();
    // Widgets are looked up by caption, so these strings must match the ones the pages were built
    // with, character for character.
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
    // Widget text arrives as UTF-8; the firm name is kept in Windows-1251, while the data folder
    // above stays UTF-8.
    v.FirmaName = Utf8ToWin1251(text("Фирма/Организация"));
    v.OtdelNomer = ticked("Номер на отдел");
    v.PodNomer = ticked("Номер на подотдел");
    v.OtdelArea = ticked("Площ на отдел");
    v.PodArea = ticked("Площ на подотдел");
    v.Leso = ticked("Площ по лесоустройство");
    // The position in the list carries the meaning, so the order must not change. The same goes
    // for Levels below.
    v.Elements = {ticked("Линии"),          ticked("Текст"), ticked("Усл. знаци"),
                  ticked("Подробни точки"), ticked("Дроби"), ticked("Етикет")};
    v.Cadastre = ticked("Кадастър");
    v.Forestry = ticked("Лесоустройство");
    v.Rasters = ticked("Растери");
    v.Masivi = ticked("Масиви");
    v.Imoti = ticked("Имоти");
    v.Sgradi = ticked("Сгради");
    v.SloyLeso = ticked("Слой Лесо");
    // The trailing space is part of the caption. Without it the lookup would ask for "Линии", the
    // box already read into Elements; "Текст " works the same way.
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

// The map scale of "Общи": a text that is no scale shows the scale again.
void TOptionPagesDlg::ApplyScaleText(QLineEdit* field) {
    const std::optional<double> scale = ParseDecimalField(field->text().toStdString());
    if (!scale || *scale <= 0) {
        field->setText(QString::fromStdString(FormatDecimalField(Engine().CurrentScale, 0)));
        return;
    }
    // Compared after narrowing to float, the form handed to SetNomenclatureScale. An unchanged
    // scale skips the refill of the grids.
    if (float(*scale) == Engine().CurrentScale) return;
    // Must come before ScaleChanged, which reads the scale back from the engine for the field, the
    // title and the grids.
    SetNomenclatureScale(float(*scale));
    ScaleChanged();
}

void TOptionPagesDlg::ScaleChanged() {
    const QString shown = QString::fromStdString(FormatDecimalField(Engine().CurrentScale, 0));
    Edit(QStringLiteral("&Мащаб:"))->setText(shown);
    // A sketch without a scale of its own follows the map's.
    if (SkicaSettings().Scale <= 0) schemeScale_->setText(shown);
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
    RefillGrids();
}

// Stores the values of the page being left, which it recognises by tab caption; a renamed tab
// needs the same change here. False means that a text was refused and the user should stay. Pages
// without a branch here, and the file page when no map is open, return true with nothing stored.
bool TOptionPagesDlg::LeavePage(int32_t index) {
    const QString caption = pages_->tabText(index);
    if (caption == QStringLiteral("Схема")) {
        tschemetexts texts;
        for (size_t i = 0; i < SchemeMarginCaptions.size(); ++i)
            texts.Margins[i] = Edit(QString::fromUtf8(SchemeMarginCaptions[i]))->text().toStdString();
        texts.Scale = schemeScale_->text().toStdString();
        // All margins and the scale have to pass before StoreScheme runs, so one wrong text leaves
        // the whole scheme as it was.
        const Result<tschemevalues> parsed = ParseSchemeTexts(texts);
        if (!parsed.ok()) {
            ShowMsgOk(parsed.status().message());
            return false;
        }
        StoreScheme(parsed.value());
    } else if (caption == QStringLiteral("Видимости")) {
        // The order matches the indexes of now used below: entry 3, for instance, goes to MasScr.
        // Moving a caption means moving its assignment.
        const std::array<const char*, 6> others = {
            "Тънки линии на екрана", "Планквадратна мрежа",           "Пълни координати",
            "Генерализация",         "чертане на прозореца на файла", "линиите на ел.проводи"};
        std::array<bool, 6> now{};
        for (size_t i = 0; i < others.size(); ++i)
            now[i] = Check(QString::fromUtf8(others[i]))->isChecked();
        // Compared with the state last stored, so leaving the page untouched does not set changed_
        // and causes no extra work in hideEvent.
        if (now != others_) changed_ = true;
        others_ = now;
        Nom().ThinLines = now[0];
        Nom().PlotNet = now[1];
        Shell().FullCoord = now[2];
        Engine().MasScr = now[3];
        Engine().DrawFileBox = now[4];
        Nom().PlotEl = now[5];
    } else if (caption == QStringLiteral("Файл") && doc_) {
        // A reference point that is no number, or one the map file cannot carry, is refused
        // and the user stays on the page; the elements keep their stored offsets.
        const Result<treferencepoint> reference =
            ParseReferencePoint(Edit(QStringLiteral("Реф. точка Изток"))->text().toStdString(),
                                Edit(QStringLiteral("Реф. точка Север"))->text().toStdString());
        if (!reference.ok()) {
            ShowMsgOk(reference.status().message());
            return false;
        }
        // The first entry of the combo box stands for -1 and the following ones for 0, 1 and so
        // on: index 3 is stored as 2.
        doc_->CoordSystem = coordSystem_->currentIndex() - 1;
        // The map is marked as unsaved only when a coordinate really differs, so just visiting the
        // page does not do it.
        if (reference.value().East != doc_->Origin.X || reference.value().North != doc_->Origin.Y) {
            doc_->Origin.X = reference.value().East;
            doc_->Origin.Y = reference.value().North;
            doc_->Saved = 0;
        }
        FillFilePage();
    } else if (caption == QStringLiteral("Картни листове")) {
        // One slot per sheet row; the list must not have more than ten rows.
        std::array<bool, 10> ticked{};
        for (int i = 0; i < sheets_->count(); ++i)
            ticked[size_t(i)] = sheets_->item(i)->checkState() == Qt::Checked;
        Shell().Ramki = RamkiFromChecks(ticked);
        Nom().PlotIsekNet = Check(QStringLiteral("Мрежата на ИСЕК"))->isChecked();
        // The index test has to come before the cast: a combo box without a choice gives -1, which
        // would turn into 255 as a uint8_t.
        if (zone_ && doc_ && zone_->currentIndex() >= 0 && uint8_t(zone_->currentIndex()) != doc_->SheetKind) {
            doc_->SheetKind = uint8_t(zone_->currentIndex());
            doc_->Saved = 0;
        }
    }
    return true;
}

// Shift adds the rows between the anchor and the clicked one and leaves the anchor in place, Ctrl
// flips one row, and a plain click clears the rest. With the anchor at 2, Shift on 5 selects 2 to
// 5, and Shift on 0 then adds 0 to 2 without dropping 3 to 5.
void TOptionPagesDlg::ClickSelect(int32_t kind, int32_t type, Qt::KeyboardModifiers keys) {
    ttypegridmodel* model = GridModel(kind);
    if (type < 0 || type >= model->Rows()) return;
    // Taken by reference, so each kind of grid remembers its own anchor between clicks.
    int32_t& anchor = anchors_[GridIndex(kind)];
    if (keys & Qt::ShiftModifier) {
        for (int32_t r = std::min(anchor, type); r <= std::max(anchor, type); ++r)
            model->selected[size_t(r)] = true;
    } else if (keys & Qt::ControlModifier) {
        model->selected[size_t(type)] = !model->selected[size_t(type)];
        anchor = type;
    } else {
        // Read before the fill wipes it: a plain click on a selected row leaves nothing selected.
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
    // With types 1 and 3 selected, opening 3 passes both to the editor, while opening 5 passes an
    // empty selection. The work is done on a copy, so the marks in the grid stay.
    if (!selection[size_t(type)]) selection.assign(selection.size(), false);
    Tfgraphparams editor(this, type, kind, selection);
    if (RunEditor(editor) == QDialog::Accepted) changed_ = true;
    model->Refresh();
}

// Writes straight into the caller's colour, whether that is a class or another setting. mainColors
// tells whether the ColorsChanged callback is to be run as well.
void TOptionPagesDlg::PickColor(uint32_t& colour, bool mainColors) {
    const QColor chosen = QColorDialog::getColor(tpainterdevice::ToQColor(colour), this);
    // A cancelled colour dialog returns an invalid colour, and the old one stays.
    if (!chosen.isValid()) return;
    // Red goes into the lowest byte, then green, then blue: red 255, green 128 and blue 0 give
    // 0x0080FF.
    colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    changed_ = true;
    if (mainColors && ColorsChanged) ColorsChanged();
    update();
}

// AfterApply runs once the values have been stored; when they are refused, the message is shown
// and the callback is skipped.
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
    // A bad scale text does not stop OK: the field falls back to the current scale and the checks
    // go on.
    ApplyScaleField();
    // Every number is checked before anything is stored: first the values copied on OK,
    // then the page left (which stores its own when they are good).
    const Status checked = CheckOptionValues(Values());
    if (!checked.ok()) {
        ShowMsgOk(checked.message());
        return;
    }
    // Pressing OK changes no tab, so the open page has to be stored here.
    if (!LeavePage(pages_->currentIndex())) return;
    if (!ApplySettings()) return;
    QDialog::accept();
}

void TOptionPagesDlg::hideEvent(QHideEvent* event) {
    // Changes to types, colours and visibility are stored as soon as they are made, so the scale
    // is set again even when the dialog is cancelled.
    if (changed_) SetNomenclatureScale(Engine().CurrentScale);
    QDialog::hideEvent(event);
}

// Parses the file into separate tables first. Only a file that passes goes on to TakeNom, which
// reads it again into the real nomenclature.
void TOptionPagesDlg::LoadNom() {
    const QString folder = QFileInfo(QString::fromStdString(Nom().CurNom)).absolutePath();
    const QString file = ChooseFile(false, QStringLiteral("*.nom"), folder);
    if (file.isEmpty()) return;
    // A file that cannot be read leaves the nomenclature as it was.
    std::string bytes;
    const std::string path = file.toStdString();
    tnomtables probe;
    {
        // The inner block closes the stream before TakeNom opens the same path.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            ShowMsgOk(W1251("Не мога да отворя файла ") + MessageName(path));
            return;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The trial tables get their defaults before the parse, which then works on filled tables.
    BuildNomDefaults(probe);
    const Status parsed = ParseNomenclature(bytes, probe, path);
    if (!parsed.ok()) {
        ShowMsgOk(parsed.message());
        return;
    }
    TakeNom(path);
}

void TOptionPagesDlg::SaveNom() {
    const QString file = ChooseFile(true, QStringLiteral("*.nom"), QString::fromStdString(Nom().CurNom));
    if (file.isEmpty()) return;
    const std::string path = file.toStdString();
    // The question comes up only for an existing file, and its default button is No.
    if (std::filesystem::exists(path) && MessageBoxStd(W1251("Желаете ли да презапиша файла ") + MessageName(path),
                                                       mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    const Status written = WriteNomenclature(path);
    if (!written.ok()) {
        ShowMsgOk(written.message());
        return;
    }
    // The current name moves to the new path after a successful write; a failed one keeps the old
    // name and title. The tables are unchanged, so the grids need no refill.
    Nom().CurNom = path;
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
}

void TOptionPagesDlg::DefaultNom() {
    TakeNom(Engine().ProgramFolder + "Quillmarsh.nom");
}

void TOptionPagesDlg::TakeNom(const std::string& path) {
    Nom().CurNom = path;
    const tnomreadresult read = ReadNomenclature(path);
    // A message does not end the call: scale, title and grids are still brought in line with what
    // the tables now hold.
    if (!read.Message.empty()) ShowMsgOk(read.Message);
    // Has to follow the read and precede RefillGrids, so that the grids show the new types at the
    // current scale.
    SetNomenclatureScale(Engine().CurrentScale);
    setWindowTitle(QString::fromStdString(OptionsCaption(Engine().CurrentScale, Nom().CurNom)));
    RefillGrids();
}

void TOptionPagesDlg::LoadIniClicked() {
    const QString file = ChooseFile(false, QStringLiteral("*.ini"), QString::fromStdString(Engine().ProgramFolder));
    // LoadIni is a callback set from outside; without it the choice of a file has no effect.
    if (file.isEmpty() || !LoadIni) return;
    const Status read = LoadIni(file.toStdString());
    if (!read.ok()) {
        ShowMsgOk(read.message());
        return;
    }
    // The widgets still show the old settings, and Values would write those back on OK.
    Fill();
}

void TOptionPagesDlg::SaveIniClicked() {
    const QString file = ChooseFile(true, QStringLiteral("*.ini"), QString::fromStdString(Engine().ProgramFolder));
    if (file.isEmpty() || !SaveIni) return;
    const std::string path = file.toStdString();
    if (std::filesystem::exists(path) && MessageBoxStd(W1251("Желаете ли да презапиша файла ") + MessageName(path),
                                                       mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes)
        return;
    // What the page shows is what the file gets.
    if (!LeavePage(pages_->currentIndex())) return;
    // The option set goes into the program's settings before SaveIni runs, so saving to a file
    // also applies it. If the values are refused, no file is written.
    if (!ApplySettings()) return;
    const Status written = SaveIni(path);
    if (!written.ok()) ShowMsgOk(written.message());
}

void TOptionPagesDlg::PickGsCode() {
    if (!doc_) return;
    QLineEdit* field = Edit(QStringLiteral("код на ДГС"));
    // The picker takes the code in Windows-1251 and changes it in place; a false result leaves the
    // field alone.
    std::string code = Utf8ToWin1251(field->text().trimmed().toStdString());
    std::string name;
    if (!ForestDialogs().PickNomCode(this, doc_, code, 0, name)) return;
    field->setText(FromAnsi(code).trimmed());
    // Setting the text from code does not send editingFinished, so the new code is applied
    // directly.
    ApplyGsCode();
}

void TOptionPagesDlg::ShowKml() {
    if (!doc_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    (void)ShowKmlOfMap(*doc_, std::string(), true);
    // Override cursors form a stack, so an early return between the two calls would leave the wait
    // cursor on.
    QApplication::restoreOverrideCursor();
}

// Makes Enter in the colour column of either class grid open the colour dialog. Returning true
// keeps the key from the table and from the dialog's default button, even when no class is
// current. Other keys and columns take the normal path.
bool TOptionPagesDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == classes_ && classes_->currentColumn() == kColourColumn) {
                tordinalmap* map = SelectedMap();
                const int row = classes_->currentRow();
                if (map && row >= 0 && row + 1 < map->ClassCount()) {
                    // The forest grid needs the shift by one for class 0; the cadastral branch
                    // below uses the row as it is. PickColor changes the class itself, so the
                    // refill is enough to show the result.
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
        // Margins are padded on the left to four characters, so that 2.5 lines up with 10.0.
        std::string text = FormatDecimalField(margins[i], 1);
        while (text.size() < 4)
            text.insert(text.begin(), ' ');
        texts.Margins[i] = text;
    }
    // PictureScale is used because Scale itself may be 0 or less in a sketch that has no scale of
    // its own.
    texts.Scale = FormatDecimalField(sketch.PictureScale(), 0);
    return texts;
}

// Stops at the first bad text and names its caption in the message, so the captions and Margins
// must keep the same order. Nothing is stored here; the caller does that with the result.
Result<tschemevalues> ParseSchemeTexts(const tschemetexts& texts) {
    tschemevalues values;
    for (size_t i = 0; i < texts.Margins.size(); ++i) {
        const std::string caption = W1251(SchemeMarginCaptions[i]);
        const std::optional<double> v = ParseDecimalField(texts.Margins[i]);
        if (!v) return Status(1, W1251("Невалидно число в \"") + caption + "\"");
        // Both limits are allowed: 0 and 15 pass, 15.1 is refused.
        if (*v < 0 || *v > 15) return Status(1, W1251("Полето \"") + caption + W1251("\" трябва да е от 0 до 15 см"));
        values.Margins[i] = *v;
    }
    const std::optional<double> scale = ParseDecimalField(texts.Scale);
    if (!scale || *scale <= 0 || *scale > MaxSketchScale) return Status(1, W1251("Невалидно число в \"Мащаб\""));
    values.Scale = *scale;
    return values;
}

// Each text is paired with the member it fills, and captions follows the same order. If the second
// text fails, the half-filled point is dropped and the caller gets the status alone.
Result<treferencepoint> ParseReferencePoint(std::string_view east, std::string_view north) {
    treferencepoint point;
    const std::pair<std::string_view, double*> fields[2] = {{east, &point.East}, {north, &point.North}};
    const char* const captions[2] = {"Реф. точка Изток", "Реф. точка Север"};
    for (size_t i = 0; i < 2; ++i) {
        const std::optional<double> v = ParseDecimalField(fields[i].first);
        const std::string caption = W1251(captions[i]);
        if (!v) return Status(1, W1251("Невалидно число в \"") + caption + "\"");
        if (!forestmap::ValidReference(*v))
            return Status(1, W1251("Полето \"") + caption + W1251("\" е извън обхвата, който картата може да запише"));
        *fields[i].second = *v;
    }
    return point;
}

// Expects values that ParseSchemeTexts has passed. The margin order is left, right, top, bottom,
// as in ReadSchemeTexts. The scale is compared with the rounded one because it was shown without
// decimals: 2500.4 appears as 2500, comes back as 2500 and counts as unchanged.
void StoreScheme(const tschemevalues& values) {
    tskicasettings& sketch = SkicaSettings();
    sketch.Lmargin = values.Margins[0];
    sketch.Rmargin = values.Margins[1];
    sketch.Tmargin = values.Margins[2];
    sketch.Bmargin = values.Margins[3];
    // The scale shown is kept only when it was changed, so that a sketch that follows the
    // map's scale goes on following it.
    if (values.Scale != std::round(sketch.PictureScale())) sketch.Scale = values.Scale;
}

// page is read to choose the tab at the start and written back after closing, on Cancel too, so
// the next call can reopen the same tab. setup runs before exec, which makes it the place to
// connect the dialog's callbacks.
bool ShowOptionPages(tafile* doc, int32_t& page, QWidget* parent, const std::function<void(TOptionPagesDlg&)>& setup) {
    TOptionPagesDlg dialog(doc, parent);
    dialog.ShowPage(page);
    if (setup) setup(dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    page = int32_t(dialog.Pages()->currentIndex());
    return ok;
}

} // namespace qm
