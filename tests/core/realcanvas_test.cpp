#include "core/realcanvas.h"

#include "core/recordingdevice.h"
#include "core/zoomhistory.h"
#include "tests/support/expectrect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace qm;

namespace {

using test::ExpectRect;

struct tview {
    float sx, sy, ox, oy;
};

tview ViewOf(const trealcanvas& c) {
    return {c.ScaleX, c.ScaleY, c.OffsetX, c.OffsetY};
}

void ExpectView(const trealcanvas& c, const tview& v) {
    EXPECT_FLOAT_EQ(c.ScaleX, v.sx);
    EXPECT_FLOAT_EQ(c.ScaleY, v.sy);
    EXPECT_FLOAT_EQ(c.OffsetX, v.ox);
    EXPECT_FLOAT_EQ(c.OffsetY, v.oy);
}

} // namespace

TEST(RealCanvas, FitsTheWorldRectIntoTheDeviceRect) {
    trealcanvas c(nullptr, {0, 0, 1000, 500}, {0, 0, 100, 100});
    EXPECT_FLOAT_EQ(c.ScaleX, 5);
    EXPECT_FLOAT_EQ(c.ScaleY, -5);
    ExpectRect(c.WorldRect, 0, 0, 200, 100, 0);
    EXPECT_EQ(c.ToDevice(0, 0), (tdevicepoint{0, 500}));
    EXPECT_EQ(c.ToDevice(200, 100), (tdevicepoint{1000, 0}));
    EXPECT_EQ(c.RectToDevice(c.WorldRect), (tdevicerect{0, 0, 1000, 500}));
    ExpectRect(c.RectToWorld({0, 0, 1000, 500}), 0, 0, 200, 100, 0);
    double x, y;
    c.ToWorld(500, 250, x, y);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 50);
    // The clip rect is the world rect given, not the grown one.
    ExpectRect(c.ClipRect, 0, 0, 100, 100, 0);
}

// Whichever way the device's axes point (a screen's y down, a plotter's y up, a mirrored
// x), the world rect runs from low to high, so that what is tested against the view (texts,
// signs, compartments) is seen on every device.
TEST(RealCanvas, TheWorldRectRunsLowToHighWhicheverWayTheDeviceAxesPoint) {
    struct tcase {
        const char* device;
        float sx, sy, ox, oy;
    };
    for (const tcase& c : {tcase{"screen", 5, -5, 0, 500}, tcase{"plotter", 5, 5, 0, 0},
                           tcase{"mirrored", -5, 5, 1000, 0}, tcase{"turned", -5, -5, 1000, 500}}) {
        SCOPED_TRACE(c.device);
        trealcanvas canvas(nullptr, {0, 0, 1000, 500}, {0, 0, 1, 1});
        canvas.SetTransform(c.sx, c.sy, c.ox, c.oy);
        ExpectRect(canvas.WorldRect, 0, 0, 200, 100, 1e-4f);
        EXPECT_TRUE(canvas.WorldRect.Contains(150, 20));
        EXPECT_TRUE(tsinglerect({10, 10, 20, 20}).Overlaps(canvas.WorldRect));
        EXPECT_FALSE(tsinglerect({10, 110, 20, 120}).Overlaps(canvas.WorldRect));
    }
}

TEST(RealCanvas, RoundsDeviceCoordinatesHalfToEven) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    EXPECT_EQ(c.ToDevice(2.5, 97.5).x, 2);
    EXPECT_EQ(c.ToDevice(3.5, 96.5).x, 4);
    EXPECT_EQ(c.ToDevice(2.5, 97.5).y, 2);
    EXPECT_EQ(c.ToDevice(3.5, 96.5).y, 4);
    for (auto [x, device] : {std::pair{-2.5, -2},
                             {-3.5, -4},
                             {-0.5, 0},
                             {2.4999999, 2},
                             {-2.5000001, -3},
                             {1234567.5, 1234568},
                             {-999999.5, -1000000}})
        EXPECT_EQ(c.ToDevice(x, 50).x, device) << x;
}

