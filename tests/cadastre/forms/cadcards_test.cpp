// The parcel card, the building card and the number search offscreen on the fixture
// territory.
#include "cadastre/forms/griddelegates.h"
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/sgradi.h"
#include "cadastre/forms/tarsene.h"
#include "cadastre/forms/vertexgrid.h"
#include "core/qt/uitext.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

using namespace qm;

namespace {

// Card numbers pack district, parcel and building into one integer as district * 1000000 + parcel
// * 100 + building. So 12034500 reads 12.345 and 12034501 is its building 12.345.1. The tests pass
// the packed form to the constructors and compare the dotted form in the number field.
class Cards : public test::CardWorld {
protected:
    // Types the text into the card's number field and leaves it.
    static QString TypeNumber(TCadCard& card, const QString& text) {
        card.NumberEdit->setText(text);
        // Setting the text from code does not count as leaving the field, so the handler is called
        // directly.
        card.NumberEntered();
        // Read back after the handler has run: an accepted number returns as typed, a refused one
        // as the text that stood there before.
        return card.NumberEdit->text();
    }
};

TEST_F(Cards, AnUnknownParcelIsSaidAndTheFirstShown) {
    TfImoti card(nullptr, "99999900", *doc, *data);
    // Stops the test here when the dialog count is wrong, because the next line indexes the list.
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0],
              "Имотът 99.9999 не е намерен в базата данни. Ще ви бъде показан първият имот от землището.");
    EXPECT_EQ(card.Number(), 12034500);
    EXPECT_EQ(card.NumberEdit->text(), "12.345");
    EXPECT_TRUE(card.windowTitle().startsWith("Имот № 12.345 - "));
}

TEST_F(Cards, TypedNumbersMoveOnlyToParcelsOfTheTerritory) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    EXPECT_TRUE(test::DialogTexts(dialogs).empty());
    EXPECT_EQ(TypeNumber(card, "12.346"), "12.346");
    EXPECT_EQ(card.Number(), 12034600);
    // A building, zero, a missing parcel and texts that do not read: the previous text.
    for (const char* typed : {"12.345.1", "0", "12.999", "12.", "1.2.3.4.5", "99999999999999999999", "12..345"}) {
        // The twenty-digit text is too large for a 64-bit integer, so overflow has to end as a
        // refusal too, not as some wrapped number. Text and number are both checked, since
        // restoring one does not prove that the other stayed.
        EXPECT_EQ(TypeNumber(card, typed), "12.346") << typed;
        EXPECT_EQ(card.Number(), 12034600) << typed;
    }
    // Refusing a typed number is silent, unlike opening the card on an unknown one.
    EXPECT_TRUE(test::DialogTexts(dialogs).empty());
}

TEST_F(Cards, BuildingsOfTheParcelsOwnRecordKindAndTheirCount) {
    // Parcel 12.345 has four buildings in the fixture. The grid's model must already be filtered,
    // and the label must give the filtered count, so both say three.
    TfImoti card(nullptr, "12034500", *doc, *data);
    // 12.345.1, .3 and .4 are normal; .2 is a project building and stays out.
    EXPECT_EQ(card.BuildingsGrid->model()->rowCount(), 3);
    EXPECT_EQ(card.BuildingsLabel->text(), "Намерени са 3 записа за сгради");
    card.NextButton->click(); // 12.346, a project parcel without buildings of its kind
    EXPECT_EQ(card.Number(), 12034600);
    EXPECT_EQ(card.BuildingsLabel->text(), "Намерени са 0 записа за сгради");
    EXPECT_EQ(card.KindBox->currentText(), "Проектен имот");
}

