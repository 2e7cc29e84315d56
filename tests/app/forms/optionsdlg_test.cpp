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
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "tests/support/enginereset.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qm {
namespace {

class OptionsDialogTest : public ::testing::Test {
protected:
    test::EngineReset engine;
    void SetUp() override {
        InitCodePages();
        ResetNomenclature();
        ResetShell();
        Engine().ProgramFolder = dir.Folder();
        SetNomenclatureScale(10000);
        scope = std::make_unique<DialogsScope>(dialogs);
    }
    void TearDown() override {
        scope.reset();
        ResetShell();
        ResetNomenclature();
    }
    int PageIndex(TOptionPagesDlg& dlg, const QString& caption) {
        for (int i = 0; i < dlg.Pages()->count(); ++i)
            if (dlg.Pages()->tabText(i) == caption) return i;
        return -1;
    }
    test::TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<DialogsScope> scope;
};

TEST_F(OptionsDialogTest, LeavingTheScaleFieldRecomputesTheSizesAndOkCloses) {
    Nom().LineTypes[2].Width = 0.5f;
    SetNomenclatureScale(10000);
    TOptionPagesDlg dlg(nullptr);
    dlg.show();
    QLineEdit* scale = dlg.Edit(QStringLiteral("&Мащаб:"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->text(), QStringLiteral("10000"));
    scale->setText(QStringLiteral("5000"));
    emit scale->editingFinished();
    EXPECT_EQ(Engine().CurrentScale, 5000);
    EXPECT_FLOAT_EQ(Nom().LineTypes[2].ScaledWidth, 2.5f);
    EXPECT_TRUE(dlg.windowTitle().contains(QStringLiteral("1:5 000")));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(OptionsDialogTest, ShiftClickSelectsARangeThatTheEditorChangesAtOnce) {
    TOptionPagesDlg dlg(nullptr);
    dlg.ClickSelect(pkSigns, 5, Qt::NoModifier);
    dlg.ClickSelect(pkSigns, 9, Qt::ShiftModifier);
    std::vector<int32_t> edited;
    dlg.RunEditor = [&](QDialog& d) {
        auto& editor = static_cast<Tfgraphparams&>(d);
        edited = editor.Types();
        editor.Field(QStringLiteral("Размер"))->setText(QStringLiteral("1,5"));
        editor.accept();
        return editor.result();
    };
    dlg.EditType(pkSigns, 7);
    EXPECT_EQ(edited, (std::vector<int32_t>{5, 6, 7, 8, 9}));
    for (int n = 5; n <= 9; ++n)
        EXPECT_FLOAT_EQ(Nom().UzTypes[size_t(n)].Size, 1.5f) << n;
    EXPECT_NE(Nom().UzTypes[4].Size, 1.5f);
    EXPECT_TRUE(dlg.Changed());
    // A row outside the selection is edited alone; Ctrl toggles one row.
    dlg.EditType(pkSigns, 12);
    EXPECT_EQ(edited, (std::vector<int32_t>{12}));
    dlg.ClickSelect(pkSigns, 7, Qt::ControlModifier);
    dlg.EditType(pkSigns, 6);
    EXPECT_EQ(edited, (std::vector<int32_t>{5, 6, 8, 9}));
}

TEST_F(OptionsDialogTest, MapSheetEntriesGiveRamkiWhenThePageIsLeft) {
    TOptionPagesDlg dlg(nullptr);
    dlg.show();
    const int sheets = PageIndex(dlg, QStringLiteral("Картни листове"));
    ASSERT_GE(sheets, 0);
    dlg.Pages()->setCurrentIndex(sheets);
    for (int i = 0; i < dlg.SheetList()->count(); ++i) {
        const QString text = dlg.SheetList()->item(i)->text();
        const bool on = text == QStringLiteral("1: 25 000") || text == QStringLiteral("К-7");
        dlg.SheetList()->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    dlg.Pages()->setCurrentIndex(0);
    EXPECT_EQ(Shell().Ramki, 520);
}

TEST_F(OptionsDialogTest, ABadNumberKeepsTheDialogOpenAndStoresNothing) {
    Nom().MaxUndo = 1000;
    Shell().RegimeG = 0xFFFF;
    TOptionPagesDlg dlg(nullptr);
    dlg.show();
    EXPECT_TRUE(dlg.Check(QStringLiteral("Слой Лесо"))->isChecked());
    dlg.Edit(QStringLiteral("Брой Undo"))->setText(QStringLiteral("abc"));
    dlg.Check(QStringLiteral("Потвърждение на изтриването"))->setChecked(false);
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Nom().MaxUndo, 1000);
    EXPECT_TRUE(Shell().ConfirmDel);
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_NE(test::DialogTexts(dialogs)[0].find("Брой Undo"), std::string::npos);
    dlg.Edit(QStringLiteral("Брой Undo"))->setText(QStringLiteral("  50"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Nom().MaxUndo, 50);
    EXPECT_FALSE(Shell().ConfirmDel);
    EXPECT_EQ(Shell().RegimeG, 0xFFFF);
}

TEST_F(OptionsDialogTest, SettingsAndNomenclatureFilesMakeRoundTrips) {
    const std::string ini = dir.Folder() + "copy.ini";
    const std::string nom = dir.Folder() + "copy.nom";
    TOptionPagesDlg dlg(nullptr);
    std::string chosen;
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
    dlg.SaveIniClicked();
    ASSERT_TRUE(std::filesystem::exists(ini));
    Nom().Dopusk = 1;
    dlg.LoadIniClicked();
    EXPECT_FLOAT_EQ(Nom().Dopusk, 12.25f);
    EXPECT_EQ(dlg.Edit(QStringLiteral("Отворени подотдели"))->text().trimmed(), QStringLiteral("12,25"));

    Nom().LineTypes[9].Width = 0.75f;
    chosen = nom;
    dlg.SaveNom();
    ASSERT_TRUE(std::filesystem::exists(nom));
    EXPECT_EQ(Nom().CurNom, nom);
    Nom().LineTypes[9].Width = 0.1f;
    dlg.LoadNom();
    EXPECT_FLOAT_EQ(Nom().LineTypes[9].Width, 0.75f);

    // A damaged file: the reader's message, the tables stay.
    const std::string damaged = dir.Folder() + "bad.nom";
    std::ofstream(damaged) << "not a nomenclature\n";
    chosen = damaged;
    const size_t before = dialogs.asked.size();
    dlg.LoadNom();
    EXPECT_EQ(dialogs.asked.size(), before + 1);
    EXPECT_FLOAT_EQ(Nom().LineTypes[9].Width, 0.75f);
    EXPECT_EQ(Nom().CurNom, nom);

    // An existing file is replaced only after Yes.
    chosen = nom;
    Nom().LineTypes[9].Width = 0.5f;
    dialogs.answers.push_back(mrNo);
    dlg.SaveNom();
    dlg.LoadNom();
    EXPECT_FLOAT_EQ(Nom().LineTypes[9].Width, 0.75f);
}

TEST_F(OptionsDialogTest, TypeEditorBlanksDifferingFieldsAndKeepsThem) {
    for (int n : {3, 4, 5}) {
        Nom().LineTypes[size_t(n)].Color = uint32_t(n);
        Nom().LineTypes[size_t(n)].Width = 0.3f;
    }
    Nom().VisibleLineTypes.reset(4);
    Tfgraphparams editor(nullptr, 3, pkLines, std::vector<bool>{false, false, false, true, true, true});
    EXPECT_EQ(editor.Types(), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(editor.Form().Color, -1);
    EXPECT_EQ(editor.Field(QStringLiteral("Дебелина"))->text(), QStringLiteral("0,30"));
    EXPECT_FALSE(editor.VisibleBox()->isEnabled());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Редакция на параметри за линии"));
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

TEST_F(OptionsDialogTest, VisibilityListsShowTheLargestScaleAndStoreTheirIndex) {
    Engine().DefaultScaleRanges[0] = {0, 9};
    Tfvidimost dlg(nullptr);
    EXPECT_EQ(dlg.List(0)->currentText(), QStringLiteral("1:     10000"));
    EXPECT_EQ(dlg.List(0)->count(), 20);
    dlg.List(0)->setCurrentIndex(19);
    dialogs.answers.push_back(mrNo);
    dlg.Make();
    EXPECT_EQ(Engine().DefaultScaleRanges[0].High, 20);
    EXPECT_EQ(Engine().DefaultScaleRanges[0].Low, 0);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // "Стандартни" puts the defaults in force at once.
    Tfvidimost again(nullptr);
    dialogs.answers.push_back(mrYes);
    again.Standard();
    again.reject();
    EXPECT_EQ(Engine().DefaultScaleRanges[0].High, ScaleIndex(10000));
    EXPECT_EQ(again.List(0)->currentIndex(), ScaleIndex(10000) - 1);
}

TEST_F(OptionsDialogTest, NewMapNeedsAChosenField) {
    const std::vector<tmapfield> fields = {{"ZEML", "код на землище"}, {"VT", "вид територия"}, {"VG", "вид гора"}};
    std::string field, name;
    SetNewMapHook([](Tfnewmap& d) {
        EXPECT_FALSE(d.OkButton()->isEnabled());
        d.NameEdit()->setText(QStringLiteral("моя"));
        d.OkButton()->click();
    });
    EXPECT_FALSE(InputFieldMap(fields, field, name, false));
    EXPECT_TRUE(field.empty());
    SetNewMapHook([](Tfnewmap& d) {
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
    field = "VT";
    EXPECT_FALSE(InputFieldMap(fields, field, name, true));
    SetNewMapHook({});
}

TEST_F(OptionsDialogTest, ClassEditorWritesEachFieldAndTheNameOnOk) {
    tordinalclass klass("old", 0x0000FF, 0, 2, 1.0f, 45.0f, 0);
    klass.Width = 0.5f;
    Tfeditmap editor(nullptr, 1, klass);
    EXPECT_EQ(editor.Edit(QStringLiteral("Код"))->text(), QStringLiteral("0"));
    // 0 % in bsSolid is white, 100 % the class colour.
    EXPECT_EQ(Tfeditmap::SwatchColor(klass), 0xFFFFFFu);
    editor.Edit(QStringLiteral("%"))->setText(QStringLiteral("100"));
    emit editor.Edit(QStringLiteral("%"))->editingFinished();
    EXPECT_EQ(klass.Percent, 100);
    EXPECT_EQ(Tfeditmap::SwatchColor(klass), 0x0000FFu);
    editor.Edit(QStringLiteral("Дебелина"))->setText(QStringLiteral("abc"));
    emit editor.Edit(QStringLiteral("Дебелина"))->editingFinished();
    EXPECT_FLOAT_EQ(klass.Width, 0.5f);
    EXPECT_EQ(editor.Edit(QStringLiteral("Дебелина"))->text(), QStringLiteral("0,50"));
    // A typed name returns to the stored one when another field is applied; OK stores it.
    editor.Edit(QStringLiteral("Наименование"))->setText(QStringLiteral("нова"));
    QComboBox* kind = editor.List(QStringLiteral("Тип"));
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    EXPECT_EQ(klass.FillKind, 0);
    EXPECT_EQ(editor.Edit(QStringLiteral("Наименование"))->text(), QStringLiteral("old"));
    editor.Edit(QStringLiteral("Наименование"))->setText(QStringLiteral("нова"));
    editor.VisibleBox()->setChecked(false);
    editor.accept();
    EXPECT_EQ(Win1251ToUtf8(klass.Name), "нова");
    EXPECT_EQ(klass.Shown, 0);
}

TEST_F(OptionsDialogTest, ThematicPageMakesMapsAndClasses) {
    BuildOrdinalMaps();
    const int32_t before = LesoMaps().Count();
    TOptionPagesDlg dlg(nullptr);
    ASSERT_EQ(dlg.MapList()->count(), before);
    dlg.MapFields = [] { return std::vector<tmapfield>{{"VT", "вид територия"}, {"VG", "вид гора"}}; };
    SetNewMapHook([](Tfnewmap& d) {
        d.FieldList()->setCurrentIndex(1);
        d.OkButton()->click();
    });
    dlg.NewMap();
    SetNewMapHook({});
    ASSERT_EQ(LesoMaps().Count(), before + 1);
    tfieldmap* made = nullptr;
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
    FreeOrdinalMaps();
}

TEST_F(OptionsDialogTest, AboutBoxDatesTheProgramFile) {
    const std::string file = dir.Folder() + "prog";
    std::ofstream(file) << "x";
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(file, when);
    TAboutBox box(nullptr, file);
    const QString text = box.DateLabel()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Дата "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" г.  "))) << text.toStdString();
    EXPECT_EQ(text.size(), QStringLiteral("Дата dd.mm.yyyy г.  HH:nn:ss").size());
    TAboutBox missing(nullptr, dir.Folder() + "none");
    EXPECT_EQ(missing.DateLabel()->text(), QStringLiteral("Дата"));
}

} // namespace
} // namespace qm
