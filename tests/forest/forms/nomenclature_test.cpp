// The nomenclature browser and the forest-unit and land-territory dialogs offscreen.
#include "forest/forms/nomdialogs.h"
#include "forest/forms/searchedit.h"

#include "forest/nomlists.h"

#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbfpath.h"

#include "tests/forest/forms/formfixture.h"
#include "tests/support/dbf_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <optional>

using namespace qm;
using namespace qm::test;

namespace {

// Exercises the code browser and its dialogs over the form fixture's project, to which forest
// units 3 and 5 are added before Module() is called. The picker and the renumbering dialog block
// their caller, so their actions are queued with OnModal beforehand; the other dialogs are built
// directly and their handlers called. The browser works on the same table objects that the tests
// reach through _dmNom and Module(), so a test can move the browser's row or see what the browser
// left behind. Refusals are read from the collected messages, usually the latest one.
class Nomenclature : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Unit 3 is the one the fixture's compartments and sub-compartments already carry; unit 5
        // belongs to nobody until a test gives it a user.
        ASSERT_TRUE(InsertTU(folder, "AB", 3, U("Бор")).ok());
        ASSERT_TRUE(InsertTU(folder, "AB", 5, U("Ела")).ok());
        Module();
    }
    // Runs the action on the next modal dialog once it is shown.
    template <class Dialog> void OnModal(std::function<void(Dialog&)> action) {
        // The copy of the action outlives this call, which returns before the dialog is even
        // opened.
        QTimer::singleShot(0, [action] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            action(*d);
        });
    }
};

TEST_F(Nomenclature, PickerOkCancelAndTheIndex) {
    ttable& nvp = *_dmNom->Table("tNVP");
    // The table is shared, so its index is noted here and must be the same after the picker has
    // closed.
    const std::string index = nvp.IndexName();
    std::string code = "3", name = "keep";
    OnModal<TfSearchEdit>([](TfSearchEdit& d) { d.reject(); });
    // A cancel leaves both output arguments as they were, the code as well as the name.
    EXPECT_FALSE(PickNomCode(nullptr, &doc, code, 2, name));
    EXPECT_EQ(code, "3");
    EXPECT_EQ(name, "keep");

    OnModal<TfSearchEdit>([](TfSearchEdit& d) {
        EXPECT_EQ(d.CurrentCode(), "3");
        EXPECT_EQ(d.windowTitle().toStdString(), "Избор на вид подотдел");
        // Moves to the row after 3 while the list's order still holds. The index is dropped only
        // afterwards, to show that the picker restores it on closing.
        d.DataSet()->Next();
        (void)static_cast<ttable*>(d.DataSet())->SetIndexName("");
        d.accept();
    });
    EXPECT_TRUE(PickNomCode(nullptr, &doc, code, 2, name));
    EXPECT_EQ(code, "6"); // the kind after the plantations
    EXPECT_EQ(name, W1251("Незатворена култура"));
    EXPECT_EQ(nvp.IndexName(), index);
}