TEST_F(Cards, BasicCategoryAreaAndAParcelWithoutContour) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    EXPECT_EQ(card.BasicAreaEdit->text(), "  3.500");
    // Row 0 of the vertex grid holds the headings, so more than two rows means at least two
    // vertices.
    EXPECT_GT(card.VertexGrid->RowCount(), 2);
    // isVisibleTo asks about the label relative to the card, so the check does not depend on the
    // card being on screen.
    EXPECT_FALSE(card.OpenContourLabel->isVisibleTo(&card));

    // The parcels run 12.345, 12.346, 12.347, 13.100, so one step back from the last lands on
    // 12.347.
    card.LastButton->click();
    card.PriorButton->click(); // 12.347: no contour, and no area above the categories
    ASSERT_EQ(card.Number(), 12034700);
    // Without a contour the grid keeps its heading row and one blank row, so a count of 2 stands
    // for no vertices. The loop below proves that the second row is blank.
    EXPECT_EQ(card.VertexGrid->RowCount(), 2);
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(card.VertexGrid->Cell(col, 1), "") << col;
    // The grid's cells hold Windows-1251 text, so the expected heading is converted before the
    // comparison.
    EXPECT_EQ(card.VertexGrid->Cell(1, 0), W1251("№ на точка"));
    EXPECT_FALSE(card.OpenContourLabel->isVisibleTo(&card));
    EXPECT_FALSE(card.SelectedBox->isChecked());
    // An index of -1 means that no scale is chosen, not that the first one is.
    EXPECT_EQ(card.ScaleBox->currentIndex(), -1);
}

TEST_F(Cards, ClipboardTextHasOneLinePerVertexWithAnEmptyFourthField) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    const int rows = card.VertexGrid->RowCount();
    const std::string clip = card.ClipboardText();
    std::vector<std::string> lines;
    size_t start = 0;
    // Each pass takes the text up to the next line break and moves start past its two characters.
    // Text after the last break is never added to lines, which is why start is compared with the
    // clipboard's length afterwards.
    for (size_t at; (at = clip.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(clip.substr(start, at - start));
    EXPECT_EQ(start, clip.size());
    // The heading row is not copied: a grid of 5 rows gives 4 lines, and grid row 1 is lines[0].
    ASSERT_EQ(static_cast<int>(lines.size()), rows - 1);
    for (int row = 1; row < rows; ++row) {
        // Column 0 is left out. The tab after column 3 has nothing behind it, and that makes the
        // empty fourth field.
        const std::string expected = card.VertexGrid->Cell(1, row) + "\t" + card.VertexGrid->Cell(2, row) + "\t" +
                                     card.VertexGrid->Cell(3, row) + "\t";
        EXPECT_EQ(lines[static_cast<size_t>(row - 1)], expected);
    }
}

TEST_F(Cards, ShowAllOwnersAdmitsEveryRecordKindOfTheParcel) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    EXPECT_EQ(card.OwnerRows(), 1);
    card.ShowAllBox->click();
    // The choice is stored in the engine, outside the card. The second click below clears the box
    // again and must bring the list back to one row.
    EXPECT_TRUE(Engine().ShowAllParcelOwners);
    EXPECT_EQ(card.OwnerRows(), 2);
    card.ShowAllBox->click();
    EXPECT_EQ(card.OwnerRows(), 1);
}

// The owners' grid shows the columns the data module captions, no column name of the table
// ("PTYPE", "DATZAV", ...).
TEST_F(Cards, OwnersGridShowsItsCaptionedColumnsOnly) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    QStringList titles;
    const QAbstractItemModel* model = card.OwnersGrid->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (!card.OwnersGrid->isColumnHidden(c)) titles << model->headerData(c, Qt::Horizontal).toString();
    // Both lists are sorted, so column order does not matter, but a missing, extra or repeated
    // title still fails.
    titles.sort();
    QStringList expected = {
        "ЕГН/БУЛСТАТ",      "Име",          "Вид право",           "Вид собственост",
        "Вид на документа", "Док. №",       "Док. дата",           "Ид. части",
        "Издател",          "Дата на рег.", "Дата прекр. на рег.", "начин на придобив. и тип на разпореждане",
        "Срок на правото",  "Доп. докум."};
    expected.sort();
    EXPECT_EQ(titles, expected);
}

