// The main window's lists of thematic maps and of the cadastres attached to the demo map,
// offscreen: what they show and in which order, what choosing and ticking an item changes,
// a territory's visibility kept by the project register, and the empty cases.
#include "app/forms/cadastrewiring.h"
#include "app/forms/doclists.h"
#include "app/forms/palettes.h"
#include "app/mdichild.h"
#include "db/cadastre/caddata.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadmaps.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/ordinalmaps.h"
#include "platform/dbase/dbfpath.h"
#include "tests/app/forms/demoform.h"
#include "tests/app/inventoryscope.h"
#include "tests/support/dbf_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Works on the demo map's real window. The helpers turn list rows and ticks into plain vectors, so
// a test can compare a whole list at once, order included. The thematic maps are reached through
// LesoMaps() and CadMaps(), outside the form, while the attached cadastres belong to the open
// document.
class DocListsTest : public test::DemoFormTest {
protected:
    // The Active flags live in collections outside the form, so they are cleared before the base
    // class closes the window and frees the database and engine. The base TearDown has to come
    // last.
    void TearDown() override {
        for (int32_t i = 0; i < LesoMaps().Count(); ++i)
            LesoMaps().Map(i)->Active = false;
        for (int32_t i = 0; i < CadMaps().Count(); ++i)
            CadMaps().Item(i)->Active = 0;
        DemoFormTest::TearDown();
    }
    tdoclists& Lists() { return *form->findChild<tdoclists*>(); }
    // Goes through the active map window, so it must not be called while no map is open. Tests
    // that close the windows read what they need from the document first.
    tafile& Doc() { return *Window()->Child().CurFile(); }