// The code tables of the program folder are shared with other programs: a kind another
// program added (its new table renamed into place) while this one held the list open is in
// the browser, where the picker finds it by its code and gives its name.
TEST_F(Nomenclature, ThePickerShowsWhatAnotherProgramWroteIntoItsList) {
    ttable& nvp = *_dmNom->Table("tNVP");
    // Counted before the other program writes, so the browser's status must show exactly one
    // record more.
    const int before = nvp.RecordCount();
    const std::optional<std::filesystem::path> found = FindTableFile(nvp.TablePath());
    ASSERT_TRUE(found);
    test::AppendByAnotherProgram(*found, {{"VP", 99.0}, {"NAME", U("Нов вид")}});

    std::string code = "99", name;
    OnModal<TfSearchEdit>([before](TfSearchEdit& d) {
        EXPECT_EQ(d.CurrentCode(), "99");
        EXPECT_EQ(d.status->text().toStdString(), "Бр. записи " + std::to_string(before + 1));
        d.accept();
    });
    EXPECT_TRUE(PickNomCode(nullptr, &doc, code, 2, name));
    EXPECT_EQ(code, "99");
    EXPECT_EQ(name, U("Нов вид"));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Nomenclature, EnablingAndTheNationalSearch) {
    struct tcase {
        int list;
        bool edit, renumber, search;
    };
    // The edit column covers both the edit and the new button. List 2 allows none of the three
    // actions and list 20 allows them all, so each flag is seen in both states.
    for (const tcase& c : std::vector<tcase>{{0, false, true, false},
                                             {1, true, true, false},
                                             {2, false, false, false},
                                             {12, false, true, true},
                                             {20, true, true, true}}) {
        TfSearchEdit d(nullptr, c.list, &doc, "", true);
        EXPECT_EQ(d.bEdit->isEnabled(), c.edit) << c.list;
        EXPECT_EQ(d.bNew->isEnabled(), c.edit) << c.list;
        EXPECT_EQ(d.bRenumber->isEnabled(), c.renumber) << c.list;
        EXPECT_TRUE(d.bPrint->isEnabled()) << c.list; // every list prints
        // The dialog is not shown here, and isVisible() would be false for the panel in every
        // case; isHidden() tells whether the panel itself was hidden.
        EXPECT_EQ(!d.findChild<QWidget*>(QStringLiteral("searchPanel"))->isHidden(), c.search) << c.list;
    }
    // The higher code goes in first, so a search that took the first inserted match for "44" would
    // stop at 44327 instead of 44011.
    for (const char* code : {"44327", "44011"})
        ASSERT_TRUE(ExecStatement(dir.Folder(), {"INSERT INTO 'NZEML.DBF' (OBS,EKNM,IME) VALUES ('2101',?,?)",
                                                 {std::string(code), U("Село")}})
                        .ok());
    // The rows were written by a statement on the file, so the table already open has to be
    // refreshed before the browser can find them.
    ASSERT_TRUE(_dmNom->tNZEML.Refresh().ok());
    TfSearchEdit d(nullptr, 12, &doc, "", true);
    d.eCode->setText(QStringLiteral("44"));
    d.SearchClick();
    EXPECT_EQ(d.CurrentCode(), "44011");
    d.eCode->setText(QStringLiteral("77"));
    d.SearchClick();
    EXPECT_EQ(Messages().back(), "Няма намерени записи.");
    // A search without a match still leaves the whole list in view: the status gives the full
    // record count.
    EXPECT_EQ(d.status->text().toStdString(), "Бр. записи " + std::to_string(_dmNom->tNZEML.RecordCount()));
}

TEST_F(Nomenclature, RenumberAndDeleteForestUnits) {
    AddOtdel("   40", 5); // unit 5 is used by a compartment only
    TfSearchEdit d(nullptr, kListForestUnits, &doc, "3", false);
    ASSERT_EQ(d.CurrentCode(), "3");
    OnModal<Tfrenomtu>([](Tfrenomtu& r) {
        EXPECT_EQ(r.eOld->text().toStdString(), "3");
        r.eNew->setText(QStringLiteral("5"));
        // Number 5 exists, so this OK gives the message and leaves the dialog open; the same
        // action then tries 7, which is free.
        r.OkClick(); // taken
        r.eNew->setText(QStringLiteral("7"));
        r.OkClick();
    });
    d.RenumberClick();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages()[0], "В базата данни вече съществува запис с номер 5.\nМоля въведете друга стойност в полето "
                             "за нов номер или натиснете бутона \"ОТКАЗ\".");
    EXPECT_EQ(d.CurrentCode(), "7");
    // The unit is renumbered in its own row, 3 becoming 7 ahead of 5, and the two checks below
    // show the new number carried into compartment 12 and its three sub-compartments.
    EXPECT_EQ(Rows("ABtu.dbf", "TU"), (std::vector<std::string>{"7", "5"}));
    EXPECT_EQ(Rows("ABo.dbf", "TU", "OTDEL=?", {std::string("   12")}), std::vector<std::string>{"7"});
    EXPECT_EQ(Rows("ABpo.dbf", "TU", "OTDEL=?", {std::string("   12")}), (std::vector<std::string>{"7", "7", "7"}));

    // Moves the browser as well, since it shows this very table; DeleteClick then works on unit 5.
    ASSERT_TRUE(Module().tTU.Locate("TU", {5.0}));
    dialogs.answers = {mrYes};
    d.DeleteClick();
    // Even after a yes the delete is refused, because compartment 40 uses unit 5; use by a
    // compartment without sub-compartments is enough.
    EXPECT_EQ(Messages().back(), "Записът не може да бъде изтрит.");
    EXPECT_EQ(Rows("ABtu.dbf", "TU").size(), 2u);
}

