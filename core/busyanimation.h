// What the busy window draws: a bar that sweeps to and fro across a panel over a colour
// gradient, and the elapsed time. Colours are 0x00BBGGRR.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The colours of the gradient: an active caption and its gradient partner.
constexpr uint32_t ActiveCaptionColor = 0x6A240A;         // red 10, green 36, blue 106
constexpr uint32_t GradientActiveCaptionColor = 0xF0CAA6; // red 166, green 202, blue 240

// The bar: its right end moves by a fiftieth of the width per frame (at least a pixel) to
// the right edge, turns, and moves back to 0.
class tbarsweep {
public:
    explicit tbarsweep(int32_t width);
    // Moves the bar one frame and returns its right end, 0..width.
    int32_t Next();
    int32_t Position() const { return position_; }
    int32_t Step() const { return step_; }

private:
    int32_t width_;
    int32_t step_;
    int32_t position_ = 0;
    bool forward_ = true;
};

// "Изтекло време: hh:nn:ss" (Windows-1251) with the given time separator; hours are not
// wrapped at 24.
std::string ElapsedTimeText(std::chrono::seconds elapsed, char timeSeparator);

// The colour of every line of a gradient extent lines long through the colours in order
// (at least two): the extent is cut into equal segments (the last takes the rest), and
// each line takes the whole part of the linear mix of its segment's end colours.
std::vector<uint32_t> GradientLineColors(int32_t extent, const std::vector<uint32_t>& colors);

} // namespace qm