    // toStdString gives UTF-8, which compares directly with the literals in this file and with
    // names passed through Win1251ToUtf8.
    static std::vector<std::string> Texts(const QListWidget* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    static std::vector<std::string> Texts(const QComboBox* combo) {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }
    // Only a fully checked item counts as ticked; a partly checked one would read as false.
    static std::vector<bool> Ticks(const QListWidget* list) {
        std::vector<bool> ticks;
        for (int i = 0; i < list->count(); ++i)
            ticks.push_back(list->item(i)->checkState() == Qt::Checked);
        return ticks;
    }
    // Whether the window drew again after the count of drawings given.
    bool RedrawnSince(int drawings) {
        // The count must be taken before the action under test, or a quick drawing could be
        // missed. The wait for idle afterwards leaves no drawing pending that the next step could
        // mistake for its own.
        return WaitFor([&] { return Window()->CompletedDrawings() > drawings; }) && WaitIdle();
    }
    // A territory of the demo project in the register with its map under "data/cad/"; the
    // document attaches the register's maps as opening the map does.
    void Register(const std::string& ekatte, const std::string& file, bool visible) {
        // An ASSERT here leaves only this helper, not the test that called it, so callers still
        // check that the map is attached.
        ASSERT_NE(CadlocTable, nullptr);
        tcadloc row;
        // The path is stored relative and with a backslash: "K44149.A" goes in as "cad\K44149.A",
        // while Attached looks it up under the full data folder with forward slashes. Both must
        // lead to the same map.
        row.Init(Doc().ProjectId, ekatte, "cad\\" + file);
        row.visible = visible;
        CadlocTable->PutCadloc(Doc().ProjectId, ekatte, row);
        // The row has to be in the register before this call, which attaches what the register
        // holds. UpdateMenuItems then refills the lists from the attached maps.
        Doc().OpenCadFiles();
        form->UpdateMenuItems();
    }
    tafilec* Attached(const std::string& file) { return Doc().FindCadFile(dir.Folder() + "data/cad/" + file); }
    // Reads the register itself and not the document's map, so it shows what would be found on
    // reopening. A missing row fails the test but does not stop it.
    bool RowVisible(const std::string& ekatte) {
        tcadloc row;
        EXPECT_TRUE(CadlocTable->FindCadloc(Doc().ProjectId, ekatte, row));
        return row.visible;
    }
    // The fixtures' cadastral map of territory 44149 as a file of the demo's data folder.
    void CopyCadastre(const std::string& file) {
        // copy_file does not make folders, and it throws if the target exists, so each file name
        // can be copied once per test.
        fs::create_directories(dir.path / "data" / "cad");
        fs::copy_file(fs::path(QM_TEST_FIXTURES) / "cadmap" / "cad623.A", dir.path / "data" / "cad" / file);
    }
};

TEST_F(DocListsTest, ThematicListsShowTheMapsInOrderTickedAsActiveWithTheFirstActiveSelected) {
    // The second case below switches on forest map 5 and cadastre map 2, which needs at least six
    // and three maps.
    ASSERT_GE(LesoMaps().Count(), 6);
    ASSERT_GE(CadMaps().Count(), 3);
    tdoclists& lists = Lists();
    ASSERT_NE(lists.Pages, nullptr);
    EXPECT_EQ(lists.Pages->tabText(0), QStringLiteral("ГФ"));
    EXPECT_EQ(lists.Pages->tabText(1), QStringLiteral("Кадастър"));
    struct Case {
        std::vector<int> forestActive, cadActive;
        int forestRow, cadRow;
    };
    // With nothing active, row 0 is selected. In the second case the forest maps 5 and 3 are
    // active and row 3 is expected: the lowest active row wins, whatever order the flags were
    // given in.
    for (const Case& c : {Case{{}, {}, 0, 0}, Case{{5, 3}, {2}, 3, 2}}) {
        SCOPED_TRACE(c.forestRow);
        for (int32_t i = 0; i < LesoMaps().Count(); ++i)
            LesoMaps().Map(i)->Active =
                std::find(c.forestActive.begin(), c.forestActive.end(), i) != c.forestActive.end();
        for (int32_t i = 0; i < CadMaps().Count(); ++i)
            CadMaps().Item(i)->Active = std::find(c.cadActive.begin(), c.cadActive.end(), i) != c.cadActive.end();
        // The flags were set directly on the maps, which tells the lists nothing, so they are
        // filled again here.
        lists.maptoolmakebuttons();
        std::vector<std::string> names;
        std::vector<bool> active;
        // The expected names are taken in collection order, so the comparison also proves that row
        // i stands for map i. The tests that tick by row number rely on this.
        for (int32_t i = 0; i < LesoMaps().Count(); ++i) {
            names.push_back(Win1251ToUtf8(LesoMaps().Map(i)->Name));
            active.push_back(LesoMaps().Map(i)->Active);
        }
        EXPECT_EQ(Texts(lists.CheckListBox2), names);
        EXPECT_EQ(Ticks(lists.CheckListBox2), active);
        EXPECT_EQ(lists.CheckListBox2->currentRow(), c.forestRow);
        names.clear();
        active.clear();
        for (int32_t i = 0; i < CadMaps().Count(); ++i) {
            names.push_back(Win1251ToUtf8(CadMaps().Item(i)->Name));
            active.push_back(CadMaps().Item(i)->Active != 0);
        }
        EXPECT_EQ(Texts(lists.CheckListBox3), names);
        EXPECT_EQ(Ticks(lists.CheckListBox3), active);
        EXPECT_EQ(lists.CheckListBox3->currentRow(), c.cadRow);
    }
}

TEST_F(DocListsTest, TickingAThematicMapSetsItsActiveFlagAndRedrawsTheWindow) {
    tdoclists& lists = Lists();
    lists.maptoolmakebuttons();
    auto forestActive = [] { return LesoMaps().Map(1)->Active; };
    auto cadActive = [] { return CadMaps().Item(1)->Active != 0; };
    const std::pair<QListWidget*, std::function<bool()>> cases[] = {{lists.CheckListBox2, forestActive},
                                                                    {lists.CheckListBox3, cadActive}};
    for (const auto& [list, active] : cases) {
        SCOPED_TRACE(list == lists.CheckListBox2 ? "forest" : "cadastre");
        for (const bool tick : {true, false}) {
            // Read before the tick, because the tick itself starts the drawing that is waited for.
            const int drawn = Window()->CompletedDrawings();
            list->item(1)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
            // Checked without waiting: the flag has to change within the tick, and only the
            // drawing may come later.
            EXPECT_EQ(active(), tick);
            EXPECT_TRUE(RedrawnSince(drawn));
        }
    }

    // The compartment map paints the demo's compartments; unticked, the plain map returns.
    int row = -1;
    // The index in the collection doubles as the row in the list. Map names are held in
    // Windows-1251, so the literal is converted before comparing.
    for (int32_t i = 0; i < LesoMaps().Count(); ++i)
        if (LesoMaps().Map(i)->Name == W1251("Отдели")) row = int(i);
    ASSERT_GE(row, 0);
    // A deep copy, so later drawings cannot change it. It is taken after the loop above has
    // unticked both maps again.
    const QImage plain = Window()->Picture().copy();
    for (const bool tick : {true, false}) {
        const int drawn = Window()->CompletedDrawings();
        lists.CheckListBox2->item(row)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
        ASSERT_TRUE(RedrawnSince(drawn));
        // Ticked, the picture must differ from the plain one; unticked, it must match it pixel for
        // pixel.
        EXPECT_EQ(Window()->Picture() == plain, !tick);
    }

    // A map the settings freed since the list was filled is left alone.
    LesoMaps().AtFree(0);
    const int drawn = Window()->CompletedDrawings();
    // The list has not been refilled, so its row 0 still stands for the map just freed. Ticking it
    // must neither reach that map nor pass the tick on to the one that moved into its place.
    lists.CheckListBox2->item(0)->setCheckState(Qt::Checked);
    // Nothing is expected to happen, so there is no condition to wait for; the short pause gives
    // an unwanted drawing time to show itself.
    QTest::qWait(50);
    EXPECT_FALSE(Window()->RedrawPending());
    EXPECT_EQ(Window()->CompletedDrawings(), drawn);
    // Shown again, the tool window lists the maps that are left.
    form->ToolWindow(QStringLiteral("maptool"))->show();
    ASSERT_TRUE(WaitFor([&] { return lists.CheckListBox2->count() == LesoMaps().Count(); }));
}

TEST_F(DocListsTest, CadastreListsShowTheAttachedMapsByTerritoryOrFileWithTheCurrentOneChosen) {
    tdoclists& lists = Lists();
    ASSERT_NE(lists.ComboBox44, nullptr);
    ASSERT_NE(lists.CheckListBox1, nullptr);
    // The demo map has no cadastre: empty lists, and "Покажи цял" leaves the view.
    EXPECT_EQ(lists.ComboBox44->count(), 0);
    EXPECT_EQ(lists.CheckListBox1->count(), 0);
    const tsinglerect view = Window()->Child().WorldCanvas().WorldRect;
    lists.TBItem4->trigger();
    EXPECT_EQ(Window()->Child().WorldCanvas().WorldRect.Left, view.Left);

    // B.A is attached before A.A, yet the lists below are expected to show A.A's row first: the
    // rows follow the file names, not the order of attaching.
    tafilec* b = Doc().AttachCadFile("cad\\B.A", false);
    tafilec* a = Doc().AttachCadFile("cad\\A.A", false);
    ASSERT_TRUE(a && b);
    // Selecting a territory gives the map a current one, whose name is then set by hand. B.A gets
    // none, so its row falls back to the file name.
    a->SelectZeml("12345");
    ASSERT_NE(a->CurZeml, nullptr);
    a->CurZeml->Name = W1251("с. Бяла");
    a->Visible = 1;
    form->UpdateMenuItems();
    EXPECT_EQ(Texts(lists.ComboBox44), (std::vector<std::string>{"с. Бяла", "B.A"}));
    EXPECT_EQ(Texts(lists.CheckListBox1), (std::vector<std::string>{"с. Бяла", "B.A"}));
    EXPECT_EQ(Ticks(lists.CheckListBox1), (std::vector<bool>{true, false}));
    // Two maps of one territory (read from two files and merged) are told apart by their files.
    tafilec* c = Doc().AttachCadFile("cad\\C.A", false);
    ASSERT_NE(c, nullptr);
    c->SelectZeml("12345");
    c->CurZeml->Name = W1251("с. Бяла");
    form->UpdateMenuItems();
    EXPECT_EQ(Texts(lists.CheckListBox1), (std::vector<std::string>{"с. Бяла (A.A)", "B.A", "с. Бяла (C.A)"}));
    // With C.A gone the territory name is unique again, so the file name in brackets must
    // disappear from A.A's row.
    Doc().RemoveCadFile(c->FileName);
    form->UpdateMenuItems();
    EXPECT_EQ(Texts(lists.ComboBox44), (std::vector<std::string>{"с. Бяла", "B.A"}));
    // No current cadastre: the first is shown chosen.
    EXPECT_EQ(lists.ComboBox44->currentIndex(), 0);
    EXPECT_EQ(lists.CheckListBox1->currentRow(), 0);
    Doc().FoundCadFile = b;
    form->UpdateMenuItems();
    EXPECT_EQ(lists.ComboBox44->currentIndex(), 1);
    EXPECT_EQ(lists.CheckListBox1->currentRow(), 1);

    // Choosing in either list makes the cadastre current and the other list follows.
    emit lists.ComboBox44->activated(0);
    EXPECT_EQ(Doc().FoundCadFile, a);
    EXPECT_EQ(lists.CheckListBox1->currentRow(), 0);
    // The signals are emitted by hand because Qt sends activated and itemClicked for a user's own
    // choice, not when code sets the current row.
    emit lists.CheckListBox1->itemClicked(lists.CheckListBox1->item(1));
    EXPECT_EQ(Doc().FoundCadFile, b);
    EXPECT_EQ(lists.ComboBox44->currentIndex(), 1);

    // A cadastre removed since the lists were filled is no longer chosen.
    Doc().FoundCadFile = nullptr;
    // The lists are deliberately not updated after the removal, so row 1 still names B.A. The
    // current cadastre is cleared first, so that a null afterwards shows the click chose nothing.
    Doc().RemoveCadFile(b->FileName);
    emit lists.CheckListBox1->itemClicked(lists.CheckListBox1->item(1));
    EXPECT_EQ(Doc().FoundCadFile, nullptr);

    // Without a map window the lists are empty.
    Doc().Saved = 1;
    // The document was marked saved just before, so closing the window raises no question. The
    // lists may empty a little after the window has gone, hence the second wait.
    form->mdiArea()->closeAllSubWindows();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    ASSERT_TRUE(WaitFor([&] { return lists.ComboBox44->count() == 0; }));
    EXPECT_EQ(lists.CheckListBox1->count(), 0);
}

TEST_F(DocListsTest, TickingATerritoryReadsItsMapRedrawsAndTheProjectKeepsTheChoiceWhenReopened) {
    CopyCadastre("K44149.A");
    Register("44149", "K44149.A", false);
    tafilec* map = Attached("K44149.A");
    ASSERT_NE(map, nullptr);
    // Attaching a hidden territory does not read its file; the first tick does.
    EXPECT_EQ(map->Loaded, 0);
    tdoclists& lists = Lists();
    ASSERT_EQ(lists.CheckListBox1->count(), 1);
    EXPECT_EQ(Ticks(lists.CheckListBox1), std::vector<bool>{false});

    int drawn = Window()->CompletedDrawings();
    lists.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    // The map must be shown and read by the time the tick returns, before any drawing is waited
    // for.
    EXPECT_EQ(map->Visible, 1);
    EXPECT_EQ(map->Loaded, 1);
    EXPECT_GT(map->CountLines(), 0);
    EXPECT_TRUE(RedrawnSince(drawn));
    EXPECT_TRUE(RowVisible("44149"));
    EXPECT_TRUE(dialogs.asked.empty());

    // "Покажи цял" shows the whole visible cadastre.
    Window()->Child().ZoomByFactor(0.01);
    ASSERT_TRUE(WaitIdle());
    lists.TBItem4->trigger();
    // The view has to enclose the cadastre's bounds on all four sides. The zoom just before made
    // the view different, so the check does not pass merely because it already fitted.
    const tsinglerect view = Window()->Child().WorldCanvas().WorldRect;
    EXPECT_LE(view.Left, map->Bounds.Left);
    EXPECT_GE(view.Right, map->Bounds.Right);
    EXPECT_LE(view.Top, map->Bounds.Top);
    EXPECT_GE(view.Bottom, map->Bounds.Bottom);
    // The zoom to the cadastre draws too. Unless that drawing ends here, it could be counted below
    // as the one caused by the tick.
    ASSERT_TRUE(WaitIdle());

    drawn = Window()->CompletedDrawings();
    lists.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(map->Visible, 0);
    EXPECT_TRUE(RedrawnSince(drawn));
    EXPECT_FALSE(RowVisible("44149"));
    // Hidden, the cadastre is not zoomed to.
    Window()->Child().ZoomByFactor(0.01);
    ASSERT_TRUE(WaitIdle());
    const tsinglerect small = Window()->Child().WorldCanvas().WorldRect;
    lists.TBItem4->trigger();
    EXPECT_EQ(Window()->Child().WorldCanvas().WorldRect.Right, small.Right);

    // The project reopened attaches the territory hidden.
    const QString path = QString::fromStdString(Doc().FileName);
    Doc().Saved = 1;
    // The path was copied beforehand, since the document cannot be reached once its window is
    // closed.
    form->mdiArea()->closeAllSubWindows();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().isEmpty(); }));
    form->openfile(path);
    // The reopened map has a new window with its own count of drawings, and until it exists
    // Window() may be null.
    ASSERT_TRUE(WaitFor([&] { return Window() && Window()->CompletedDrawings() >= 1; }));
    ASSERT_TRUE(WaitIdle());
    tafilec* again = Attached("K44149.A");
    ASSERT_NE(again, nullptr);
    // Comes from the register row written when the territory was unticked; the document that held
    // the flag before is gone.
    EXPECT_EQ(again->Visible, 0);
    ASSERT_TRUE(WaitFor([&] { return lists.CheckListBox1->count() == 1; }));
    EXPECT_EQ(Ticks(lists.CheckListBox1), std::vector<bool>{false});
}

