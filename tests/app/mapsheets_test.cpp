// The map-sheet frames of the 1970 system in the map window's drawing, for a map whose
// coordinates lie in zone K-3: sheet names and grid lines land where the sheets are,
// relative to the map's reference point, on a recording picture.
#include "app/mdichild.h"
#include "app/settings.h"
#include "core/recordingdevice.h"
#include "map/forest/afilecollection.h"
#include "map/sheet/sheetframes.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/map/forest/mapdocfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace qm {
namespace {

class PictureHost : public tmapwindowhost {
public:
    tcanvasdevice* PictureDevice() override { return &picture; }
    void ScheduleRedraw() override {}
    void Refresh() override {}
    void WaitForPoint() override {}
    void ShowStatus(int32_t, std::string_view) override {}
    void CloseWindow() override {}

    trecordingdevice picture;
};

struct tsegment {
    int x1, y1, x2, y2;
};

// The map K3.a: reference point (8 480 000, 4 700 000), "K-3" as its sheet system, one line
// inside sheet K-3-34, whose south-west corner is (8 500 000, 4 720 000).
class ZoneMapWindow : public doctest::DocWorld {
protected:
    static constexpr double RefX = 8480000, RefY = 4700000;
    static constexpr double SheetX = 8500000, SheetY = 4720000;

    void SetUp() override {
        DocWorld::SetUp();
        ResetShell();
        for (int t = 84; t <= 88; ++t)
            TextType(t);
        doc->Origin = {RefX, RefY};
        doc->SheetKind = 1;
        AddLine({{25000, 25000}, {30000, 30000}});
        const std::string path = (dir.path / "K3.a").string();
        ASSERT_TRUE(SaveToFile(*doc, path).ok());
        window = std::make_unique<TMDIChild>(host, 1000, 1000);
        ASSERT_TRUE(window->FormOpen(path));
        ASSERT_EQ(window->CurFile()->SheetKind, 1);
        // The view: just inside the sheet, in stored coordinates.
        window->WorldCanvas().ZoomToRect({float(SheetX - RefX + 1), float(SheetY - RefY + 1),
                                          float(SheetX - RefX + 39999), float(SheetY - RefY + 39999)});
    }
    void TearDown() override {
        window.reset();
        ResetShell();
        DocWorld::TearDown();
    }

    // Draws the window and returns the recorded calls.
    std::vector<std::string> Draw(uint16_t ramki) {
        Shell().Ramki = ramki;
        host.picture.Calls.clear();
        window->RenderFull();
        return host.picture.Calls;
    }
    // The pixel of an absolute point.
    tdevicepoint Px(double x, double y) { return window->WorldCanvas().ToDevice(float(x - RefX), float(y - RefY)); }

    static std::vector<tsegment> Segments(const std::vector<std::string>& calls) {
        std::vector<tsegment> out;
        int x = 0, y = 0;
        for (const std::string& c : calls) {
            int a = 0, b = 0;
            if (std::sscanf(c.c_str(), "MoveTo %d %d", &a, &b) == 2) {
                x = a;
                y = b;
            } else if (std::sscanf(c.c_str(), "LineTo %d %d", &a, &b) == 2) {
                out.push_back({x, y, a, b});
                x = a;
                y = b;
            }
        }
        return out;
    }
    // The position of the text drawn with exactly this name.
    static bool NameAt(const std::vector<std::string>& calls, const std::string& name, int& x, int& y) {
        for (const std::string& c : calls) {
            if (!c.starts_with("TextOut ") || !c.ends_with(" " + name)) continue;
            return std::sscanf(c.c_str(), "TextOut %d %d", &x, &y) == 2;
        }
        return false;
    }
    static int CountNames(const std::vector<std::string>& calls, const std::string& prefix) {
        int n = 0;
        for (const std::string& c : calls)
            n += c.starts_with("TextOut ") && c.find(" " + prefix) != std::string::npos;
        return n;
    }

    test::TempDir dir;
    PictureHost host;
    std::unique_ptr<TMDIChild> window;
};

TEST_F(ZoneMapWindow, SheetNamesAndLinesLieOnTheirSheets) {
    const std::vector<std::string> calls = Draw(rkSheet25k | rkSheet50k | rkSheet100k | rkZoneK3);

    // Names: the sheet's own, its four quarters and sixteen 1:25 000 sheets.
    EXPECT_EQ(CountNames(calls, "K-3-34"), 1 + 4 + 16);
    const struct {
        std::string name;
        double x, y; // the top right anchor, absolute metres
    } names[] = {
        {"K-3-34", SheetX + 40000 - 800, SheetY + 40000},
        {"K-3-34-Б", SheetX + 40000 - 200, SheetY + 40000 - 1000},
        {"K-3-34-В", SheetX + 20000 - 200, SheetY + 20000 - 1000},
        {"K-3-34-В-г", SheetX + 20000 - 200, SheetY + 10000 - 500},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        int x = 0, y = 0;
        ASSERT_TRUE(NameAt(calls, n.name, x, y));
        // Written right-aligned from the anchor, hanging below it.
        const tdevicepoint anchor = Px(n.x, n.y);
        EXPECT_NEAR(x, anchor.x, 1);
        EXPECT_GE(y, anchor.y);
        EXPECT_LT(y, anchor.y + 60);
    }

    // Lines: the 1:50 000 grid through the middle of the sheet, and the 1:25 000 grid a
    // quarter in, each across the whole view.
    const std::vector<tsegment> segments = Segments(calls);
    auto vertical = [&](double x) {
        const int px = Px(x, SheetY).x;
        for (const tsegment& s : segments)
            if (s.x1 == px && s.x2 == px && std::abs(s.y2 - s.y1) >= 990) return true;
        return false;
    };
    auto horizontal = [&](double y) {
        const int py = Px(SheetX, y).y;
        for (const tsegment& s : segments)
            if (s.y1 == py && s.y2 == py && std::abs(s.x2 - s.x1) >= 990) return true;
        return false;
    };
    EXPECT_TRUE(vertical(SheetX + 20000));
    EXPECT_TRUE(horizontal(SheetY + 20000));
    EXPECT_TRUE(vertical(SheetX + 10000));
    EXPECT_TRUE(horizontal(SheetY + 30000));
    EXPECT_FALSE(vertical(SheetX + 15000)) << "no 1:10 000 grid";

    // Levels and zones off: no sheet names at all, the map's own line still drawn.
    const std::vector<std::string> none = Draw(rkSheet50k | rkZoneK5);
    EXPECT_EQ(CountNames(none, "K-"), 0);
    EXPECT_FALSE(Segments(none).empty());
}

} // namespace
} // namespace qm