TEST_F(Nomenclature, ForestUnitDialog) {
    // The last argument chooses between a new unit (false) and the editing of an existing one
    // (true).
    TfTehnUch fresh(nullptr, folder, "AB", false);
    fresh.OkClick();
    EXPECT_EQ(Messages().back(), "Моля въведете номер за горско-стопански  участък или натиснете бутона \"ОТКАЗ\".");
    fresh.eNumber->setText(QStringLiteral("3"));
    fresh.OkClick();
    EXPECT_EQ(Messages().back(), "В базата данни вече има запис за технически участък с ноемер 3.\nМоля въведете друг "
                                 "номер или натиснете бутона \"ОТКАЗ\".");
    // Neither refusal closes the dialog: result() is still 0 after the empty number and after the
    // taken one.
    EXPECT_EQ(fresh.result(), 0);
    TfTehnUch edit(nullptr, folder, "AB", true);
    edit.eNumber->setText(QStringLiteral("3"));
    edit.OkClick();
    // Number 3 exists here too, but when editing it is the unit's own number, so it is accepted;
    // the field is locked against typing.
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_FALSE(edit.eNumber->isEnabled());
}

TEST_F(Nomenclature, LandTerritoryDialogs) {
    ASSERT_TRUE(InsertZeml(folder, "AB", {"1", U("Велинград"), "10450"}).ok());
    ASSERT_TRUE(InsertZeml(folder, "AB", {"2", U("Смолян"), "67653"}).ok());
    Tfrenomtu renumber(nullptr, folder, "AB", true);
    renumber.eNew->setText(QStringLiteral("2"));
    // Territory 2 was inserted above, so the number is taken and the dialog stays undecided.
    renumber.OkClick();
    EXPECT_EQ(renumber.result(), 0);
    EXPECT_NE(Messages().back().find("вече съществува запис с номер 2"), std::string::npos);

    Tfzemledit z(nullptr, folder, "AB", false);
    z.eEkatte->setText(QStringLiteral("99999"));
    z.EkatteLeft(false); // unknown, name still empty: silent
    // Counted after the silent case. Of the two calls that follow, the known code fills in the
    // name without a message and the unknown one, now with a name present, adds exactly one.
    const size_t asked = Messages().size();
    z.eEkatte->setText(QStringLiteral("10450"));
    z.EkatteLeft(false);
    EXPECT_EQ(z.eName->text().toStdString(), "Велинград");
    z.eEkatte->setText(QStringLiteral("99999"));
    z.EkatteLeft(false);
    EXPECT_EQ(Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), "Не е намерено землище с EKATTE 99999");
    // The code 10450 is valid, so the refusal comes from the number alone, which Велинград already
    // has.
    z.eNumber->setText(QStringLiteral("1"));
    z.eEkatte->setText(QStringLiteral("10450"));
    z.OkClick();
    EXPECT_EQ(Messages().back(), "В базата данни вече има запис за землище с номер 1.\nМоля въведете други данни или "
                                 "натиснете бутона \"ОТКАЗ\".");

    // The picker on an unknown code: every municipality, the first one and its first settlement.
    TfZeml unknown(nullptr, "99999");
    EXPECT_EQ(unknown.regions->currentRow(), 0);
    EXPECT_EQ(unknown.regions->item(0)->text().toStdString(), "Всички...");
    EXPECT_GT(unknown.municipalities->count(), 10);
    EXPECT_EQ(unknown.municipalities->currentRow(), 0);
    // Although the code passed in is unknown, a settlement is chosen, and its code has the usual
    // five characters.
    EXPECT_EQ(unknown.Chosen().size(), 5u);
    // A known code: its region, municipality and settlement.
    TfZeml known(nullptr, "67653");
    EXPECT_EQ(known.Chosen(), "67653");
    EXPECT_TRUE(known.municipalities->currentItem()->text().startsWith(QStringLiteral("2101")));
    // The list is narrowed to the one municipality of the known code's region, where the unknown
    // code above listed more than ten.
    EXPECT_EQ(known.municipalities->count(), 1);
    // The arrow keys move between the lists.
    known.show();
    known.activateWindow();
    // hasFocus() is true only in an active window, so the key checks have to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&known));
    known.regions->setFocus();
    QTest::keyClick(known.regions, Qt::Key_Right);
    EXPECT_TRUE(known.municipalities->hasFocus());
    // Return goes forward just as the right arrow does, and the left arrow goes back one list.
    QTest::keyClick(known.municipalities, Qt::Key_Return);
    EXPECT_TRUE(known.settlements->hasFocus());
    QTest::keyClick(known.settlements, Qt::Key_Left);
    EXPECT_TRUE(known.municipalities->hasFocus());
}

} // namespace
