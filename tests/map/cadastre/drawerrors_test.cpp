#include "tests/map/cadastre/cadfixture.h"

#include "core/messagedialogs.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/caditems.h"
#include "map/cadastre/cadmaps.h"

#include <functional>
#include <set>
#include <stdexcept>

namespace qm::test {
namespace {

// Drawing runs inside the window's paint job: whatever fails below it must reach the window
// as a recorded text, never as a dialog opened in the middle of the paint.
class CadDrawErrors : public CadWorld {
protected:
    void SetUp() override {
        CadWorld::SetUp();
        InitCadMaps();
    }
    void TearDown() override {
        CadMaps().FreeAll();
        CadWorld::TearDown();
    }
    static ttemmap* ActivateOwnershipMap() {
        for (tbaseobject* item : CadMaps().Items()) {
            auto* map = static_cast<ttemmap*>(item);
            if (map->Name != W1251("Вид собственост")) continue;
            map->Active = 1;
            map->All = 1;
            return map;
        }
        return nullptr;
    }
    // Every pass over the document as the forest map's window makes them: the thematic fills
    // and the document with its labels, then the colour and the pen passes.
    void DrawEverything(tafilecs& attached) {
        attached.DrawOrdinalMaps(stop, *canvas);
        attached.Draw(stop, *canvas);
        attached.Item(0)->DrawColor(stop, *canvas, true, 0x00FF00);
        attached.Item(0)->DrawPen(stop, *canvas, true);
    }
};

TEST_F(CadDrawErrors, TerritoryTablesThatCannotBeOpenedAreRecordedForTheWindowAndShownOnce) {
    struct tcase {
        const char* name;
        std::function<void()> build;
        std::string firstError; // the territory's failure, recorded before anything else
    };
    const std::filesystem::path gone = dir.path / "gone";
    const tcase cases[] = {
        {"a parcel table that is no dBASE file",
         [&] {
             WriteBytes(dir.path / "44149KE.DBF", std::string(300, 'x'));
             Build();
         },
         W1251("Грешка при инициализация на землище 44149: Таблица ") + (dir.path / "44149KE.DBF").string() +
             W1251(": не е таблица dBASE (версия 0x78)")},
        {"a map whose folder is gone, so no table can be made",
         [&] {
             Build(false);
             doc->SetFileName((gone / "cad.A").string());
         },
         W1251("Грешка при инициализация на землище 44149: Таблица ") + (gone / "44149nu").string() +
             W1251(".DBF не съществува (и още 17 таблици)")},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path);
        c.build();
        ASSERT_FALSE(doc->CurZeml->TablesStatus.ok());
        EXPECT_EQ(doc->CurZeml->TablesStatus.message(), c.firstError);
        ASSERT_NE(ActivateOwnershipMap(), nullptr);
        Nom().ShowImotOwners = 1;
        doc->Loaded = 1; // built in code: nothing to read on first use

        // Without a hook, a report of the database layer would open the plain message box.
        const DbReportHook fixtureHook = SetDbReportHook(nullptr);
        ScriptedDialogs dialogs;
        const DialogsScope scope(dialogs);
        tafilecs attached;
        ASSERT_TRUE(attached.Insert(doc.release()));
        DrawEverything(attached);
        EXPECT_TRUE(dialogs.asked.empty()) << Win1251ToUtf8(dialogs.asked.front().text);
        EXPECT_FALSE(Take().empty()) << "the map is drawn all the same";

        // The caller (the window) finds the failures after the drawing, each text once.
        const std::vector<std::string> errors = attached.TakeDrawErrors();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), c.firstError);
        EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()).size(), errors.size());
        // A repaint meets the same failures and has nothing new to show.
        DrawEverything(attached);
        EXPECT_TRUE(attached.TakeDrawErrors().empty());
        EXPECT_TRUE(dialogs.asked.empty());
        SetDbReportHook(fixtureHook);
    }
}

// A box whose content fails to draw, as a failing layer below the drawing would.
class tfailingitem : public tcaditem {
public:
    using tcaditem::tcaditem;
    void DrawContent(bool&, trealcanvas&) override { throw std::runtime_error("box content failed"); }
};

// A thematic map whose classification fails.
class tfailingmap : public ttemmap {
public:
    tfailingmap() : ttemmap(W1251("Проба"), "x", 1) {
        Active = 1;
        All = 1;
    }
    int32_t Classify(tcontour&) override { throw std::runtime_error("no class"); }
};

TEST_F(CadDrawErrors, AFailureInsideTheDrawingEndsThePassAndIsRecordedNotShown) {
    Build();
    ScriptedDialogs dialogs;
    const DialogsScope scope(dialogs);

    doc->Items->Insert(new tfailingitem(doc.get(), 0));
    doc->Draw(stop, *canvas, true);
    tfailingmap map;
    map.Draw(stop, *canvas, *doc);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(doc->DrawErrors.Take(),
              (std::vector<std::string>{"box content failed",
                                        W1251("Тематичната карта \"Проба\" не може да бъде нарисувана: no class")}));

    // The reports of the database layer go back to their receiver after the drawing.
    DbReport("after ", "drawing");
    EXPECT_EQ(reports, std::vector<std::string>{"after drawing"});
}

} // namespace
} // namespace qm::test
