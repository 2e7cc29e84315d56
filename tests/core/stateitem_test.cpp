/*
 * Checks that window placements, page tabs and grid column widths survive the way from a form to
 * the settings and back. Each item has its own settings section and works in two directions:
 * ReadFromForm then Save, and Load then ApplyToForm. Fake forms, pages and grids take the place of
 * real windows and show what was done to them. Placements are judged against the 1280 by 1024
 * screen that the fixture sets in the engine.
 */
#include "core/stateitem.h"

#include "core/engine.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

#include <map>

namespace qm {
namespace {

// A window, a page control and a grid that remember what was done to them.
struct FakeForm : tplacementform {
    int32_t left = 7, top = 8, height = 90, width = 100;
    uint8_t state = 0;
    // Records the setter calls in order, so a test can tell an untouched form from one that was
    // given the same values again.
    std::vector<std::string> calls;

    void GetBounds(int32_t& l, int32_t& t, int32_t& h, int32_t& w) const override {
        l = left;
        t = top;
        h = height;
        w = width;
    }
    void SetBounds(int32_t l, int32_t t, int32_t h, int32_t w) override {
        left = l;
        top = t;
        height = h;
        width = w;
        calls.push_back("bounds");
    }
    uint8_t WindowState() const override { return state; }
    void SetWindowState(uint8_t s) override {
        state = s;
        calls.push_back("state " + std::to_string(s));
    }
};

struct FakePages : tplacementpages {
    int32_t count = 5;
    int32_t active = 0;
    int32_t PageCount() const override { return count; }
    int32_t ActivePage() const override { return active; }
    void SetActivePage(int32_t index) override { active = index; }
};

struct FakeGrid : tplacementgrid {
    std::vector<int32_t> widths;
    explicit FakeGrid(std::vector<int32_t> w) : widths(std::move(w)) {}
    int32_t ColumnCount() const override { return static_cast<int32_t>(widths.size()); }
    int32_t ColumnWidth(int32_t column) const override { return widths.at(column); }
    // at throws for a column that does not exist, so a width applied past the last column fails
    // the test.
    void SetColumnWidth(int32_t column, int32_t width) override { widths.at(column) = width; }
};

class StateItems : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().ScreenWidth = 1280;
        Engine().ScreenHeight = 1024;
    }
    test::EngineReset reset;
};

TEST_F(StateItems, FormWithoutStoredKeysKeepsItsDesignPlacement) {
    twinstate item("fOtdeli");
    MemIniFile ini;
    item.Load(ini);
    // With no keys stored, Load leaves a negative width, and ApplyToForm then makes no call on the
    // form.
    EXPECT_EQ(item.width, -492);
    EXPECT_EQ(item.height, 378);
    FakeForm form;
    item.ApplyToForm(form);
    EXPECT_TRUE(form.calls.empty());
}