TEST_F(Cards, BuildingCardShowsOnlyFurtherDataForOtherObjectTypes) {
    struct Case {
        const char* number;
        bool plain;
    };
    // Building 12.345.1 is the plain case with every tab. For .3 and .4 only the tab at index 2
    // stays and the main panel is hidden.
    for (const Case c : {Case{"12034501", true}, Case{"12034503", false}, Case{"12034504", false}}) {
        TfSgradi card(nullptr, c.number, *doc, *data);
        EXPECT_EQ(std::to_string(card.Number()), c.number);
        for (int i = 0; i < card.Pages->count(); ++i)
            EXPECT_EQ(card.Pages->isTabVisible(i), i == 2 || c.plain) << c.number << " tab " << i;
        EXPECT_EQ(card.MainPanel->isVisibleTo(card.Pages), c.plain) << c.number;
    }
}

TEST_F(Cards, BuildingCardRefusesParcelNumbersAndKeepsApartmentsOut) {
    TfSgradi card(nullptr, "12034501", *doc, *data);
    EXPECT_EQ(card.NumberEdit->text(), "12.345.1");
    // A parcel number has no building part, so the card goes back to the building it was showing.
    EXPECT_EQ(TypeNumber(card, "12.345"), "12.345.1");
    EXPECT_EQ(TypeNumber(card, "12.345.2"), "12.345.2");
    EXPECT_EQ(TypeNumber(card, "12.345.1"), "12.345.1");
    EXPECT_EQ(card.OwnerRows(), 1);
    card.ShowAllBox->click();
    // Every record kind, never the apartment row.
    EXPECT_EQ(card.OwnerRows(), 2);
    // The building has a contour; building 12.345.2 has none.
    EXPECT_TRUE(card.ScaleBox->isEnabled());
    EXPECT_EQ(TypeNumber(card, "12.345.2"), "12.345.2");
    // The contour controls must follow the building shown: they were enabled for 12.345.1 and have
    // to be switched off on the move to 12.345.2.
    EXPECT_FALSE(card.ScaleBox->isEnabled());
    EXPECT_FALSE(card.OuterBox->isEnabled());
}

TEST_F(Cards, UnknownBuildingIsSaid) {
    TfSgradi card(nullptr, "12034599", *doc, *data);
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0], "Сградата 12.345.99 не е намерена в базата данни. Ще ви бъде показана "
                                             "първата сграда от землището.");
    // The fallback is the first building of the territory, here 12.345.1.
    EXPECT_EQ(card.Number(), 12034501);
}

// The constructor's fourth argument selects what is searched, 1 for parcels and 2 for buildings.
// The fifth is the packed number to start from, with 0 for none.
class NumberSearch : public test::CardWorld {
protected:
    static std::vector<QString> Items(QComboBox* box) {
        std::vector<QString> out;
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->itemText(i));
        return out;
    }
};

TEST_F(NumberSearch, OpensOnTheDistrictOfTheNumberAndConfirmsTheTypedParcel) {
    TfTarsene dialog(nullptr, *data, *doc, 1, 12034500);
    EXPECT_TRUE(dialog.windowTitle().startsWith("Търсене на имот в  "));
    EXPECT_EQ(Items(dialog.RajonBox), (std::vector<QString>{"12", "13"}));
    EXPECT_EQ(dialog.RajonBox->currentText(), "12");
    EXPECT_EQ(Items(dialog.ImotBox), (std::vector<QString>{"345", "346", "347"}));
    EXPECT_EQ(dialog.Rows(), 3);
    // Changing the parcel text narrows the rows with no handler called by the test, whereas the
    // tests that change the district call RajonChanged themselves.
    dialog.ImotBox->setEditText("346");
    EXPECT_EQ(dialog.Rows(), 1);
    EXPECT_TRUE(dialog.Confirm());
    // The result is packed from the boxes: 12 * 1000000 + 346 * 100 = 12034600.
    EXPECT_EQ(dialog.Result(), 12034600);
}