TEST(RealCanvas, DegenerateSizesNeverDivideByZero) {
    trealcanvas flat(nullptr, {0, 0, 100, 50}, {10, 20, 10, 20});
    EXPECT_FLOAT_EQ(flat.ScaleX, 50); // world 1 x 1 in a device of 100 x 50
    EXPECT_TRUE(std::isfinite(flat.OffsetX) && std::isfinite(flat.OffsetY));
    trealcanvas empty(nullptr, {0, 0, 0, 0}, {0, 0, 10, 10});
    EXPECT_TRUE(std::isfinite(empty.ScaleX) && empty.ScaleX > 0);
}

TEST(RealCanvas, PinsDeviceCoordinatesOutOfReach) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    EXPECT_EQ(c.ToDevice(1e30, -1e30), (tdevicepoint{1000000000, 1000000000}));
    EXPECT_EQ(c.ToDevice(std::numeric_limits<double>::quiet_NaN(), 0).x, 0);
}

TEST(RealCanvas, ClipLineKeepsTheVisiblePart) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    struct tcase {
        double x1, y1, x2, y2;
        bool visible;
        double ex1, ey1, ex2, ey2;
    };
    const tcase cases[] = {
        {10, 10, 90, 90, true, 10, 10, 90, 90},     // inside
        {-20, 10, -5, 90, false, 0, 0, 0, 0},       // wholly left
        {-50, 50, 50, 50, true, 0, 50, 50, 50},     // crosses the left edge
        {50, 50, 150, 50, true, 100, 50, 50, 50},   // crosses the right edge: the moving end comes first
        {-10, -10, 110, 110, true, 100, 100, 0, 0}, // through two corners
        {-10, 50, 50, -10, true, 40, 0, 0, 40},     // cuts a corner off (the ends exchanged)
        {-10, 10, 10, -10, true, 0, 0, 0, 0},       // touches the corner only
        {-30, 5, 5, -30, false, 0, 0, 0, 0},        // passes the corner outside
    };
    for (const tcase& t : cases) {
        double x1 = t.x1, y1 = t.y1, x2 = t.x2, y2 = t.y2;
        const bool visible = c.ClipLine(x1, y1, x2, y2);
        EXPECT_EQ(visible, t.visible) << t.x1 << "," << t.y1 << " " << t.x2 << "," << t.y2;
        if (!visible || !t.visible) continue;
        EXPECT_NEAR(x1, t.ex1, 1e-9);
        EXPECT_NEAR(y1, t.ey1, 1e-9);
        EXPECT_NEAR(x2, t.ex2, 1e-9);
        EXPECT_NEAR(y2, t.ey2, 1e-9);
    }
}

// Ends that are no number or no finite number are never drawn; ends far beyond the
// double range of the products still clip to the right segment.
TEST(RealCanvas, ClipLineCopesWithHugeAndMissingValues) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double ends[][4] = {{nan, 50, 50, 50}, {50, 50, 50, nan}, {nan, nan, nan, nan}, {-inf, 50, 50, 50}};
    for (const auto& e : ends) {
        double x1 = e[0], y1 = e[1], x2 = e[2], y2 = e[3];
        EXPECT_FALSE(c.ClipLine(x1, y1, x2, y2)) << e[0] << "," << e[1] << " " << e[2] << "," << e[3];
    }
    // Ends so far out that the clip products overflow: nothing, or a part inside the rect.
    const double far[][4] = {{-1e300, -1e300, 1e300, 1e300}, {-1e200, 1e200, 1e200, -1e200}, {-1e160, 50, 1e160, 60}};
    for (const auto& e : far) {
        double x1 = e[0], y1 = e[1], x2 = e[2], y2 = e[3];
        if (!c.ClipLine(x1, y1, x2, y2)) continue;
        for (double v : {x1, y1, x2, y2})
            EXPECT_TRUE(v >= 0 && v <= 100) << v;
    }
}

