/*
 * Checks how combo box and list items paint a line or sign type as a small sample beside its
 * caption. The fixture sets up line type 9 and sign type 5, a test draws an item into the
 * recording device, and the strings in device.Calls are then matched by prefix or parsed for
 * coordinates. The recorder keeps appending to that list, so a test that draws a second item
 * clears it first. Colours appear there in decimal, while the fixture gives them in hexadecimal.
 */
#include "map/elements/typesamples.h"

#include "core/recordingdevice.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/map/elements/pointfonts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qm {
namespace {

class TypeSamplesTest : public pointtest::PointWorld {
protected:
    void SetUp() override {
        PointWorld::SetUp();
        BuildNomDefaults(Nom());
        SetNomenclatureScale(10000);
        tlinetype& dashed = Nom().LineTypes[9];
        dashed.Kind = 2;
        // Recorded as 1193046, the decimal form that LineItem searches for.
        dashed.Color = 0x123456;
        dashed.Dash = 0.5f;
        dashed.Interval = 0.5f;
        tuztype& sign = Nom().UzTypes[5];
        sign.Kind = '!';
        sign.FontNo = 1;
        sign.Color = 0x00FF00;
        SetNomenclatureScale(10000);
    }

    tsampleitem Item(uint32_t state = 0) const {
        tsampleitem item;
        // The top and bottom, 20 and 36, are repeated as limits in ExpectStrokesWithin, so they
        // must change together.
        item.Rect = {0, 20, 200, 36};
        item.State = state;
        item.Text = "type";
        // 0x800000 is the 8388608 expected as brush colour once an item is both selected and
        // focused.
        item.ActiveCaption = 0x800000;
        return item;
    }

    // Every point of the recorded strokes lies within [left, right] across.
    void ExpectStrokesWithin(int left, int right, int& strokes) {
        // The limits hold trivially when nothing was drawn, so the count goes back to the caller,
        // who has to check it too.
        strokes = 0;
        for (const std::string& call : device.Calls) {
            std::istringstream in(call);
            std::string op;
            int x = 0, y = 0;
            in >> op >> x >> y;
            // Other calls may have text where x and y are read; the failed reads do no harm
            // because such calls are skipped here.
            if (op != "MoveTo" && op != "LineTo") continue;
            ++strokes;
            EXPECT_GE(x, left) << call;
            EXPECT_LE(x, right) << call;
            EXPECT_GE(y, 20) << call;
            EXPECT_LE(y, 36) << call;
        }
    }

    // Gives the index of the first call that starts with the prefix, or calls.size() if there is
    // none. A result below size() therefore means present, and one equal to it means absent.
    static size_t Find(const std::vector<std::string>& calls, const std::string& prefix) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) return i;
        return calls.size();
    }
};

TEST_F(TypeSamplesTest, LineSampleWorld) {
    // 1:10000: 100 units more on the left and right, 10 at the top and bottom.
    pointtest::ExpectRect(LineSampleWorld(9), -100, -10, 110, 15);
    // Without the margins the box is now 15 wide instead of 10. The margins follow the scale: at
    // 1:5000 they halve to 50 and 5, so the right edge becomes 15 + 50 = 65.
    Nom().LineTypes[9].Kind = 7;
    pointtest::ExpectRect(LineSampleWorld(9), -100, -10, 115, 15);
    Engine().CurrentScale = 5000;
    pointtest::ExpectRect(LineSampleWorld(9), -50, -5, 65, 10);
}

TEST_F(TypeSamplesTest, LineItem) {
    DrawComboItemLine(device, Item(), 9);
    const std::vector<std::string> calls = device.Calls;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "Brush 0 16777215");
    EXPECT_EQ(calls[1], "FillRect 0 20 200 36");
    // Index 2 pins the order: the pen mode is set straight after the background is filled.
    EXPECT_EQ(Find(calls, "PenMode 4"), 2u);
    // The sample area ends at 52, two pixels before the text. The blank after 54 keeps the prefix
    // from matching 540.
    const size_t text = Find(calls, "TextOut 54 ");
    ASSERT_LT(text, calls.size());
    EXPECT_NE(calls[text].find(" 0 0 - type"), std::string::npos) << calls[text];
    // The dashed line of the type's colour inside the 50-pixel sample area.
    EXPECT_LT(Find(calls, "PenColor 1193046"), calls.size());
    int strokes = 0;
    ExpectStrokesWithin(2, 52, strokes);
    EXPECT_GT(strokes, 2);
}

TEST_F(TypeSamplesTest, SelectedAndFocusedItem) {
    DrawComboItemLine(device, Item(odSelected | odFocus), 9);
    EXPECT_EQ(device.Calls[0], "Brush 0 8388608");
    EXPECT_LT(Find(device.Calls, "PenMode 15"), device.Calls.size());
    const size_t text = Find(device.Calls, "TextOut 54 ");
    ASSERT_LT(text, device.Calls.size());
    // The first number was 0 for the ordinary item and is 16777215 on the dark background.
    EXPECT_NE(device.Calls[text].find(" 16777215 0 - type"), std::string::npos) << device.Calls[text];

    // Selected alone is drawn as an ordinary item.
    device.Calls.clear();
    DrawComboItemLine(device, Item(odSelected), 9);
    EXPECT_EQ(device.Calls[0], "Brush 0 16777215");

    // An item whose right edge is not above 0 gets no background.
    device.Calls.clear();
    tsampleitem hidden = Item();
    hidden.Rect.Right = 0;
    DrawComboItemLine(device, hidden, 9);
    EXPECT_EQ(Find(device.Calls, "FillRect"), device.Calls.size());
}

TEST_F(TypeSamplesTest, SignItems) {
    DrawComboItemUz(device, Item(), 5);
    EXPECT_EQ(device.Calls[0], "Brush 0 16777215");
    EXPECT_LT(Find(device.Calls, "TextOut 34 "), device.Calls.size());
    // Drawn in black, not in the type's colour, inside the 30-pixel area.
    EXPECT_LT(Find(device.Calls, "PenColor 0"), device.Calls.size());
    // 65280 is 0x00FF00, the colour the fixture gave to sign type 5.
    EXPECT_EQ(Find(device.Calls, "PenColor 65280"), device.Calls.size());
    int strokes = 0;
    ExpectStrokesWithin(2, 32, strokes);
    EXPECT_GT(strokes, 0);

    // The list variant keeps the brush it finds; a type without a symbol shows no sample.
    device.Calls.clear();
    DrawListItemUz(device, Item(), 6);
    EXPECT_EQ(device.Calls[0], "FillRect 0 20 200 36");
    ExpectStrokesWithin(2, 32, strokes);
    EXPECT_EQ(strokes, 0);
    EXPECT_LT(Find(device.Calls, "TextOut 34 "), device.Calls.size());

    device.Calls.clear();
    DrawListItemUz(device, Item(odSelected | odFocus), 5);
    EXPECT_EQ(device.Calls[0], "Brush 0 8388608");
}

} // namespace
} // namespace qm