TEST_F(NumberSearch, DistrictAloneGivesTheCurrentRowAndAnEmptyListNothing) {
    {
        TfTarsene dialog(nullptr, *data, *doc, 1, 0);
        // With no starting number no district is set, so all four parcels of the territory are
        // listed.
        EXPECT_EQ(dialog.Rows(), 4);
        dialog.RajonBox->setEditText("13");
        EXPECT_TRUE(dialog.RajonChanged());
        EXPECT_EQ(dialog.Rows(), 1);
        EXPECT_TRUE(dialog.Confirm());
        // No parcel was typed, so the number comes from the current row, 13.100: 13 * 1000000 +
        // 100 * 100.
        EXPECT_EQ(dialog.Result(), 13010000);
    }
    TfTarsene dialog(nullptr, *data, *doc, 1, 0);
    dialog.RajonBox->setEditText("77");
    EXPECT_TRUE(dialog.RajonChanged());
    EXPECT_EQ(dialog.Rows(), 0);
    // Confirm succeeds even with nothing listed. A caller must therefore look at Result, where 0
    // means that nothing was chosen.
    EXPECT_TRUE(dialog.Confirm());
    EXPECT_EQ(dialog.Result(), 0);
}

TEST_F(NumberSearch, BuildingsNarrowByParcelAndABuildingWithoutParcelCountsAsNone) {
    TfTarsene dialog(nullptr, *data, *doc, 2, 12034501);
    EXPECT_EQ(dialog.ImotBox->currentText(), "345");
    EXPECT_EQ(Items(dialog.SgradaBox), (std::vector<QString>{"1", "2", "3", "4"}));
    // The starting number fills in the district and parcel but does not narrow to building 1; that
    // takes a text in the building box.
    EXPECT_EQ(dialog.Rows(), 4);
    dialog.SgradaBox->setEditText("2");
    EXPECT_EQ(dialog.Rows(), 1);
    EXPECT_TRUE(dialog.Confirm());
    EXPECT_EQ(dialog.Result(), 12034502);

    TfTarsene loose(nullptr, *data, *doc, 2, 0);
    loose.RajonBox->setEditText("12");
    EXPECT_TRUE(loose.RajonChanged());
    loose.SgradaBox->setEditText("2");
    // No parcel: the district's buildings, never its parcels.
    EXPECT_EQ(loose.Rows(), 4);
}

// The number search as a card opens it ("Търсене", modal): act runs once on the search,
// then the card closes. The card's number afterwards.
int64_t SearchFromTheCard(TCadCard& card, const std::function<void(TfTarsene&)>& act) {
    test::FromCardButton<TfTarsene>(card, card.SearchButton, [&](TfTarsene& search) {
        act(search);
        // If act left the search open, it is rejected here; otherwise the modal dialog would keep
        // running and the click on the card's button would not return.
        if (search.isVisible()) search.reject();
    });
    return card.Number();
}

// Types into a box as the user does: the keys go to the box, which hands them to its line.
void Type(QComboBox* box, const char* text) {
    box->setFocus();
    // With the old text selected, the first accepted key replaces it, while a refused key leaves
    // it as it was.
    box->lineEdit()->selectAll();
    // Keys are sent one at a time so that each passes through the box's own key handling, which
    // setEditText would bypass.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(box, *c);
}