TEST(RealCanvas, ZoomByFactorScalesAboutTheCentre) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    c.ZoomByFactor(1);
    c.ZoomByFactor(0);
    EXPECT_EQ(c.ZoomHistory().Count(), 0);
    c.ZoomByFactor(2);
    ExpectRect(c.WorldRect, -50, -50, 150, 150, 0);
    EXPECT_FLOAT_EQ(c.ScaleX, 0.5f);
    c.ZoomByFactor(-1); // only records the view
    ExpectRect(c.WorldRect, -50, -50, 150, 150, 0);
    c.ZoomByFactor(0.25);
    ExpectRect(c.WorldRect, 25, 25, 75, 75, 0);
    EXPECT_EQ(c.ZoomHistory().Count(), 3);
}

TEST(RealCanvas, PanCenterAndPanPixelsMoveTheView) {
    trealcanvas c(nullptr, {0, 0, 200, 100}, {0, 0, 100, 50});
    c.Pan(10, -5);
    ExpectRect(c.WorldRect, -10, 5, 90, 55, 0);
    c.CenterAt(0, 0);
    ExpectRect(c.WorldRect, -50, -25, 50, 25, 0);
    // The pointer moved 20 pixels right and 10 down: the map follows it.
    c.PanPixels(20, 10);
    ExpectRect(c.WorldRect, -60, -20, 40, 30, 0);
    EXPECT_EQ(c.ZoomHistory().Count(), 3);
}

TEST(RealCanvas, UndoAndRedoWalkTheViews) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    EXPECT_FALSE(c.UndoZoom());
    EXPECT_FALSE(c.RedoZoom());
    EXPECT_EQ(c.ZoomHistory().Count(), 0);

    std::vector<tview> views{ViewOf(c)};
    for (double f : {2.0, 0.5, 0.25}) {
        c.ZoomByFactor(f);
        views.push_back(ViewOf(c));
    }
    EXPECT_FALSE(c.RedoZoom()); // nothing undone yet

    ASSERT_TRUE(c.UndoZoom());
    ExpectView(c, views[2]); // the view before the third zoom
    ASSERT_TRUE(c.RedoZoom());
    ExpectView(c, views[3]); // the view shown before the undo
    ASSERT_TRUE(c.UndoZoom());
    ASSERT_TRUE(c.UndoZoom());
    ExpectView(c, views[1]);
    ASSERT_TRUE(c.UndoZoom());
    ExpectView(c, views[0]);
    EXPECT_FALSE(c.UndoZoom());
    ExpectView(c, views[0]);
    ASSERT_TRUE(c.RedoZoom());
    ExpectView(c, views[1]);

    // A new view drops the redo views.
    c.Pan(5, 5);
    EXPECT_FALSE(c.RedoZoom());
    ASSERT_TRUE(c.UndoZoom());
    ExpectView(c, views[1]);
}

TEST(RealCanvas, ARestoredViewKeepsItsScaleOnAResizedDevice) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    c.ZoomByFactor(2);
    c.DeviceRect = {0, 0, 300, 200};
    ASSERT_TRUE(c.UndoZoom());
    EXPECT_FLOAT_EQ(c.ScaleX, 1);
    ExpectRect(c.WorldRect, 0, -100, 300, 100, 0);
}

TEST(RealCanvas, ZoomHistoryKeepsAHundredViews) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    for (int i = 0; i < 150; ++i)
        c.Pan(1, 0);
    EXPECT_EQ(c.ZoomHistory().Count(), tzoomhistory::ZoomDepth);
    int undone = 0;
    while (c.UndoZoom())
        ++undone;
    // Undo first records the view on show, which drops one more of the oldest views.
    EXPECT_EQ(undone, 99);
    ExpectRect(c.WorldRect, -51, 0, 49, 100, 0);
}