TEST_F(StateItems, PlacementsRoundTripThroughTheSettingsFile) {
    StateList list;
    RegisterFormPlacements(list);
    ASSERT_EQ(list.size(), 24u);
    EXPECT_EQ(list.front()->section, "fEditTrans");
    EXPECT_EQ(list.back()->section, "fprojcad");

    // This finds the section that is saved as fPodotdeli below, so the lookup ignores case.
    auto* podotdeli = FindStateItemAs<twinstatetab>(list, "FPODOTDELI");
    auto* imoti = FindStateItemAs<twinstateall>(list, "fImoti");
    auto* projcad = FindStateItemAs<twinstategrid>(list, "fprojcad");
    ASSERT_TRUE(podotdeli && imoti && projcad);
    EXPECT_EQ(FindStateItemAs<twinstategrid>(list, "fOtdeli"), nullptr);

    FakeForm form;
    form.left = 10, form.top = 20, form.height = 300, form.width = 400;
    FakePages pages;
    pages.active = 3;
    podotdeli->ReadFromForm(form, pages);
    imoti->ReadFromForm(form, pages, true);
    // The item keeps nine widths for the first grid and five for the second: three columns are
    // filled up with zeros, and seven are cut to the first five.
    FakeGrid grid1({50, 60, 70}), grid2({11, 12, 13, 14, 15, 16, 17});
    projcad->ReadFromForm(form, &grid1, &grid2);

    MemIniFile ini;
    SaveStateList(list, ini);
    EXPECT_EQ(ini.ReadSection("fPodotdeli"),
              (std::vector<std::string>{"left", "top", "height", "width", "state", "tab"}));
    EXPECT_EQ(ini.ReadString("fImoti", "showall", ""), "1");
    // Five placement keys from left to state, then the widths of both grids. Width keys count from
    // 0, so dbg1cw2 is the third column, 70, and dbg2cw4 is the last one kept, 15.
    EXPECT_EQ(ini.ReadSection("fprojcad").size(), 5u + 9u + 5u);
    EXPECT_EQ(ini.ReadString("fprojcad", "dbg1cw2", ""), "70");
    EXPECT_EQ(ini.ReadString("fprojcad", "dbg1cw8", ""), "0");
    EXPECT_EQ(ini.ReadString("fprojcad", "dbg2cw4", ""), "15");
    EXPECT_FALSE(ini.ValueExists("fprojcad", "dbg2cw5"));
    EXPECT_TRUE(projcad->widths1.empty()); // saving is the last use of a grid item

    StateList next;
    RegisterFormPlacements(next);
    MemIniFile reread;
    reread.SetText(ini.GetText());
    LoadStateList(next, reread);
    auto* tab = FindStateItemAs<twinstatetab>(next, "fPodotdeli");
    EXPECT_EQ(tab->left, 10);
    EXPECT_EQ(tab->top, 20);
    EXPECT_EQ(tab->height, 300);
    EXPECT_EQ(tab->width, 400);
    EXPECT_EQ(tab->tab, 3);
    EXPECT_TRUE(FindStateItemAs<twinstateall>(next, "fImoti")->showall);
    auto* grid = FindStateItemAs<twinstategrid>(next, "fprojcad");
    EXPECT_EQ(grid->widths1, (std::vector<int32_t>{50, 60, 70, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(grid->widths2, (std::vector<int32_t>{11, 12, 13, 14, 15}));
}

TEST_F(StateItems, PlacementsThatDoNotFitTheScreenAreKeptButNotApplied) {
    struct Case {
        const char* name;
        int32_t left, top, height, width;
        bool usable;
    };
    // Edges may touch the border: 0 + 1280 and 0 + 1024 fit, while 100 + 925 = 1025 and 1200 + 81
    // = 1281 are one too many. A top of -500 with a height of 400 ends at -100, above the screen.
    const Case cases[] = {
        {"fits", 0, 0, 1024, 1280, true},
        {"bottom below the screen", 0, 100, 925, 200, false},
        {"bottom above the top", 0, -500, 400, 200, false},
        {"right edge beyond the screen", 1200, 0, 100, 81, false},
        {"zero height", 0, 0, 0, 200, false},
    };
    for (const Case& c : cases) {
        MemIniFile ini;
        ini.WriteInteger("f", "left", c.left);
        ini.WriteInteger("f", "top", c.top);
        ini.WriteInteger("f", "height", c.height);
        ini.WriteInteger("f", "width", c.width);
        twinstate item("f");
        item.Load(ini);
        FakeForm form;
        item.ApplyToForm(form);
        EXPECT_EQ(!form.calls.empty(), c.usable) << c.name;
        if (c.usable) continue;
        // Written back unchanged except the width.
        MemIniFile out;
        // Save runs after ApplyToForm has turned the placement down. The width is then negative,
        // as it is for an item without stored keys.
        item.Save(out);
        EXPECT_EQ(out.ReadInteger("f", "width", 0), -1) << c.name;
        EXPECT_EQ(out.ReadInteger("f", "top", 0), c.top) << c.name;
        EXPECT_EQ(out.ReadInteger("f", "height", 0), c.height) << c.name;
    }
}

TEST_F(StateItems, MaximisedFormKeepsItsNormalRectangle) {
    twinstate item("fSearchDV");
    FakeForm form;
    form.left = 5, form.top = 6, form.height = 200, form.width = 300;
    item.ReadFromForm(form);
    form.state = 2;
    form.left = 0, form.top = 0, form.height = 1000, form.width = 1280;
    // With state 2 only the state is taken over; the 1280 by 1000 rectangle is ignored and the one
    // from the first read remains.
    item.ReadFromForm(form);
    EXPECT_EQ(item.state, 2);
    EXPECT_EQ(item.width, 300);

    FakeForm next;
    item.ApplyToForm(next);
    // The bounds go first, so the form has its normal rectangle before it is maximised.
    EXPECT_EQ(next.calls, (std::vector<std::string>{"bounds", "state 2"}));
    EXPECT_EQ(next.left, 5);
    EXPECT_EQ(next.height, 200);
}

TEST_F(StateItems, TabAndColumnWidthsAreAppliedOnlyWhereTheyFit) {
    twinstatetab tab("fSearch");
    tab.width = 100;
    FakeForm form;
    FakePages pages;
    // Five pages have indexes 0 to 4, so 5 is ignored and 4 is the highest that is applied.
    tab.tab = 5;
    tab.ApplyToForm(form, pages);
    EXPECT_EQ(pages.active, 0);
    tab.tab = 4;
    tab.ApplyToForm(form, pages);
    EXPECT_EQ(pages.active, 4);

    // Column widths do not depend on a usable placement; 0 keeps the design width, and
    // columns beyond the kept list are neither restored nor read.
    twinstategrid grid("fprojcad", 2, 0);
    // The 0 leaves the first column at 30, 80 replaces 40, and the third column stays at 50
    // because only two are kept. Reading back takes 1 and 2 and drops 3.
    grid.widths1 = {0, 80};
    FakeGrid columns({30, 40, 50});
    grid.ApplyToForm(form, &columns, nullptr);
    EXPECT_EQ(columns.widths, (std::vector<int32_t>{30, 80, 50}));
    columns.widths = {1, 2, 3};
    grid.ReadFromForm(form, &columns, nullptr);
    EXPECT_EQ(grid.widths1, (std::vector<int32_t>{1, 2}));
}

TEST_F(StateItems, EngineListOwnsItsItemsInCreationOrder) {
    // The reference must stay valid while 41 more items are added: the list holds its items by
    // pointer, so growing it does not move them. ResetEngine empties the list, and first must not
    // be used after that.
    auto& first = RegisterStateItem<twinstate>(Engine().FormPlacements, "a");
    RegisterStateItem<twinstate>(Engine().FormPlacements, "b");
    for (int i = 0; i < 40; ++i)
        RegisterStateItem<twinstate>(Engine().FormPlacements, "more" + std::to_string(i));
    EXPECT_EQ(&first, FindStateItem(Engine().FormPlacements, "A"));
    EXPECT_EQ(Engine().FormPlacements[1]->section, "b");
    ResetEngine();
    EXPECT_TRUE(Engine().FormPlacements.empty());
}

} // namespace
} // namespace qm