// Another program registers the project again under a new id (its register and its
// territories' rows renamed into place): the territory ticked next keeps its visibility in the
// row under the new id.
TEST_F(DocListsTest, ATerritoryTickedAfterTheProjectWasRegisteredAgainKeepsItsChoiceUnderTheNewId) {
    CopyCadastre("K44149.A");
    Register("44149", "K44149.A", false);
    ASSERT_NE(Attached("K44149.A"), nullptr);
    const int32_t old = Doc().ProjectId;
    ASSERT_GT(old, 0);
    // Any id other than the old one would do, as both tables are changed to it together: an old id
    // of 3 becomes 10.
    const int32_t renumbered = old + 7;
    // Every row of the copy under the new id, as another program would write it.
    const auto renumber = [&](const std::string& name) {
        const std::optional<fs::path> file = FindTableFile(dir.path / name);
        ASSERT_TRUE(file.has_value()) << name;
        // The column is changed in a copy that is then renamed over the table, so the program
        // meets the old table or the complete new one, not one half written.
        const fs::path copy = dir.path / "renumbered.new";
        fs::copy_file(*file, copy, fs::copy_options::overwrite_existing);
        test::SetColumnInEveryRow(copy, "PROJID", double(renumbered));
        fs::rename(copy, *file);
    };
    renumber("projects.dbf");
    renumber("cadloc.dbf");

    tdoclists& lists = Lists();
    ASSERT_EQ(lists.CheckListBox1->count(), 1);
    // The document still holds the old id at this moment. The tick has to notice the new
    // registration, take over its id and only then write the visibility.
    lists.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Doc().ProjectId, renumbered);
    // RowVisible looks under the document's id, which the line above has shown to be the new one.
    EXPECT_TRUE(RowVisible("44149"));
    tcadloc row;
    EXPECT_FALSE(CadlocTable->FindCadloc(old, "44149", row)) << "no row is left under the old id";
    ASSERT_TRUE(WaitIdle());
}