TEST(RealCanvas, SendsClippedPrimitivesToTheDevice) {
    trecordingdevice device;
    trealcanvas c(&device, {0, 0, 100, 100}, {0, 0, 100, 100});
    c.SetClipToView();
    EXPECT_EQ(c.ClipDeviceRect, (tdevicerect{0, 0, 100, 100}));

    c.Line(-50, 50, 50, 50);  // clipped at the left edge
    c.Line(200, 0, 300, 100); // invisible
    c.Circle(50, 50, 0.1);    // widened to 2 device units
    c.Circle(500, 500, 10);   // invisible
    c.Rectangle({-10, -10, 20, 30});
    c.Rectangle({200, 200, 300, 300}); // invisible
    c.FrameRect({-10, -10, 20, 30});   // not clipped
    c.FillRect({90, 90, 120, 120});
    EXPECT_DOUBLE_EQ(c.SetPenWidth(2.6), 0);
    EXPECT_DOUBLE_EQ(c.SetPenWidth(0.1), 2.6); // at least one device unit
    c.Point(10, 10);                           // radius pen width / 2
    c.Point(-10, 10);                          // outside the clip rect
    c.SetPenMode(pmNotXor);
    c.SetBrush({bsCross, 0x00FF00});
    const std::vector<tsinglepoint> triangle = {{0, 0}, {10, 0}, {5, 10}};
    c.FillPolygon(bsDiagCross, triangle, 0xFF, nullptr);
    c.DrawCross(50, 50);
    c.DrawCross(500, 50); // outside the world rect

    const std::vector<std::string> expected = {"MoveTo 0 50",
                                               "LineTo 50 50",
                                               "Ellipse 50 50 52 52",
                                               "Rectangle 0 70 20 100",
                                               "FrameRect -10 70 20 110",
                                               "FillRect 90 0 100 10",
                                               "PenWidth 3",
                                               "PenWidth 1",
                                               "Ellipse 10 90 12 92",
                                               "PenMode 15",
                                               "Brush 6 65280",
                                               "Polygon 7 255 clip 0 0 100 100 0 100 10 100 5 90",
                                               "PenColor 255",
                                               "MoveTo 50 45",
                                               "LineTo 50 55",
                                               "MoveTo 55 50",
                                               "LineTo 45 50"};
    EXPECT_EQ(device.Calls, expected);
}

// A batch's box for a circle is the device rect of the circle's square, at least 2 by 2:
// centres on half units (ties to even), on a map's national coordinates, either way up, and
// far enough out to be pinned at the device's limit.
TEST(RealCanvas, CircleBoxesAreTheDeviceRectsOfTheirSquares) {
    struct tcase {
        tdevicerect device;
        tsinglerect world;
        bool wideClip;
    };
    const tcase cases[] = {{{0, 0, 100, 100}, {0, 0, 100, 100}, false},
                           {{0, 0, 1920, 1080}, {8512000, 4610000, 8571000, 4643000}, false},
                           {{0, 0, 1920, 1080}, {8540000, 4620000, 8540040, 4620020}, true},
                           {{0, 0, 700, 500}, {-350, -250, 350, 250}, true}};
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (const tcase& t : cases) {
        trealcanvas c(nullptr, t.device, t.world);
        if (t.wideClip) c.ClipRect = {-3e38f, -3e38f, 3e38f, 3e38f};
        const float w = t.world.Right - t.world.Left, h = t.world.Bottom - t.world.Top;
        for (const double r : {0.25, 0.5, 1.0, 3.0, 0.0}) {
            const tcircleboxer boxer(c, r / std::fabs(c.ScaleX));
            for (int i = 0; i < 4000; ++i) {
                // Anywhere about the view, some a world away, a quarter on half units (half
                // device units on the first canvas).
                const double far = i % 7 == 0 ? 1e6 * (next() - 0.5) * w : 0;
                float x = float(t.world.Left - w + 3 * w * next() + far), y = float(t.world.Top - h + 3 * h * next());
                if (i % 4 == 0) {
                    x = float(std::floor(x) + 0.5);
                    y = float(std::floor(y) + 0.5);
                }
                const double rr = r / std::fabs(c.ScaleX);
                const tsinglerect square{float(x - rr), float(y - rr), float(x + rr), float(y + rr)};
                tdevicerect box{-7, -7, -7, -7};
                const bool inClip = boxer.Box(x, y, box);
                EXPECT_EQ(inClip, square.Overlaps(c.ClipRect)) << x << " " << y;
                if (!inClip) continue;
                tdevicerect expected = c.RectToDevice(square);
                if (expected.Right - expected.Left < 2) expected.Right = expected.Left + 2;
                if (expected.Bottom - expected.Top < 2) expected.Bottom = expected.Top + 2;
                ASSERT_EQ(box, expected) << x << " " << y << " r " << r;
            }
        }
    }
}

