// The command table and what the menu refresh enables.
#include "app/commands.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Checks the command table and the rules that enable or tick menu items. The first test looks
// commands up by code and items by command, the second crosses four window states with a list of
// items, and the third switches on one input after another and watches single items follow. The
// menu rules take their inputs as a plain struct, so no window is created.
TEST(Commands, TableNamesEveryCode) {
    EXPECT_EQ(CommandInfo(0).Status, "");
    EXPECT_EQ(CommandInfo(1).Status, "Прозорец движение");
    EXPECT_EQ(CommandInfo(66).Status, "Посочете линия");
    EXPECT_EQ(CommandInfo(79).Name, "cmPhotoEdit");
    // The counter is an int so that a failure prints the code as a number; 80 is the first code
    // expected to have no name.
    for (int code = 1; code <= 79; ++code)
        EXPECT_FALSE(CommandInfo(uint8_t(code)).Name.empty()) << code;
    EXPECT_TRUE(CommandInfo(80).Name.empty());
    // Line editing and line length share code 8; "Търсене" carries none and ticks nothing.
    EXPECT_EQ(ItemsOfCommand(8), (std::vector<std::string_view>{"tblineedit", "tblinelen"}));
    EXPECT_TRUE(ItemsOfCommand(0).empty());
}

TEST(MenuState, FollowsTheWindowTheProjectAndTheForestryLayer) {
    struct Case {
        const char* name;
        tmenuinputs in;
        bool editing;
    };
    tmenuinputs none;
    // Filled by position, so the order of the members matters: tested clears the third flag and
    // hidden the fourth.
    tmenuinputs working{true, true, true, true};
    tmenuinputs tested{true, true, false, true};
    tmenuinputs hidden{true, true, true, false};
    const Case cases[] = {
        {"no window", none, false},
        {"working project", working, true},
        {"not a working project", tested, false},
        {"forestry layer hidden", hidden, false},
    };
    struct Item {
        const char* item;
        bool needsWindow;
        bool needsEditing;
    };
    const Item items[] = {
        {"tblinenew", true, true},   {"tbtextwrite", true, true},   {"tbpntnew", true, true},
        {"tbdrobdel", true, true},   {"tblineedit", true, false},   {"tbtextmove", true, false},
        {"tbdrobmove", true, false}, {"Обекти", true, false},       {"Данни", true, false},
        {"&Редакция", true, false},  {"Документи", true, false},    {"FileSave", true, false},
        {"doZoomIn", true, false},   {"tbconturukaz", true, false}, {"Запис на файл като", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditingAllowedFor(c.in), c.editing);
        for (const Item& item : items) {
            SCOPED_TRACE(item.item);
            // A need that an item does not have counts as met. With the forestry layer hidden,
            // "tblineedit" stays enabled because it needs just the window, while "tblinenew" is
            // refused.
            const bool expected = (!item.needsWindow || c.in.ActiveWindow) && (!item.needsEditing || c.editing);
            EXPECT_EQ(ItemEnabled(item.item, c.in), expected);
        }
    }
}

TEST(MenuState, ContourItemsNeedPickedLines) {
    // The steps build on one another: flags set earlier stay set, so each expectation holds for
    // the inputs gathered so far.
    tmenuinputs in{true, true, true, true};
    EXPECT_FALSE(ItemEnabled("tbconturgen", in));
    in.LinesPicked = true;
    EXPECT_TRUE(ItemEnabled("tbconturgen", in));
    EXPECT_FALSE(ItemEnabled("tblineclose", in));
    in.LineUnderConstruction = true;
    EXPECT_TRUE(ItemEnabled("tblineclose", in));
    EXPECT_FALSE(ItemChecked("tbconturadd", in));
    in.Command = 66;
    EXPECT_TRUE(ItemChecked("tbconturadd", in));
    // The selection items of the edit menu.
    EXPECT_FALSE(ItemEnabled("Изчисти избраните", in));
    in.AnySelected = true;
    EXPECT_TRUE(ItemEnabled("Изчисти избраните", in));
    // The selection is still set here, so the refusal comes from the project and not from an empty
    // selection.
    in.WorkingProject = false;
    EXPECT_FALSE(ItemEnabled("Изтрий избраните", in));
    // Two items of the same group differ, so the answer depends on the item and not on the group
    // alone.
    EXPECT_TRUE(ObjectItemNeedsEditing("Линии", "Гребен"));
    EXPECT_FALSE(ObjectItemNeedsEditing("Линии", "Редакция"));
}

} // namespace
} // namespace qm
