/*
 * Exercises progress reporting, the busy bar, elapsed time and gradient helpers, and the colour
 * rules of lists. Progress is watched through a subclass that records what would be drawn and how
 * often events are processed, so no window is needed. The other helpers are plain calculations
 * checked against worked values.
 */
#include "core/feedback.h"

#include "core/busyanimation.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/listrules.h"
#include "tests/support/enginereset.h"

#include <gtest/gtest.h>

#include <thread>

namespace qm {
namespace {

// Records what a progress window would have drawn.
struct RecordingFeedback : tfeedback {
    std::vector<int32_t> drawn;
    int32_t range = -1;
    int pumps = 0;

protected:
    void ShowRange(int32_t maximum) override { range = maximum; }
    void ShowPosition(int32_t value) override { drawn.push_back(value); }
    void ProcessEvents() override { ++pumps; }
};

// The step is a hundredth of the maximum but at least 1: 1000 gives 10, while 50 would give 0 and
// is raised to 1.
TEST(Feedback, GaugeIsRedrawnAboutAHundredTimesPerRun) {
    RecordingFeedback f;
    f.Reset(50);
    EXPECT_EQ(f.UpdateStep(), 1);
    f.Reset(1000);
    EXPECT_EQ(f.UpdateStep(), 10);
    EXPECT_EQ(f.range, 1000);
    // Drops what Reset may have drawn, so that only the SetPos calls are counted.
    f.drawn.clear();

    f.SetPos(5);
    EXPECT_EQ(f.drawn, std::vector<int32_t>{5});
    EXPECT_EQ(f.NextUpdate(), 10);
    // 8 is still below the next update at 10, so nothing is drawn, yet events are processed. 11
    // passes the mark and is drawn.
    f.SetPos(8);
    EXPECT_EQ(f.drawn.size(), 1u);
    f.SetPos(11);
    EXPECT_EQ(f.drawn.back(), 11);
    EXPECT_EQ(f.pumps, 3); // events are processed at every call

    f.Reset(1000);
    f.drawn.clear();
    for (int i = 0; i < 1000; ++i)
        f.StepBy(1);
    EXPECT_EQ(f.Current(), 1000);
    EXPECT_EQ(f.GetMax(), 1000);
    // The margin of one either way leaves room for how the first and last positions are drawn.
    EXPECT_LE(f.drawn.size(), 101u);
    EXPECT_GE(f.drawn.size(), 99u);
}

TEST(Feedback, StopFlagCanBeRaisedFromAnotherThread) {
    RecordingFeedback f;
    f.Reset(10);
    // The join makes sure the other thread has finished before the flag is read.
    std::thread([&] { f.Stop(); }).join();
    EXPECT_TRUE(f.Stopped());
    f.StepBy(4);
    EXPECT_EQ(f.StoppedAtText(), W1251("прекъснато при 4 от 10"));
    f.ClearStop();
    EXPECT_FALSE(f.Stopped());
}

TEST(Feedback, ProgressPumpsTheInstalledEventsByDefault) {
    test::EngineReset reset;
    int pumped = 0;
    Engine().ProcessEvents = [&] { ++pumped; };
    tfeedback plain;
    plain.Reset(3);
    plain.StepBy(1);
    plain.SetPos(3);
    // StepBy and SetPos pump once each; Reset does not.
    EXPECT_EQ(pumped, 2);
}

TEST(BusyAnimation, BarSweepsToTheRightEdgeAndBackToZero) {
    tbarsweep bar(282);
    EXPECT_EQ(bar.Step(), 5);
    std::vector<int32_t> positions;
    for (int i = 0; i < 120; ++i)
        positions.push_back(bar.Next());
    // Going up, 56 steps of 5 reach 280 at index 55. The next would pass 282 and is cut to the
    // edge. Going down, 56 steps from 282 reach 2, then the bar is cut to 0 and starts up again.
    EXPECT_EQ(positions[0], 5);
    EXPECT_EQ(positions[55], 280);
    EXPECT_EQ(positions[56], 282);
    EXPECT_EQ(positions[57], 277);
    EXPECT_EQ(positions[112], 2);
    EXPECT_EQ(positions[113], 0);
    EXPECT_EQ(positions[114], 5);
    EXPECT_EQ(tbarsweep(20).Step(), 1); // a narrow panel still animates
}

TEST(BusyAnimation, ElapsedTimeAndGradient) {
    EXPECT_EQ(ElapsedTimeText(std::chrono::seconds(3723), ':'), W1251("Изтекло време: 01:02:03"));
    EXPECT_EQ(ElapsedTimeText(std::chrono::seconds(59), '.'), W1251("Изтекло време: 00.00.59"));
    // Hours are not wrapped into days: 30 hours stay 30.
    EXPECT_EQ(ElapsedTimeText(std::chrono::hours(30), ':'), W1251("Изтекло време: 30:00:00"));

    // Two colours over 5 lines: one segment of 5 lines, e = 4.
    const auto lines = GradientLineColors(5, {0x000000, 0x0000FF});
    // Line i takes 255 * i / 4 with the fraction cut: 63.75 becomes 0x3F, 127.5 becomes 0x7F and
    // 191.25 becomes 0xBF.
    EXPECT_EQ(lines, (std::vector<uint32_t>{0x00, 0x3F, 0x7F, 0xBF, 0xFF}));
    // Three colours over 4 lines: segments of 2; the last ends at extent - 1.
    const auto three = GradientLineColors(4, {0x000000, 0x0000FF, 0x00FF00});
    EXPECT_EQ(three, (std::vector<uint32_t>{0x000000, 0x00007F, 0x0000FF, 0x00FF00}));
    EXPECT_TRUE(GradientLineColors(0, {1, 2}).empty());
    EXPECT_EQ(GradientLineColors(1, {7, 9}), std::vector<uint32_t>{7});
}

TEST(ListRules, ScaleTextsAndRowColours) {
    const float scales[] = {1, 10000};
    // Numbers are right-aligned to ten places after "1:", so the scales line up.
    EXPECT_EQ(ScaleComboItems(scales, true), (std::vector<std::string>{"", "1:         1", "1:     10000"}));
    // The first argument alone does not decide: "1" is green without a second value and olive with
    // "1". An empty result means that no special colour applies.
    EXPECT_EQ(ImotRowTextColor("1", std::nullopt), ListGreen);
    EXPECT_EQ(ImotRowTextColor("5", std::string("0")), ListRed);
    EXPECT_EQ(ImotRowTextColor("1", std::string("1")), ListOlive);
    EXPECT_EQ(ImotRowTextColor("2", std::nullopt), std::nullopt);
    EXPECT_EQ(ProjectRowTextColor(2), ListGreen);
    EXPECT_EQ(ProjectRowTextColor(1), ListRed);
    EXPECT_EQ(ProjectRowTextColor(0), std::nullopt);
}

} // namespace
} // namespace qm
