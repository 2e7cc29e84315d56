// The settings dialog's applying and the type-parameter editor's storing, without widgets.
#include "app/options.h"
#include "app/settings.h"
#include "app/typeparams.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

#include <numbers>

namespace qm {
namespace {

// The tests write into state reached through Shell(), Nom() and Engine(), which outlives a single
// test, so the shell and nomenclature are reset on both sides of each one. The engine member is
// constructed before SetUp runs and destroyed after TearDown.
class OptionsTest : public ::testing::Test {
protected:
    test::EngineReset engine;
    void SetUp() override {
        InitCodePages();
        ResetNomenclature();
        ResetShell();
        // The scaled measures expected below rest on this scale: at 1:10000 a width of 0.7 gives a
        // ScaledWidth of 7.
        SetNomenclatureScale(10000);
    }
    void TearDown() override {
        ResetShell();
        ResetNomenclature();
    }
};

TEST_F(OptionsTest, OkKeepsTheForestryLayerBitAsItWas) {
    // The two values differ only in bit 128, so reading the options and applying them unchanged
    // must keep that bit whether it is set or clear.
    for (uint16_t regime : {uint16_t(0xFFFF), uint16_t(0xFF7F)}) {
        Shell().RegimeG = regime;
        ASSERT_TRUE(ApplyOptionValues(ReadOptionValues()).ok());
        EXPECT_EQ(Shell().RegimeG, regime);
    }
    toptionvalues v = ReadOptionValues();
    v.SloyLeso = false;
    v.Imoti = false;
    ASSERT_TRUE(ApplyOptionValues(v).ok());
    EXPECT_EQ(Shell().RegimeG & 128, 0);
    EXPECT_EQ(Shell().RegimeG & 4, 0);
}

TEST_F(OptionsTest, ANumberThatDoesNotConvertIsNamedAndNothingIsStored) {
    Nom().MaxUndo = 1000;
    Nom().Dopusk = 5;
    toptionvalues v = ReadOptionValues();
    v.SecondClick = !v.SecondClick;
    v.Dopusk = "7,5";
    v.FirmaName = "X";
    struct tcase {
        std::string toptionvalues::*field;
        const char* named;
    };
    for (const tcase& c : {tcase{&toptionvalues::MaxUndo, "Брой Undo"},
                           tcase{&toptionvalues::MaxPodArea, "Максимална площ на подотдел"}}) {
        // Each case spoils one field of a fresh copy whose other values are valid and changed.
        // Dopusk still being 5 shows that good fields are held back too.
        toptionvalues bad = v;
        bad.*c.field = "abc";
        const Status status = ApplyOptionValues(bad);
        ASSERT_FALSE(status.ok());
        // The message is in Windows-1251, while the expected names are UTF-8 literals.
        EXPECT_NE(Win1251ToUtf8(status.message()).find(c.named), std::string::npos);
        EXPECT_EQ(Nom().MaxUndo, 1000);
        EXPECT_EQ(Nom().Dopusk, 5);
        EXPECT_NE(Engine().FirmaName, "X");
    }
    // The same values without the spoiled field go through, and "7,5" with a decimal comma is read
    // as 7.5.
    ASSERT_TRUE(ApplyOptionValues(v).ok());
    EXPECT_FLOAT_EQ(Nom().Dopusk, 7.5f);
    EXPECT_EQ(Engine().FirmaName, "X");
}

TEST_F(OptionsTest, MapSheetChecksGiveTheirBits) {
    std::array<bool, 10> ticked{};
    ticked[2] = true; // "1: 25 000"
    ticked[8] = true; // "К-7"
    // The tick at index i stands for bit i + 1 here: index 2 gives 8 and index 8 gives 512,
    // together 520.
    EXPECT_EQ(RamkiFromChecks(ticked), 520);
    EXPECT_EQ(RamkiChecks(520), ticked);
}

TEST_F(OptionsTest, LineStyleParametersFollowTheStyle) {
    tlinetype t;
    t.Dash = 2;
    t.Interval = 1;
    t.Distance = 0.5f;
    t.Points = 3;
    t.Cross = 4;
    // The five measures all differ, so the text shows which ones a style uses: 5 takes the points
    // after dash and interval, 7 the distance, 10 all five, and 1 none.
    const std::pair<uint8_t, const char*> cases[] = {{2, "2,0/1,0"},          {5, "2,0/1,0/3"},      {7, "2,0/1,0/0,5"},
                                                     {10, "2,0/1,0/0,5/3/4"}, {21, "2,0/1,0/0,5/3"}, {1, ""}};
    for (const auto& [style, text] : cases) {
        t.Kind = style;
        EXPECT_EQ(LineStyleParams(t), text) << int(style);
    }
}

TEST_F(OptionsTest, DifferingColoursShowBlankAndStayOnOk) {
    for (int n : {3, 4, 5})
        Nom().LineTypes[size_t(n)].Color = uint32_t(n);
    const std::vector<int32_t> types = {3, 4, 5};
    ttypeform form = FillTypeForm(pkLines, types);
    // -1 stands for colours that differ; storing the form with it leaves each type its own colour,
    // while the typed thickness goes to all three.
    EXPECT_EQ(form.Color, -1);
    form.Thickness = "0,7";
    ASSERT_TRUE(StoreTypeForm(pkLines, types, form).ok());
    for (int n : {3, 4, 5}) {
        EXPECT_EQ(Nom().LineTypes[size_t(n)].Color, uint32_t(n));
        EXPECT_FLOAT_EQ(Nom().LineTypes[size_t(n)].Width, 0.7f);
        EXPECT_FLOAT_EQ(Nom().LineTypes[size_t(n)].ScaledWidth, 7.0f);
    }
}

TEST_F(OptionsTest, SlantInDegreesIsStoredInRadians) {
    ttypeform form = FillTypeForm(pkTexts, {6});
    form.Slant = "90";
    ASSERT_TRUE(StoreTypeForm(pkTexts, {6}, form).ok());
    EXPECT_NEAR(Nom().TextTypes[6].Slant, std::numbers::pi / 2, 1e-6);
}

TEST_F(OptionsTest, ASizeTypedForTwoSignsSetsBoth) {
    Nom().UzTypes[7].Size = 1.0f;
    Nom().UzTypes[8].Size = 2.0f;
    const std::vector<int32_t> types =
        EditedTypes(0, std::vector<bool>{false, false, false, false, false, false, false, true, true});
    // Ticks at positions 7 and 8 come back as types 7 and 8; the 0 passed first is not added to
    // them.
    ASSERT_EQ(types, (std::vector<int32_t>{7, 8}));
    ttypeform form = FillTypeForm(pkSigns, types);
    // Sizes 1 and 2 disagree, so the field is blank until a value is typed, which then replaces
    // both.
    EXPECT_EQ(form.Size, "");
    form.Size = "1.5";
    ASSERT_TRUE(StoreTypeForm(pkSigns, types, form).ok());
    EXPECT_FLOAT_EQ(Nom().UzTypes[7].Size, 1.5f);
    EXPECT_FLOAT_EQ(Nom().UzTypes[8].ScaledSize, 15.0f);
}

// One bad field stores nothing of any type.
TEST_F(OptionsTest, ABadFieldInTheTypeEditorStoresNoType) {
    Nom().TextTypes[3].Height = 2;
    Nom().TextTypes[4].Height = 2;
    ttypeform form = FillTypeForm(pkTexts, {3, 4});
    form.Height = "3";
    // Trailing text makes the number invalid. The valid height and colour beside it must then stay
    // unstored as well.
    form.Slant = "4x";
    form.Color = 0x123456;
    const Status status = StoreTypeForm(pkTexts, {3, 4}, form);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(Win1251ToUtf8(status.message()).find("Наклон"), std::string::npos);
    EXPECT_EQ(Nom().TextTypes[3].Height, 2);
    EXPECT_NE(Nom().TextTypes[4].Color, 0x123456u);
}

} // namespace
} // namespace qm