// In the district and parcel boxes only digits and "." are typed; Enter goes from the
// district to the parcel box and on to the grid (parcels) or the building box, and from
// there to the grid: it never confirms a box's number by itself.
TEST_F(NumberSearch, EnterMovesThroughTheBoxesAndLettersAreRefused) {
    QStringList steps;
    TfImoti parcels(nullptr, "12034500", *doc, *data);
    const int64_t parcel = SearchFromTheCard(parcels, [&](TfTarsene& search) {
        Type(search.RajonBox, "x");
        EXPECT_EQ(search.RajonBox->currentText(), "12") << "the letter is not typed";
        Type(search.RajonBox, "13");
        QTest::keyClick(search.RajonBox, Qt::Key_Return);
        // Visibility is checked along with focus, because an Enter that also confirmed the dialog
        // would close it. A step is noted only if the dialog is still open.
        if (search.focusWidget() == search.ImotBox && search.isVisible()) steps << "parcel box";
        // The letter is dropped from the middle and the digits around it are kept, which leaves
        // 100.
        Type(search.ImotBox, "1a00");
        EXPECT_EQ(search.ImotBox->currentText(), "100");
        EXPECT_EQ(search.Rows(), 1);
        QTest::keyClick(search.ImotBox, Qt::Key_Return);
        if (search.focusWidget() == search.Grid && search.isVisible()) steps << "grid";
        search.OkButton->click();
    });
    EXPECT_EQ(steps, (QStringList{"parcel box", "grid"}));
    EXPECT_EQ(parcel, 13010000);
    // One message for the "x" in the district box and one for the "a" in the parcel box.
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>(2, "Това поле може да съдържа само цифри (0 - 9)"));

    steps.clear();
    TfSgradi buildings(nullptr, "12034501", *doc, *data);
    const int64_t chosen = SearchFromTheCard(buildings, [&](TfTarsene& search) {
        // The district is left as the card's building set it, so Enter alone has to move on to the
        // parcel box.
        QTest::keyClick(search.RajonBox, Qt::Key_Return);
        Type(search.ImotBox, "345");
        QTest::keyClick(search.ImotBox, Qt::Key_Return);
        if (search.focusWidget() == search.SgradaBox && search.isVisible()) steps << "building box";
        Type(search.SgradaBox, "3");
        QTest::keyClick(search.SgradaBox, Qt::Key_Return);
        if (search.focusWidget() == search.Grid && search.isVisible()) steps << "grid";
        EXPECT_EQ(search.Rows(), 1);
        search.OkButton->click();
    });
    EXPECT_EQ(steps, (QStringList{"building box", "grid"}));
    EXPECT_EQ(chosen, 12034503);
}

TEST_F(NumberSearch, ABoxThatIsNoIntegerIsNamedAndTheDialogStays) {
    TfTarsene dialog(nullptr, *data, *doc, 1, 12034500);
    dialog.RajonBox->setEditText("12.");
    EXPECT_FALSE(dialog.RajonChanged());
    EXPECT_FALSE(dialog.Confirm());
    // The same bad text is reported twice, once by RajonChanged and once by Confirm, which checks
    // the boxes again instead of relying on the earlier call.
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 2u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0], "'12.' не е цяло число (полето \"Номер на район\").");
    EXPECT_EQ(dialog.Result(), 0);
}

} // namespace

namespace {

TEST(CadGridColours, OwnerAndProjectRows) {
    // When both arguments are filled the first decides: "1" with "1" gives the colour of the
    // first, not the 0x008080 that the second gives alone. A second argument of "0" counts as
    // unset, and -1 means no special colour.
    EXPECT_EQ(OwnerRowColour("1", "1"), 0x008000);
    EXPECT_EQ(OwnerRowColour("5", ""), 0x0000FF);
    EXPECT_EQ(OwnerRowColour("", "1"), 0x008080);
    EXPECT_EQ(OwnerRowColour("", "0"), -1);
    EXPECT_EQ(ProjectRowColour(2), 0x008000);
    EXPECT_EQ(ProjectRowColour(1), 0x0000FF);
    EXPECT_EQ(ProjectRowColour(0), -1);
}

} // namespace