TEST_F(DocListsTest, AnUnreadableCadastreIsReportedOnceAndAnUnregisteredTerritoryGetsNoRow) {
    fs::create_directories(dir.path / "data" / "cad");
    // Only the folder is made, not the file, so the map can be attached but reading it must fail.
    tafilec* map = Doc().AttachCadFile("cad\\MISSING.A", false);
    ASSERT_NE(map, nullptr);
    map->SelectZeml("55555");
    form->UpdateMenuItems();
    tdoclists& lists = Lists();
    ASSERT_EQ(lists.CheckListBox1->count(), 1);
    const int drawn = Window()->CompletedDrawings();
    lists.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_NE(test::DialogTexts(dialogs)[0].find("MISSING.A"), std::string::npos);
    // Loaded is set although the reading failed: it records that the file was tried. The drawing
    // that follows therefore has no reason to try again and repeat the message.
    EXPECT_EQ(map->Loaded, 1);
    EXPECT_EQ(map->Visible, 1);
    EXPECT_TRUE(RedrawnSince(drawn));
    EXPECT_EQ(dialogs.asked.size(), 1u) << "the drawing does not report it again";
    tcadloc row;
    // Ticking updates a row that exists but does not add one: territory 55555 was never put in the
    // register.
    EXPECT_FALSE(CadlocTable->FindCadloc(Doc().ProjectId, "55555", row));
}

