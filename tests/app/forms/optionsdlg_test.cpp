// The settings dialog, the type-parameter editor, the visibility and new-map dialogs and the
// about box, offscreen.
#include "app/forms/aboutbox.h"
#include "app/forms/graphparams.h"
#include "app/forms/optionsdlg.h"
#include "app/forms/thematicdlgs.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/messagedialogs.h"
#include "map/cadastre/cadmaps.h"
#include "map/forest/afile.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "reports/sketchsettings.h"
#include "tests/support/enginereset.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qm {
namespace {

// Runs the settings dialog and its companion editors against the process-wide state they edit
// (nomenclature, shell, engine, sketch settings, map lists) and compares that state with what the
// widgets show. SetUp puts the shared state at a known start and routes messages into a scripted
// recorder, so a test queues its answers first and reads what was asked afterwards. Nested editors
// are reached through hooks such as RunEditor and SetNewMapHook, which must be set before the call
// that opens the editor. The checks turn on when a value is stored: as a field is left, as a page
// is left, or only on OK.
class OptionsDialogTest : public ::testing::Test {
protected:
    // Declared ahead of the other members, so it is constructed before them and destroyed after
    // them.
    test::EngineReset engine;
    void SetUp() override {
        InitCodePages();
        ResetNomenclature();
        ResetShell();
        // The temporary folder stands in for the program's folder; the restart test puts its field
        // table and nomenclature there.
        Engine().ProgramFolder = dir.Folder();
        // Many checks read this 10000 back, from the scale field, from the sketch page and from
        // Engine().CurrentScale. It comes after the resets so that they cannot undo it.
        SetNomenclatureScale(10000);
        scope = std::make_unique<DialogsScope>(dialogs);
    }
    // The scripted dialogs are taken out of use before the shared state is reset, while the
    // recorder they refer to still exists.
    void TearDown() override {
        scope.reset();
        ResetShell();
        ResetNomenclature();
    }
    // Gives -1 when no tab carries the caption, so the caller checks the result before making it
    // the current page.
    int PageIndex(TOptionPagesDlg& dlg, const QString& caption) {
        for (int i = 0; i < dlg.Pages()->count(); ++i)
            if (dlg.Pages()->tabText(i) == caption) return i;
        return -1;
    }
    test::TempDir dir;
    ScriptedDialogs dialogs;
    // Refers to dialogs and is therefore declared after it: members are destroyed in reverse
    // order, so the scope ends first.
    std::unique_ptr<DialogsScope> scope;
};

// The scaled width follows width x scale / 1000: 0.5 at 1:10000 is 5.0, and at 1:5000 it is 0.5 x
// 5000 / 1000 = 2.5.
TEST_F(OptionsDialogTest, LeavingTheScaleFieldRecomputesTheSizesAndOkCloses) {
    Nom().LineTypes[2].Width = 0.5f;
    SetNomenclatureScale(10000);
    TOptionPagesDlg dlg(nullptr);
    dlg.show();
    QLineEdit* scale = dlg.Edit(QStringLiteral("&Мащаб:"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text(), QStringLiteral("10000"));
    scale->setText(QStringLiteral("5000"));
    // setText does not emit editingFinished, so the signal that leaving the field would give is
    // sent by hand. The new scale is in force from here on, before OK.
    emit scale->editingFinished();
    EXPECT_EQ(Engine().CurrentScale, 5000);
    EXPECT_FLOAT_EQ(Nom().LineTypes[2].ScaledWidth, 2.5f);
    EXPECT_TRUE(dlg.windowTitle().contains(QStringLiteral("1:5 000")));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The plain click on 5 sets the start of the range and the Shift click on 9 extends it, so an edit
// begun on any row from 5 to 9 covers all five.
TEST_F(OptionsDialogTest, ShiftClickSelectsARangeThatTheEditorChangesAtOnce) {
    TOptionPagesDlg dlg(nullptr);
    dlg.ClickSelect(pkSigns, 5, Qt::NoModifier);
    dlg.ClickSelect(pkSigns, 9, Qt::ShiftModifier);
    std::vector<int32_t> edited;
    // Replaces the modal run of the editor. It stays installed for the later EditType calls too,
    // so each of them refreshes edited and also writes 1.5 into the types it covers.
    dlg.RunEditor = [&](QDialog& d) {
        auto& editor = static_cast<Tfgraphparams&>(d);
        edited = editor.Types();
        // Numbers are typed with the decimal comma: "1,5" is stored as 1.5.
        editor.Field(QStringLiteral("Размер"))->setText(QStringLiteral("1,5"));
        editor.accept();
        return editor.result();
    };
    dlg.EditType(pkSigns, 7);
    EXPECT_EQ(edited, (std::vector<int32_t>{5, 6, 7, 8, 9}));
    for (int n = 5; n <= 9; ++n)
        EXPECT_FLOAT_EQ(Nom().UzTypes[size_t(n)].Size, 1.5f) << n;
    // The row just below the range shows that the selection does not spill over its lower end.
    EXPECT_NE(Nom().UzTypes[4].Size, 1.5f);
    EXPECT_TRUE(dlg.Changed());
    // A row outside the selection is edited alone; Ctrl toggles one row.
    dlg.EditType(pkSigns, 12);
    // Editing row 12 alone does not drop the selection 5 to 9. The Ctrl click that follows takes 7
    // out of that same selection, leaving 5, 6, 8 and 9.
    EXPECT_EQ(edited, (std::vector<int32_t>{12}));
    dlg.ClickSelect(pkSigns, 7, Qt::ControlModifier);
    dlg.EditType(pkSigns, 6);
    EXPECT_EQ(edited, (std::vector<int32_t>{5, 6, 8, 9}));
}

// The sheet choice is stored by the change of page alone; no OK is given in this test.
TEST_F(OptionsDialogTest, MapSheetEntriesGiveRamkiWhenThePageIsLeft) {
    TOptionPagesDlg dlg(nullptr);
    dlg.show();
    const int sheets = PageIndex(dlg, QStringLiteral("Картни листове"));
    ASSERT_GE(sheets, 0);
    dlg.Pages()->setCurrentIndex(sheets);
    // Every entry is set on or off, not just the two wanted ones, so the result does not depend on
    // what was ticked when the dialog opened.
    for (int i = 0; i < dlg.SheetList()->count(); ++i) {
        const QString text = dlg.SheetList()->item(i)->text();
        const bool on = text == QStringLiteral("1: 25 000") || text == QStringLiteral("К-7");
        dlg.SheetList()->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    dlg.Pages()->setCurrentIndex(0);
    // The whole value is compared, so an entry wrongly counted as ticked would fail the test as
    // well as a missing one.
    EXPECT_EQ(Shell().Ramki, 520);
}

// OK is all or nothing: one unreadable field holds back the valid changes made beside it.
TEST_F(OptionsDialogTest, ABadNumberKeepsTheDialogOpenAndStoresNothing) {
    Nom().MaxUndo = 1000;
    // All sixteen bits are set beforehand, so the final check shows that OK clears exactly one of
    // them.
    Shell().RegimeG = 0xFFFF;
    TOptionPagesDlg dlg(nullptr);
    dlg.show();
    EXPECT_FALSE(dlg.Check(QStringLiteral("Слой Лесо"))->isChecked());
    dlg.Edit(QStringLiteral("Брой Undo"))->setText(QStringLiteral("abc"));
    // A valid change next to the bad number. It must not reach Shell() on the refused OK, and must
    // be stored by the later successful one.
    dlg.Check(QStringLiteral("Потвърждение на изтриването"))->setChecked(false);
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Nom().MaxUndo, 1000);
    EXPECT_TRUE(Shell().ConfirmDel);
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    // The message has to name the field, since the bad number may be on a page the user is not
    // looking at.
    EXPECT_NE(test::DialogTexts(dialogs)[0].find("Брой Undo"), std::string::npos);
    // Leading blanks are accepted: "  50" is stored as 50.
    dlg.Edit(QStringLiteral("Брой Undo"))->setText(QStringLiteral("  50"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Nom().MaxUndo, 50);
    EXPECT_FALSE(Shell().ConfirmDel);
    // "Слой Лесо", shown unticked, clears its bit on OK.
    EXPECT_EQ(Shell().RegimeG, 0xFFFF & ~128);
}

// Each round trip changes the value in memory after saving, so the value seen after loading can
// only have come from the file.
TEST_F(OptionsDialogTest, SettingsAndNomenclatureFilesMakeRoundTrips) {
    const std::string ini = dir.Folder() + "copy.ini";
    const std::string nom = dir.Folder() + "copy.nom";
    TOptionPagesDlg dlg(nullptr);
    std::string chosen;
    // chosen is captured by reference, so assigning to it before each action decides which file
    // that action gets. The same function answers both the open and the save dialogs.
    dlg.ChooseFile = [&](bool, const QString&, const QString&) { return QString::fromStdString(chosen); };
    dlg.LoadIni = [](const std::string& file) {
        tsettingsio io;
        return ReadSettings(file, false, io);
    };
    dlg.SaveIni = [](const std::string& file) {
        tsettingsio io;
        return SaveSettings(file, false, io);
    };
    chosen = ini;
    dlg.Edit(QStringLiteral("Отворени подотдели"))->setText(QStringLiteral("12,25"));
    // The typed 12,25 has not been confirmed by OK, yet it must be in the file: saving takes what
    // the fields show.
    dlg.SaveIniClicked();
    ASSERT_TRUE(std::filesystem::exists(ini));
    // Differs from the typed value on purpose; after loading, both the nomenclature and the field
    // have to show 12.25 again.
    Nom().Dopusk = 1;
    dlg.LoadIniClicked();
    EXPECT_FLOAT_EQ(Nom().Dopusk, 12.25f);
    EXPECT_EQ(dlg.Edit(QStringLiteral("Отворени подотдели"))->text().trimmed(), QStringLiteral("12,25"));

    Nom().LineTypes[9].Width = 0.75f;
    chosen = nom;
    dlg.SaveNom();
    ASSERT_TRUE(std::filesystem::exists(nom));
    // Saving makes the file the current nomenclature. The failed load below must leave this name
    // as it is.
    EXPECT_EQ(Nom().CurNom, nom);
    Nom().LineTypes[9].Width = 0.1f;
    dlg.LoadNom();
    EXPECT_FLOAT_EQ(Nom().LineTypes[9].Width, 0.75f);

    // A damaged file: the reader's message, the tables stay.
    const std::string damaged = dir.Folder() + "bad.nom";
    std::ofstream(damaged) << "not a nomenclature\n";
    chosen = damaged;
    // Counted just before the load, so the check asks for exactly one new message whatever was
    // asked earlier.
    const size_t before = dialogs.asked.size();
    dlg.LoadNom();
    EXPECT_EQ(dialogs.asked.size(), before + 1);
    EXPECT_FLOAT_EQ(Nom().LineTypes[9].Width, 0.75f);
    EXPECT_EQ(Nom().CurNom, nom);

    // An existing file is replaced only after Yes.
    chosen = nom;
    Nom().LineTypes[9].Width = 0.5f;
    // Answers the question about replacing the file. With No the 0.5 in memory is not written, and
    // the load that follows brings back the 0.75 still in the file.
    dialogs.answers.push_back(mrNo);
    dlg.SaveNom();
    dlg.LoadNom();
    EXPECT_FLOAT_EQ(Nom().LineTypes[9].Width, 0.75f);
}

// With several types in the editor, a field whose values differ is shown without a value, and a
// field left blank on OK means that each type keeps its own.
TEST_F(OptionsDialogTest, TypeEditorBlanksDifferingFieldsAndKeepsThem) {
    // The three types differ in colour but share a width, so one editor shows both cases: colour
    // -1 for "differs" and "0,30" for "the same".
    for (int n : {3, 4, 5}) {
        Nom().LineTypes[size_t(n)].Color = uint32_t(n);
        Nom().LineTypes[size_t(n)].Width = 0.3f;
    }
    // Type 4 is hidden while 3 and 5 are visible. The mixed state disables the visibility box, and
    // OK must leave each type's own state alone.
    Nom().VisibleLineTypes.reset(4);
    // The flags are indexed by type number: true at positions 3, 4 and 5 makes those the types
    // edited.
    Tfgraphparams editor(nullptr, 3, pkLines, std::vector<bool>{false, false, false, true, true, true});
    EXPECT_EQ(editor.Types(), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(editor.Form().Color, -1);
    EXPECT_EQ(editor.Field(QStringLiteral("Дебелина"))->text(), QStringLiteral("0,30"));
    EXPECT_FALSE(editor.VisibleBox()->isEnabled());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Редакция на параметри за линии"));
    // Text that is no number refuses OK, whereas the empty text tried next is valid and changes
    // nothing.
    editor.Field(QStringLiteral("Дебелина"))->setText(QStringLiteral("x"));
    editor.accept();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    editor.Field(QStringLiteral("Дебелина"))->setText(QStringLiteral(""));
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    for (int n : {3, 4, 5}) {
        EXPECT_EQ(Nom().LineTypes[size_t(n)].Color, uint32_t(n));
        EXPECT_FLOAT_EQ(Nom().LineTypes[size_t(n)].Width, 0.3f);
    }
    EXPECT_FALSE(Nom().VisibleLineTypes[4]);
    EXPECT_TRUE(Nom().VisibleLineTypes[3]);
}

// The list position is one less than the stored High: position 19 is stored as 20, and a High of 9
// selects the entry for 1:10000.
TEST_F(OptionsDialogTest, VisibilityListsShowTheLargestScaleAndStoreTheirIndex) {
    Engine().DefaultScaleRanges[0] = {0, 9};
    Tfvidimost dlg(nullptr);
    EXPECT_EQ(dlg.List(0)->currentText(), QStringLiteral("1:     10000"));
    EXPECT_EQ(dlg.List(0)->count(), 20);
    dlg.List(0)->setCurrentIndex(19);
    // Answers the question Make asks. Even with No the new range is stored and the dialog closes
    // as accepted; Low is left at 0.
    dialogs.answers.push_back(mrNo);
    dlg.Make();
    EXPECT_EQ(Engine().DefaultScaleRanges[0].High, 20);
    EXPECT_EQ(Engine().DefaultScaleRanges[0].Low, 0);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // "Стандартни" puts the defaults in force at once.
    Tfvidimost again(nullptr);
    dialogs.answers.push_back(mrYes);
    again.Standard();
    // Cancel comes after the defaults were applied and does not take them back.
    again.reject();
    EXPECT_EQ(Engine().DefaultScaleRanges[0].High, ScaleIndex(10000));
    EXPECT_EQ(again.List(0)->currentIndex(), ScaleIndex(10000) - 1);
}

// The hook works the dialog in the user's place, and InputFieldMap returns whether it was
// accepted. The field and name arguments carry the choice out and, when editing, the present field
// in.
TEST_F(OptionsDialogTest, NewMapNeedsAChosenField) {
    const std::vector<tmapfield> fields = {{"ZEML", "код на землище"}, {"VT", "вид територия"}, {"VG", "вид гора"}};
    std::string field, name;
    SetNewMapHook([](Tfnewmap& d) {
        // A name alone is not enough to enable OK. Clicking a disabled button does nothing, so the
        // call returns false and field stays empty.
        EXPECT_FALSE(d.OkButton()->isEnabled());
        d.NameEdit()->setText(QStringLiteral("моя"));
        d.OkButton()->click();
    });
    EXPECT_FALSE(InputFieldMap(fields, field, name, false));
    EXPECT_TRUE(field.empty());
    SetNewMapHook([](Tfnewmap& d) {
        // Choosing a field also fills in the name from its description, which is how name becomes
        // "вид гора" without any typing.
        d.FieldList()->setCurrentIndex(2);
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("вид гора"));
        d.OkButton()->click();
    });
    EXPECT_TRUE(InputFieldMap(fields, field, name, false));
    EXPECT_EQ(field, "VG");
    EXPECT_EQ(name, "вид гора");
    // Editing preselects the map's field.
    SetNewMapHook([](Tfnewmap& d) {
        EXPECT_EQ(d.FieldList()->currentIndex(), 1);
        d.reject();
    });
    // "VT" is the second of the offered fields, so the editing dialog must open with list position
    // 1 selected.
    field = "VT";
    EXPECT_FALSE(InputFieldMap(fields, field, name, true));
    // The hook is process-wide, so it is cleared before another test can open the dialog.
    SetNewMapHook({});
}

TEST_F(OptionsDialogTest, ClassEditorWritesEachFieldAndTheNameOnOk) {
    // The last argument is the percentage, here 0. Colours keep red in the low byte, so 0x0000FF
    // is pure red.
    tordinalclass klass("old", 0x0000FF, 0, 2, 1.0f, 45.0f, 0);
    klass.Width = 0.5f;
    // The editor changes klass directly: a field is stored when it is left, before OK. Only the
    // name waits for OK here.
    Tfeditmap editor(nullptr, 1, klass);
    EXPECT_EQ(editor.Edit(QStringLiteral("Код"))->text(), QStringLiteral("0"));
    // 0 % in bsSolid is white, 100 % the class colour.
    EXPECT_EQ(Tfeditmap::SwatchColor(klass), 0xFFFFFFu);
    editor.Edit(QStringLiteral("%"))->setText(QStringLiteral("100"));
    emit editor.Edit(QStringLiteral("%"))->editingFinished();
    EXPECT_EQ(klass.Percent, 100);
    EXPECT_EQ(Tfeditmap::SwatchColor(klass), 0x0000FFu);
    // An unreadable width is dropped: the stored 0.5 stays and the field is rewritten from it as
    // "0,50".
    editor.Edit(QStringLiteral("Дебелина"))->setText(QStringLiteral("abc"));
    emit editor.Edit(QStringLiteral("Дебелина"))->editingFinished();
    EXPECT_FLOAT_EQ(klass.Width, 0.5f);
    EXPECT_EQ(editor.Edit(QStringLiteral("Дебелина"))->text(), QStringLiteral("0,50"));
    // A typed name returns to the stored one when another field is applied; OK stores it.
    editor.Edit(QStringLiteral("Наименование"))->setText(QStringLiteral("нова"));
    QComboBox* kind = editor.List(QStringLiteral("Тип"));
    kind->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which stands for a choice made by the user, so it
    // is emitted separately.
    emit kind->activated(0);
    EXPECT_EQ(klass.FillKind, 0);
    EXPECT_EQ(editor.Edit(QStringLiteral("Наименование"))->text(), QStringLiteral("old"));
    editor.Edit(QStringLiteral("Наименование"))->setText(QStringLiteral("нова"));
    editor.VisibleBox()->setChecked(false);
    editor.accept();
    // Names are held in Windows-1251, so they are converted before being compared with the UTF-8
    // literal.
    EXPECT_EQ(Win1251ToUtf8(klass.Name), "нова");
    EXPECT_EQ(klass.Shown, 0);
}

// Covers both kinds of map on the page: one made from a table field, found again by its type, and
// the built-in first one, which takes a new class but cannot be deleted.
TEST_F(OptionsDialogTest, ThematicPageMakesMapsAndClasses) {
    BuildOrdinalMaps();
    const int32_t before = LesoMaps().Count();
    TOptionPagesDlg dlg(nullptr);
    ASSERT_EQ(dlg.MapList()->count(), before);
    // Supplies the fields offered for a new map, so no table has to be read. The position chosen
    // in the hook, 1, is "VG".
    dlg.MapFields = [] { return std::vector<tmapfield>{{"VT", "вид територия"}, {"VG", "вид гора"}}; };
    SetNewMapHook([](Tfnewmap& d) {
        d.FieldList()->setCurrentIndex(1);
        d.OkButton()->click();
    });
    dlg.NewMap();
    SetNewMapHook({});
    ASSERT_EQ(LesoMaps().Count(), before + 1);
    tfieldmap* made = nullptr;
    // Looks for the map by its class, not by its position; with several field maps the last one
    // would be kept.
    for (int32_t i = 0; i < LesoMaps().Count(); ++i)
        if (auto* m = dynamic_cast<tfieldmap*>(LesoMaps().Map(i))) made = m;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FieldName, "VG");
    EXPECT_EQ(Win1251ToUtf8(made->Name), "вид гора");
    EXPECT_EQ(dlg.MapList()->count(), before + 1);
    // A new class on the grid: "нов", solid, 100 %, purple.
    dlg.MapList()->setCurrentRow(0);
    const int rows = dlg.ClassGrid()->rowCount();
    dlg.NewClass();
    ASSERT_EQ(dlg.ClassGrid()->rowCount(), rows + 1);
    const tordinalclass& added = *LesoMaps().Map(0)->Classes.back();
    EXPECT_EQ(Win1251ToUtf8(added.Name), "нов");
    EXPECT_EQ(added.Color, 0x800080u);
    EXPECT_EQ(added.FillKind, 2);
    // "Изтриване" leaves the built-in maps alone.
    dlg.DeleteMap();
    EXPECT_EQ(LesoMaps().Count(), before + 1);
    // The map list outlives the test and TearDown does not free it, so a test that builds it also
    // frees it.
    FreeOrdinalMaps();
}

// "Нова" on the map list puts the map after the others; after a restart of the settings
// and the nomenclature it is there again, ticked, with its classes and their colours.
TEST_F(OptionsDialogTest, NewThematicMapComesBackAfterARestart) {
    // The class names expected below, such as "Южно", come from this table, so it must be in place
    // before the map is made.
    std::filesystem::copy_file(std::filesystem::path(QM_SHARE_DIR) / "NIZL.DBF", dir.path / "NIZL.DBF");
    BuildOrdinalMaps();
    Nom().CurNom = dir.Folder() + "Quillmarsh.nom";
    const std::string ini = dir.Folder() + "quillmarsh.ini";
    const int32_t before = LesoMaps().Count();
    {
        // The dialog lives only in this block, so it is gone before the maps it lists are freed in
        // the restart below.
        TOptionPagesDlg dlg(nullptr);
        dlg.MapFields = [] { return std::vector<tmapfield>{{"VG", "вид гора"}, {"IZL", "изложение"}}; };
        SetNewMapHook([](Tfnewmap& d) {
            d.FieldList()->setCurrentIndex(1);
            d.OkButton()->click();
        });
        dlg.NewMap();
        SetNewMapHook({});
        ASSERT_EQ(dlg.MapList()->count(), before + 1);
        // The new map goes to the end of the list, so its row equals the number of maps there were
        // before.
        QListWidgetItem* item = dlg.MapList()->item(before);
        EXPECT_EQ(item->text(), QStringLiteral("изложение"));
        EXPECT_EQ(dlg.MapList()->currentRow(), before);
        item->setCheckState(Qt::Checked);
        // The classes are named from the table of the field; one gets a colour of its own.
        ASSERT_EQ(dlg.ClassGrid()->rowCount(), 9);
        EXPECT_EQ(dlg.ClassGrid()->item(4, 1)->text().trimmed(), QStringLiteral("Южно"));
        // Grid row r of this map shows Classes[r + 1], so class 5 is row 4, "Южно". The value
        // holds red in its low byte: 0x00336699 is red 0x99, green 0x66, blue 0x33.
        LesoMaps().Map(before)->Classes[5]->Color = 0x00336699;
        dlg.accept();
    }
    // What the program does when the dialog closes and when it ends.
    ASSERT_TRUE(WriteNomenclature(Nom().CurNom).ok());
    // The settings go to a file of their own beside the nomenclature; the restart reads both back.
    tsettingsio io;
    ASSERT_TRUE(SaveSettings(ini, false, io).ok());

    // The restart.
    FreeOrdinalMaps();
    // Clears what is in memory, so that the map, its tick and the changed colour can only come
    // back from the two files.
    ResetNomenclature();
    BuildOrdinalMaps();
    Nom().CurNom = dir.Folder() + "Quillmarsh.nom";
    // The order matters: the built-in maps are built first, then the nomenclature is read, then
    // the settings.
    ASSERT_TRUE(LoadDefaultNomenclature().Read);
    ASSERT_TRUE(ReadSettings(ini, false, io).ok());

    TOptionPagesDlg dlg(nullptr);
    ASSERT_EQ(dlg.MapList()->count(), before + 1);
    QListWidgetItem* item = dlg.MapList()->item(before);
    EXPECT_EQ(item->text(), QStringLiteral("изложение"));
    EXPECT_EQ(item->checkState(), Qt::Checked);
    dlg.MapList()->setCurrentRow(before);
    ASSERT_EQ(dlg.ClassGrid()->rowCount(), 9);
    EXPECT_EQ(dlg.ClassGrid()->item(0, 1)->text().trimmed(), QStringLiteral("Северно"));
    EXPECT_EQ(dlg.ClassGrid()->item(4, 1)->text().trimmed(), QStringLiteral("Южно"));
    EXPECT_EQ(dlg.ClassGrid()->item(4, 3)->background().color(), QColor(0x99, 0x66, 0x33));
    const tordinalmap& map = *LesoMaps().Map(before);
    // Class 1 was never edited, so its colour and percentage show that the values given when the
    // map was made are kept too.
    EXPECT_EQ(map.Classes[1]->Color, 0x0000FFu);
    EXPECT_EQ(map.Classes[1]->Percent, 5);
    EXPECT_TRUE(map.Active);
    FreeOrdinalMaps();
}

// Changes the margins only; the sketch's own scale stays as it was, and a test that needs it at 0
// sees to that separately.
void SetMargins(double left, double right, double top, double bottom) {
    tskicasettings& sketch = SkicaSettings();
    sketch.Lmargin = left;
    sketch.Rmargin = right;
    sketch.Tmargin = top;
    sketch.Bmargin = bottom;
}

// The page "Схема" with its five fields typed.
void TypeScheme(TOptionPagesDlg& dlg, const std::array<const char*, 4>& margins, const char* scale) {
    // SchemeMarginCaptions, the typed texts and SetMargins share one order: left, right, top,
    // bottom. Changing one without the others would put values into the wrong fields.
    for (size_t i = 0; i < margins.size(); ++i)
        dlg.Edit(QString::fromUtf8(SchemeMarginCaptions[i]))->setText(QString::fromUtf8(margins[i]));
    dlg.SchemeScale()->setText(QString::fromUtf8(scale));
}

// A bad value is refused both when the page is left and on OK, and neither attempt may store
// anything, not even the valid fields beside it.
TEST_F(OptionsDialogTest, SketchPageNamesABadNumberAndStoresNothing) {
    struct tcase {
        size_t field; // 0..3 the margins, 4 the scale
        const char* text;
        const char* named;
    };
    // The margins tried are no number, too large and negative; the scales are zero and the
    // "1:5000" form, since the field takes the bare number.
    for (const tcase& c : {tcase{0, "abc", "Ляво поле"}, tcase{3, "16", "Долно поле"}, tcase{1, "-0,5", "Дясно поле"},
                           tcase{4, "0", "Мащаб"}, tcase{4, "1:5000", "Мащаб"}}) {
        SCOPED_TRACE(c.text);
        SetMargins(2.4, 1.5, 1.0, 1.0);
        Nom().MaxUndo = 1000;
        dialogs.asked.clear();
        TOptionPagesDlg dlg(nullptr);
        dlg.show();
        const int scheme = dlg.PageIndex(QStringLiteral("Схема"));
        ASSERT_GE(scheme, 0);
        dlg.Pages()->setCurrentIndex(scheme);
        // Margins are shown with one decimal, a comma and a width of four, hence the leading blank
        // in " 2,4".
        EXPECT_EQ(dlg.Edit(QStringLiteral("Ляво поле"))->text(), QStringLiteral(" 2,4"));
        EXPECT_EQ(dlg.SchemeScale()->text(), QStringLiteral("10000"));
        // The other fields get valid values unlike the stored ones, so a partial store would show
        // up in the checks.
        std::array<const char*, 4> margins = {"3,0", "3,0", "3,0", "3,0"};
        const char* scale = "5000";
        if (c.field < 4)
            margins[c.field] = c.text;
        else
            scale = c.text;
        TypeScheme(dlg, margins, scale);
        // A valid change on another page, which the refused OK must hold back as well: MaxUndo
        // stays 1000.
        dlg.Edit(QStringLiteral("Брой Undo"))->setText(QStringLiteral("7"));
        // Leaving the page keeps the user on it; OK keeps the dialog open.
        dlg.Pages()->setCurrentIndex(0);
        EXPECT_EQ(dlg.Pages()->currentIndex(), scheme);
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        // One message for the attempt to leave the page and one for OK, both naming the same
        // field.
        ASSERT_EQ(test::DialogTexts(dialogs).size(), 2u);
        for (const std::string& text : test::DialogTexts(dialogs))
            EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_DOUBLE_EQ(SkicaSettings().Lmargin, 2.4);
        EXPECT_DOUBLE_EQ(SkicaSettings().Rmargin, 1.5);
        EXPECT_DOUBLE_EQ(SkicaSettings().Bmargin, 1.0);
        // 0 means that the sketch has no scale of its own and uses the map's.
        EXPECT_EQ(SkicaSettings().Scale, 0);
        EXPECT_EQ(Engine().CurrentScale, 10000);
        EXPECT_EQ(Nom().MaxUndo, 1000);
    }
}

// The blocks build on each other: each dialog must leave the map's scale at 10000 for the next,
// and the values stored by the third block are the ones written to the file and read back.
TEST_F(OptionsDialogTest, SketchPageStoresOnLeavingAndOkAndRoundTripsThroughTheSettingsFile) {
    SetMargins(2.4, 1.5, 1.0, 1.0);
    {
        // Cancel keeps what was only typed.
        TOptionPagesDlg dlg(nullptr);
        dlg.show();
        dlg.Pages()->setCurrentIndex(dlg.PageIndex(QStringLiteral("Схема")));
        // The page is never left and OK never given, so Cancel discards these values.
        TypeScheme(dlg, {"5,0", "5,0", "5,0", "5,0"}, "2000");
        dlg.reject();
        EXPECT_DOUBLE_EQ(SkicaSettings().Lmargin, 2.4);
        EXPECT_EQ(SkicaSettings().Scale, 0);
        EXPECT_EQ(Engine().CurrentScale, 10000);
    }
    {
        // The page shows the map's scale while the sketch has none of its own; leaving it
        // unchanged keeps the sketch following the map.
        TOptionPagesDlg dlg(nullptr);
        dlg.show();
        dlg.Pages()->setCurrentIndex(dlg.PageIndex(QStringLiteral("Схема")));
        dlg.Pages()->setCurrentIndex(0);
        EXPECT_EQ(SkicaSettings().Scale, 0);
        // A new map scale on "Общи" is what the sketch then shows.
        dlg.Edit(QStringLiteral("&Мащаб:"))->setText(QStringLiteral("25000"));
        emit dlg.Edit(QStringLiteral("&Мащаб:"))->editingFinished();
        EXPECT_EQ(dlg.SchemeScale()->text(), QStringLiteral("25000"));
        // The map's scale took effect as soon as its field was left, so it is put back by hand
        // before Cancel.
        dlg.Edit(QStringLiteral("&Мащаб:"))->setText(QStringLiteral("10000"));
        emit dlg.Edit(QStringLiteral("&Мащаб:"))->editingFinished();
        dlg.reject();
        ASSERT_EQ(Engine().CurrentScale, 10000);
    }
    {
        // Leaving the page stores the margins and the sketch's scale; the map keeps its scale
        // and its sizes.
        Nom().LineTypes[2].Width = 0.5f;
        // Called after the width is set, because this is what computes the scaled width: 0.5 x
        // 10000 / 1000 = 5.0.
        SetNomenclatureScale(10000);
        TOptionPagesDlg dlg(nullptr);
        dlg.show();
        dlg.Pages()->setCurrentIndex(dlg.PageIndex(QStringLiteral("Схема")));
        // A leading blank and a whole number without decimals are both accepted.
        TypeScheme(dlg, {"2,5", "1,0", " 0,5", "3"}, "5000");
        // Leaving this field must not act like leaving the map's scale field:
        // Engine().CurrentScale stays 10000.
        emit dlg.SchemeScale()->editingFinished();
        EXPECT_EQ(Engine().CurrentScale, 10000);
        dlg.Pages()->setCurrentIndex(0);
        EXPECT_DOUBLE_EQ(SkicaSettings().Lmargin, 2.5);
        EXPECT_DOUBLE_EQ(SkicaSettings().Tmargin, 0.5);
        EXPECT_EQ(SkicaSettings().Scale, 5000);
        EXPECT_EQ(Engine().CurrentScale, 10000);
        // Had the sketch's 5000 been applied to the map, this would be 2.5.
        EXPECT_FLOAT_EQ(Nom().LineTypes[2].ScaledWidth, 5.0f);
        EXPECT_EQ(dlg.Edit(QStringLiteral("&Мащаб:"))->text(), QStringLiteral("10000"));
        // The map's scale changed on "Общи" leaves the sketch's alone.
        dlg.Edit(QStringLiteral("&Мащаб:"))->setText(QStringLiteral("25000"));
        emit dlg.Edit(QStringLiteral("&Мащаб:"))->editingFinished();
        // The sketch has had a scale of its own since the page was left, so unlike in the block
        // before it no longer follows the map.
        EXPECT_EQ(dlg.SchemeScale()->text(), QStringLiteral("5000"));
        dlg.Edit(QStringLiteral("&Мащаб:"))->setText(QStringLiteral("10000"));
        emit dlg.Edit(QStringLiteral("&Мащаб:"))->editingFinished();
        // OK on the page stores what it shows.
        dlg.Pages()->setCurrentIndex(dlg.PageIndex(QStringLiteral("Схема")));
        dlg.Edit(QStringLiteral("Дясно поле"))->setText(QStringLiteral("1,2"));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(SkicaSettings().Rmargin, 1.2);
    }
    const std::string file = dir.Folder() + "quillmarsh.ini";
    tsettingsio io;
    ASSERT_TRUE(SaveSettings(file, true, io).ok());
    // Overwrites margins and scale in memory, so the values shown next can only come from the
    // file.
    SetMargins(9, 9, 9, 9);
    SkicaSettings().Scale = 0;
    ASSERT_TRUE(ReadSettings(file, false, io).ok());
    TOptionPagesDlg again(nullptr);
    const std::array<const char*, 4> shown = {" 2,5", " 1,2", " 0,5", " 3,0"};
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(again.Edit(QString::fromUtf8(SchemeMarginCaptions[i]))->text(), QString::fromUtf8(shown[i]));
    EXPECT_EQ(again.SchemeScale()->text(), QStringLiteral("5000"));
    // The sketch's 5000 and the map's 10000 are kept apart through the file as well.
    EXPECT_EQ(Engine().CurrentScale, 10000);
}

// Edits on this page reach the map's records at once, through the tick, the grid cell, the class
// editor and the colour dialog alike. The references into the map stay in use throughout, so the
// maps are freed only at the end.
TEST_F(OptionsDialogTest, CadastralThematicPageEditsTheClassesOfTheMaps) {
    InitCadMaps();
    TOptionPagesDlg dlg(nullptr);
    dlg.show();
    const int page = dlg.PageIndex(QStringLiteral("Тематични карти кадастър"));
    ASSERT_GE(page, 0);
    dlg.Pages()->setCurrentIndex(page);
    ASSERT_EQ(dlg.CadMapList()->count(), CadMaps().Count());
    ttemmap& map = *CadMaps().Item(0);
    EXPECT_EQ(dlg.CadMapList()->item(0)->text().toStdString(), Win1251ToUtf8(map.Name));
    dlg.CadMapList()->item(0)->setCheckState(Qt::Checked);
    // The tick is stored immediately, without OK or a change of page.
    EXPECT_EQ(map.Active, 1);
    dlg.CadMapList()->setCurrentRow(0);
    QTableWidget* grid = dlg.CadClassGrid();
    ASSERT_EQ(grid->rowCount(), map.Classes->Count());
    ASSERT_GT(grid->rowCount(), 1);
    ttemrec1& first = *map.Classes->Item(0);
    // Here grid row 0 is class 0, with code "0", whereas the field map in the restart test starts
    // its rows at class 1.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(), Win1251ToUtf8(first.Name));
    // "Деб." is edited in place; a text that is no number shows the value again.
    grid->item(0, 5)->setText(QStringLiteral("0,35"));
    EXPECT_FLOAT_EQ(first.Fill.PenWidth, 0.35f);
    grid->item(0, 5)->setText(QStringLiteral("abc"));
    EXPECT_FLOAT_EQ(first.Fill.PenWidth, 0.35f);
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("0,35"));
    // The class editor on grid row 2 (class 1): "Код" 1, each field at once, name on OK.
    ttemrec1& second = *map.Classes->Item(1);
    dlg.RunEditor = [&](QDialog& d) {
        // The cast to a reference throws if the page opens another kind of editor, so a wrong type
        // cannot go unnoticed.
        auto& editor = dynamic_cast<Tfeditmapc&>(d);
        EXPECT_EQ(editor.Edit(QStringLiteral("Код"))->text(), QStringLiteral("1"));
        // The pen mode belongs to the whole map: a class editor shows it but does not let it be
        // changed.
        EXPECT_FALSE(editor.List(QStringLiteral("Режим на писеца"))->isEnabled());
        EXPECT_EQ(editor.List(QStringLiteral("Режим на писеца"))->currentIndex(), map.Mode);
        // The editor is never shown here, so isVisible would be false for every field; isVisibleTo
        // asks whether this one was hidden on purpose.
        EXPECT_FALSE(editor.Edit(QStringLiteral("от"))->isVisibleTo(&editor));
        editor.Edit(QStringLiteral("Растояние"))->setText(QStringLiteral("2,5"));
        emit editor.Edit(QStringLiteral("Растояние"))->editingFinished();
        QComboBox* style = editor.List(QStringLiteral("Вид на запълването"));
        style->setCurrentIndex(6);
        emit style->activated(6);
        // A percentage above the range is cut to 100 rather than refused.
        editor.Edit(QStringLiteral("%"))->setText(QStringLiteral("150"));
        emit editor.Edit(QStringLiteral("%"))->editingFinished();
        editor.Edit(QStringLiteral("Наименование"))->setText(QStringLiteral("нов клас"));
        editor.VisibleBox()->setChecked(false);
        // Cancelled first to show that the distance was stored when its field was left. The OK
        // that follows stores the name and sets the result that is returned.
        editor.reject();
        EXPECT_FLOAT_EQ(second.Fill.Spacing, 2.5f);
        editor.accept();
        return editor.result();
    };
    // Rows are counted from 1 in this call: 2 is the grid's row 1 and the map's class 1.
    dlg.EditCadClass(2);
    EXPECT_EQ(second.Fill.BrushStyle, bsCross);
    EXPECT_EQ(second.Fill.Percent, 100);
    EXPECT_EQ(Win1251ToUtf8(second.Name), "нов клас");
    EXPECT_EQ(second.Shown, 0);
    EXPECT_EQ(grid->item(1, 6)->text(), QStringLiteral("bsCross"));
    EXPECT_EQ(grid->item(1, 7)->text(), QStringLiteral("Не"));
    EXPECT_EQ(grid->item(1, 8)->text(), QStringLiteral("2,5"));
    // Enter on "Цвят" opens the colour dialog for the class colour.
    grid->setFocus();
    grid->setCurrentCell(1, 3);
    // Scheduled before the key press, because the colour dialog runs its own event loop and
    // keyClick returns only after it closes.
    QTimer::singleShot(50, [] {
        auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(colours, nullptr);
        colours->setCurrentColor(QColor(0x10, 0x20, 0x30));
        colours->accept();
    });
    QTest::keyClick(grid, Qt::Key_Return);
    // Red 0x10 goes into the low byte and blue 0x30 into the high one, giving 0x302010.
    EXPECT_EQ(second.Fill.Color, 0x302010u);
    EXPECT_EQ(grid->item(1, 3)->background().color(), QColor(0x10, 0x20, 0x30));
    CadMaps().FreeAll();
}

// Leaving the name field keeps the typed text on screen in both cases, but only a range class
// stores it then; a plain class holds "old" until OK.
TEST_F(OptionsDialogTest, ClassEditorKeepsATypedNameUntilOkOrStoresItForARange) {
    for (const bool range : {false, true}) {
        SCOPED_TRACE(range);
        std::unique_ptr<tordinalclass> klass =
            range ? std::make_unique<tmaprangeclass>("old", 0x0000FF, 1, 5)
                  : std::make_unique<tordinalclass>("old", 0x0000FF, 0, 2, 1.0f, 45.0f, 100);
        Tfeditmap editor(nullptr, 1, *klass);
        QLineEdit* name = editor.Edit(QStringLiteral("Наименование"));
        name->setText(QStringLiteral("нова"));
        emit name->editingFinished();
        EXPECT_EQ(name->text(), QStringLiteral("нова"));
        EXPECT_EQ(Win1251ToUtf8(klass->Name), range ? "нова" : "old");
        editor.accept();
        EXPECT_EQ(Win1251ToUtf8(klass->Name), "нова");
    }
}

TEST_F(OptionsDialogTest, ForestClassEditorShowsTheCodeOfItsGridRow) {
    BuildOrdinalMaps();
    TOptionPagesDlg dlg(nullptr);
    dlg.MapList()->setCurrentRow(0);
    // Two classes are added so that the grid has a second row whatever the built-in map came with.
    dlg.NewClass();
    dlg.NewClass();
    ASSERT_GT(dlg.ClassGrid()->rowCount(), 1);
    QString code;
    dlg.RunEditor = [&](QDialog& d) {
        code = dynamic_cast<Tfeditmap&>(d).Edit(QStringLiteral("Код"))->text();
        // Answers as cancelled: only the code is read, and the class stays as it was.
        return int(QDialog::Rejected);
    };
    dlg.EditClass(2);
    // EditClass counts rows from 1, so 2 is compared with the code cell of the grid's row 1.
    EXPECT_EQ(code, dlg.ClassGrid()->item(1, 0)->text());
    EXPECT_EQ(code, QStringLiteral("2"));
    FreeOrdinalMaps();
}

// The buttons step from the text in the field, not from the stored value, unless the text is no
// number; the result is kept within 0 to 100.
TEST_F(OptionsDialogTest, PercentUpDownStepsByTenFromTheTypedText) {
    tordinalclass klass("c", 0x0000FF, 0, 2, 1.0f, 45.0f, 50);
    Tfeditmap editor(nullptr, 1, klass);
    QLineEdit* percent = editor.Edit(QStringLiteral("%"));
    struct tstep {
        const char* typed;
        int step;
        int32_t stored;
    };
    // The steps run in order on one class: 45 + 10 = 55; 95 + 10 = 105, cut to 100; "abc" falls
    // back to the stored 100, less 10 is 90; 5 - 10 = -5, raised to 0.
    for (const tstep& t : {tstep{"45", 10, 55}, tstep{" 95", 10, 100}, tstep{"abc", -10, 90}, tstep{"5", -10, 0}}) {
        SCOPED_TRACE(t.typed);
        percent->setText(QString::fromUtf8(t.typed));
        editor.findChild<QToolButton*>(t.step > 0 ? QStringLiteral("percentUp") : QStringLiteral("percentDown"))
            ->click();
        EXPECT_EQ(klass.Percent, t.stored);
        // The text is padded on the left to three characters, so 55 reads " 55".
        EXPECT_EQ(percent->text(), QStringLiteral("%1").arg(t.stored, 3));
    }
}

// The zone's list position is the document's SheetKind: 1 shows "К-3", and choosing position 3
// stores 3.
TEST_F(OptionsDialogTest, ZoneOfTheMapSheetsIsStoredWhenThePageIsLeft) {
    tafile doc(nullptr);
    doc.SheetKind = 1;
    // Marked as saved beforehand, so the 0 at the end shows that the new zone counts as an unsaved
    // change.
    doc.Saved = 1;
    TOptionPagesDlg dlg(&doc);
    dlg.show();
    ASSERT_NE(dlg.ZoneList(), nullptr);
    EXPECT_EQ(dlg.ZoneList()->currentText(), QStringLiteral("К-3"));
    EXPECT_EQ(dlg.ZoneList()->count(), 5);
    dlg.Pages()->setCurrentIndex(dlg.PageIndex(QStringLiteral("Картни листове")));
    dlg.ZoneList()->setCurrentIndex(3);
    dlg.Pages()->setCurrentIndex(0);
    EXPECT_EQ(doc.SheetKind, 3);
    EXPECT_EQ(doc.Saved, 0);
    // Without a document there is no zone.
    TOptionPagesDlg none(nullptr);
    EXPECT_EQ(none.ZoneList(), nullptr);
}

// A reference point that is no number, or one the map file cannot carry, is refused with a
// message naming the field: the page and the dialog stay open and the map keeps its point.
TEST_F(OptionsDialogTest, FilePageRefusesAReferencePointThatIsNoNumberOrOutOfRange) {
    struct tcase {
        const char* field;
        const char* text;
        const char* message;
    };
    // Two kinds of refusal: a finite number too large for the file is out of range, while "nan",
    // "inf" and the empty text are reported as invalid numbers.
    const tcase cases[] = {
        {"Реф. точка Север", "1e300", "Полето \"Реф. точка Север\" е извън обхвата, който картата може да запише"},
        {"Реф. точка Север", "nan", "Невалидно число в \"Реф. точка Север\""},
        {"Реф. точка Изток", "inf", "Невалидно число в \"Реф. точка Изток\""},
        {"Реф. точка Изток", "-2e30", "Полето \"Реф. точка Изток\" е извън обхвата, който картата може да запише"},
        {"Реф. точка Изток", "", "Невалидно число в \"Реф. точка Изток\""},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.text);
        tafile doc(nullptr);
        doc.Origin.X = 325000;
        doc.Origin.Y = 4610000;
        doc.Saved = 1;
        dialogs.asked.clear();
        TOptionPagesDlg dlg(&doc);
        dlg.show();
        const int page = dlg.PageIndex(QStringLiteral("Файл"));
        ASSERT_GE(page, 0);
        dlg.Pages()->setCurrentIndex(page);
        dlg.Edit(QString::fromUtf8(c.field))->setText(QString::fromUtf8(c.text));
        dlg.Pages()->setCurrentIndex(0);
        EXPECT_EQ(dlg.Pages()->currentIndex(), page);
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        // The same message twice: once for the refused change of page, once for the refused OK.
        EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>(2, c.message));
        EXPECT_EQ(doc.Origin.X, 325000);
        EXPECT_EQ(doc.Origin.Y, 4610000);
        // A refused point must not mark the map as changed.
        EXPECT_EQ(doc.Saved, 1);
        // Mended, the point is taken, with the user's decimal separator.
        dlg.Edit(QString::fromUtf8(c.field))->setText(QStringLiteral("4600000,25"));
        dlg.Pages()->setCurrentIndex(0);
        EXPECT_EQ(dlg.Pages()->currentIndex(), 0);
        // "Изток" is stored in Origin.X and "Север" in Origin.Y. The value is there as soon as the
        // page is left, before the dialog is cancelled.
        EXPECT_DOUBLE_EQ(std::string(c.field) == "Реф. точка Изток" ? doc.Origin.X : doc.Origin.Y, 4600000.25);
        EXPECT_EQ(doc.Saved, 0);
        dlg.reject();
    }
}

// The date shown is that of the file whose path is passed in, and a path without a file must give
// a plain label, not an error.
TEST_F(OptionsDialogTest, AboutBoxDatesTheProgramFile) {
    const std::string file = dir.Folder() + "prog";
    std::ofstream(file) << "x";
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(file, when);
    TAboutBox box(nullptr, file);
    const QString text = box.DateLabel()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Дата "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" г.  "))) << text.toStdString();
    // Only the length is compared: the letters stand for two-digit day, month, hour, minute and
    // second and a four-digit year, so a part printed without its leading zero would fail.
    EXPECT_EQ(text.size(), QStringLiteral("Дата dd.mm.yyyy г.  HH:nn:ss").size());
    TAboutBox missing(nullptr, dir.Folder() + "none");
    EXPECT_EQ(missing.DateLabel()->text(), QStringLiteral("Дата"));
}

} // namespace
} // namespace qm
