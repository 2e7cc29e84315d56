/*
 * Computes what a busy display shows, without drawing: the bar's position per frame, the elapsed
 * time text and the gradient's line colours. Only the bar keeps state between calls; the other
 * results depend on their arguments alone.
 */
#include "core/busyanimation.h"

#include "core/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm {

// step_ reads width_, so width_ must stay declared first. Width 120 steps by 2, width 30 by 1.
tbarsweep::tbarsweep(int32_t width) : width_(std::max(width, 0)), step_(std::max(width_ / 50, 1)) {}

int32_t tbarsweep::Next() {
    if (forward_) {
        position_ += step_;
        // Reaching the edge exactly does not turn the bar; the next call overshoots, is clamped
        // and turns it.
        if (position_ > width_) {
            position_ = width_;
            forward_ = false;
        }
    } else {
        position_ -= step_;
        if (position_ < 1) {
            position_ = 0;
            forward_ = true;
        }
    }
    return position_;
}

std::string ElapsedTimeText(std::chrono::seconds elapsed, char timeSeparator) {
    const long long total = std::max<long long>(elapsed.count(), 0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld%c%02lld%c%02lld", total / 3600, timeSeparator, total / 60 % 60,
                  timeSeparator, total % 60);
    return W1251("Изтекло време: ") + buffer;
}

namespace {

uint32_t Mix(uint32_t from, uint32_t to, int32_t r, int32_t e) {
    // A one-line segment has e = 0 and would divide by zero.
    if (e == 0) return from;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        const auto channel = static_cast<uint32_t>(std::trunc(a + (b - a) * r / e));
        result |= channel << shift;
    }
    return result;
}

} // namespace

std::vector<uint32_t> GradientLineColors(int32_t extent, const std::vector<uint32_t>& colors) {
    std::vector<uint32_t> lines(static_cast<std::size_t>(std::max(extent, 0)), colors.empty() ? 0 : colors.front());
    if (extent <= 0 || colors.size() < 2) return lines;
    const auto n = static_cast<int32_t>(colors.size() - 1);
    const auto segment = static_cast<int32_t>(std::nearbyint(static_cast<double>(extent) / n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = i == n - 1 ? extent - i * segment - 1 : segment;
        for (int32_t r = 0; r <= e; ++r) {
            const int32_t position = i * segment + r;
            // Rounding the segment up can run past the end: two lines over four colours reach
            // position 2.
            if (position >= 0 && position < extent)
                lines[static_cast<std::size_t>(position)] = Mix(colors[i], colors[i + 1], r, e);
        }
    }
    return lines;
}

} // namespace qm
