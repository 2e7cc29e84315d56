/*
 * Keeps the count of a long operation and decides when the display is refreshed.
 */
#include "core/feedback.h"

#include "core/codepage.h"
#include "core/eventpump.h"

namespace qm {

void tfeedback::Reset(int32_t n) {
    max_ = n;
    current_ = 0;
    nextUpdate_ = 0;
    step_ = n / 100;
    // Below 100 steps the division gives 0, which would never move the update point.
    if (step_ <= 0) step_ = 1;
    ShowRange(n);
    ShowPosition(0);
}

void tfeedback::SetPos(int32_t value) {
    current_ = value;
    // For n = 250 the step is 2: count 1 is shown, 2 is not, 3 is.
    if (nextUpdate_ < value) {
        ShowPosition(value);
        nextUpdate_ += step_;
    }
    ProcessEvents();
}

void tfeedback::StepBy(int32_t n) {
    SetPos(current_ + n);
}

std::string tfeedback::StoppedAtText() const {
    return W1251("прекъснато при ") + std::to_string(current_) + W1251(" от ") + std::to_string(max_);
}

Status tfeedback::StoppedStatus(std::string_view what) const {
    return {StoppedCode, std::string(what) + ": " + StoppedAtText()};
}

void tfeedback::ProcessEvents() {
    PumpMessages();
}

} // namespace qm