TEST(RealCanvas, CirclesBecomeChordsWithoutEllipses) {
    trecordingdevice device;
    trealcanvas c(&device, {0, 0, 100, 100}, {0, 0, 100, 100});
    c.Ellipses = false;
    c.Circle(50, 50, 10);
    ASSERT_EQ(device.Calls.size(), 1 + 36 * 2u); // a move, then 36 chords
    EXPECT_EQ(device.Calls[0], "MoveTo 60 50");
    EXPECT_EQ(device.Calls[1], "MoveTo 60 50");
    EXPECT_EQ(device.Calls.back(), "LineTo 60 50");
    EXPECT_EQ(device.Calls[17 * 2 + 2], "LineTo 40 50"); // the 18th chord ends halfway round
}

TEST(RealCanvas, ArcChordsRunCounterClockwiseFromStartToEnd) {
    trecordingdevice device;
    trealcanvas c(&device, {0, 0, 100, 100}, {0, 0, 100, 100});
    c.Arc(50, 50, 10, 450, 180); // start lowered to 90
    EXPECT_EQ(device.Calls[0], "MoveTo 50 40");
    EXPECT_EQ(device.Calls.back(), "LineTo 40 50");
    device.Calls.clear();
    c.ArcChords(50, 50, 10, 1e300, 0); // lowered at once, never looping
    EXPECT_EQ(device.Calls.size(), 73u);
}

TEST(RealCanvas, CheckInterAsksTheHookOnlyWhileTheFlagIsClear) {
    trealcanvas c(nullptr, {0, 0, 10, 10}, {0, 0, 10, 10});
    int asked = 0;
    c.InterHook = [&](trealcanvas& canvas) {
        ++asked;
        if (asked == 2) canvas.SetInter(true);
    };
    EXPECT_FALSE(c.CheckInter());
    EXPECT_TRUE(c.CheckInter());
    EXPECT_TRUE(c.CheckInter());
    EXPECT_EQ(asked, 2);
    c.SetInter(false);
    EXPECT_FALSE(c.Inter());
}

TEST(RealCanvas, SendsDesktopTextsAndPicturesToTheDevice) {
    trecordingdevice device;
    trealcanvas c(&device, {0, 0, 100, 100}, {0, 0, 100, 100});
    tdevicefont font;
    font.Face = "Serif";
    font.Height = 12;
    font.Width = 5;
    font.Escapement = 900;
    font.Orientation = 450;
    font.Italic = true;
    c.SetFont(font);
    EXPECT_EQ(c.Font(), font);
    EXPECT_EQ(c.TextExtent("Aб"), (tdevicesize{10, 12})); // two characters, three bytes
    const int32_t advances[] = {7, 7};
    c.TextOut({10, 20}, "ab", 255, taRight, advances);
    c.TextOut({1, 2}, "x y", 0, taLeft);
    tdevicebitmap picture;
    picture.width = 3;
    picture.height = 2;
    c.DrawBitmap({4, 5}, picture);
    trecordingdevice other;
    c.SetDevice(&other); // a new surface gets the canvas's font

    const std::vector<std::string> expected = {"Font Serif 12 5 900 450 010", "TextOut 10 20 255 2 7,7 ab",
                                               "TextOut 1 2 0 0 - x y", "Bitmap 4 5 3 2"};
    EXPECT_EQ(device.Calls, expected);
    EXPECT_EQ(other.Calls.back(), "Font Serif 12 5 900 450 010");
}

TEST(RealCanvas, ACanvasWithoutASurfaceMeasuresTextsAsNothing) {
    trealcanvas c(nullptr, {0, 0, 100, 100}, {0, 0, 100, 100});
    tdevicefont font;
    font.Height = 30;
    c.SetFont(font);
    EXPECT_EQ(c.TextExtent("abc"), (tdevicesize{0, 0}));
    c.TextOut({0, 0}, "abc", 0, taLeft);
    c.DrawBitmap({0, 0}, tdevicebitmap{});
}