namespace {

// A second territory (55555) in a folder of its own, attached with the fixture's map to one
// forest document.
class TerritorySwitch : public test::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        const std::string other = dir.Folder() + "other/";
        std::filesystem::create_directories(other);
        second = new tafilec(nullptr, tsinglerect{0, 0, 1000, 1000});
        second->SetFileName(other + "cad2.A");
        second->SelectZeml("55555");
        {
            // The tables are filled and freed in a block of their own, before the dialog and the
            // data module come to use them. The two parcels are 7.1 and 7.2.
            tcadtables t;
            t.Make("55555", other);
            Parcel(t, 7000100, 100, 0, 0, ' ', 0);
            Parcel(t, 7000200, 100, 0, 0, ' ', 0);
            t.Free();
        }
        forest = std::make_unique<tafile>(nullptr);
        forest->CadFiles = std::make_unique<tafilecs>();
        // The fixture's document moves from doc to the forest document's list, so doc is null from
        // here on and tests of this class must use first.
        first = doc.release();
        for (tafilec* cad : {first, second}) {
            cad->Forest = forest.get();
            ASSERT_TRUE(static_cast<tafilecs*>(forest->CadFiles.get())->Insert(cad));
        }
    }
    void TearDown() override {
        // The data module is dropped before the forest document and its cadastral files, and both
        // are gone when the base class tears down the rest.
        data.reset();
        forest.reset();
        CardWorld::TearDown();
    }
    std::unique_ptr<tafile> forest;
    // Plain pointers for the tests to compare with; TearDown does not delete them itself.
    tafilec* first = nullptr;
    tafilec* second = nullptr;
};

TEST_F(TerritorySwitch, ChoosingAnotherTerritoryPointsTheDialogAndTheDataModuleAtIt) {
    TfTarsene dialog(nullptr, *data, *first, 1, 12034500);
    ASSERT_EQ(dialog.ZemlBox->count(), 2);
    // The order of territories in the box is not assumed. With exactly two entries, if the first
    // is not 55555 the second must be.
    const int other = dialog.ZemlBox->itemText(0).startsWith("55555") ? 0 : 1;
    dialog.ChooseTerritory(other);
    // The switch has to reach three places together: the dialog's document, the data module's
    // territory and the forest document's found file.
    EXPECT_EQ(dialog.Document(), second);
    EXPECT_EQ(data->Ekatte(), "55555");
    EXPECT_EQ(forest->FoundCadFile, second);
    EXPECT_EQ(dialog.Rows(), 2);
    dialog.RajonBox->setEditText("7");
    ASSERT_TRUE(dialog.RajonChanged());
    dialog.ImotBox->setEditText("2");
    EXPECT_TRUE(dialog.Confirm());
    // 7 * 1000000 + 2 * 100, a parcel that exists only in the second territory.
    EXPECT_EQ(dialog.Result(), 7000200);

    // The card takes the chosen territory: the data module's parcels are now the other's.
    TfImoti card(nullptr, std::to_string(dialog.Result()), *second, *data);
    EXPECT_EQ(card.Number(), 7000200);
    EXPECT_EQ(card.Ekatte(), "55555");
}

} // namespace

namespace {

TEST_F(Cards, MissingTerritoryTablesLeaveAnEmptyCardAndWriteNothing) {
    std::filesystem::create_directories(dir.path / "none");
    // Only the data module is pointed at the empty folder; the document passed to the cards is
    // still the fixture's.
    data->SetDirEknm(dir.Folder() + "none/", "44149");
    TfImoti card(nullptr, "12034500", *doc, *data);
    EXPECT_EQ(card.Number(), 0);
    EXPECT_EQ(card.OwnerRows(), 0);
    // Moving on an empty card has no record to go to and must simply do nothing.
    card.NextButton->click();
    EXPECT_EQ(TypeNumber(card, "12.345"), card.NumberEdit->text());
    TfSgradi sgrada(nullptr, "12034501", *doc, *data);
    EXPECT_EQ(sgrada.Number(), 0);
    // Opening and using the cards must not create a missing table as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "none" / "44149ke.dbf"));
}

} // namespace