TEST_F(DocListsTest, TheInfoPanelOfAParcelOfTheCurrentCadastreShows8RowsAndItsButtonOpensTheParcel) {
    CopyCadastre("K44149.A");
    Register("44149", "K44149.A", true);
    tafilec* map = Attached("K44149.A");
    ASSERT_NE(map, nullptr);
    // The parcels exist only once the file is read, so this must come before a parcel is looked
    // for.
    ASSERT_TRUE(tafilecs::LoadOnFirstUse(*map).ok());
    tcontour* parcel = NextCadRecord(*map, true);
    ASSERT_NE(parcel, nullptr);
    map->PickedContour = parcel;
    TMDIChild& child = Window()->Child();
    totdel* otdel = Doc().Otdels->At(0);
    // A sub-compartment is highlighted as well, so the panel has two candidates and the test shows
    // that the current cadastre's parcel wins.
    child.HighlightContour(otdel->Pods);
    tpalettes& palettes = *form->findChild<tpalettes*>();
    struct Opened {
        tafilec* map = nullptr;
        tcontour* contour = nullptr;
        bool force = false;
    } opened;
    // Takes the place of opening the parcel's form: the call is only recorded, so no dialog comes
    // up and its arguments can be checked.
    child.OpenCadRecord = [&](tafilec& m, tcontour* c, bool force, bool) { opened = {&m, c, force}; };

    // The cadastre made current, its picked parcel is what the panel shows and edits.
    emit Lists().ComboBox44->activated(0);
    ASSERT_EQ(Doc().FoundCadFile, map);
    palettes.fillinfovalues(0);
    // The row count tells the two kinds of panel apart: 8 for a parcel here, 21 for a
    // sub-compartment below.
    EXPECT_EQ(palettes.Values->rowCount(), 8);
    EXPECT_EQ(palettes.Button1->text(), QStringLiteral("Редакция на имот"));
    EXPECT_EQ(_dmCadData->Ekatte(), "44149");
    palettes.Button1->click();
    EXPECT_EQ(opened.map, map);
    EXPECT_EQ(opened.contour, parcel);
    EXPECT_TRUE(opened.force);

    // Without a current cadastre the indicated sub-compartment is the panel's again.
    const test::InventoryScope inventory(dir.Folder() + "data/demo/", Doc().Gs ? Doc().Gs->code : "");
    // The picked parcel is still set on the map; clearing the current cadastre alone must be
    // enough for the panel to go back to the sub-compartment.
    Doc().FoundCadFile = nullptr;
    Doc().CurPod = otdel->Pods;
    palettes.fillinfovalues(0);
    EXPECT_EQ(palettes.Values->rowCount(), 21);
    EXPECT_EQ(palettes.Button1->text(), QStringLiteral("Редакция на подотдел"));
}

} // namespace
} // namespace qm
