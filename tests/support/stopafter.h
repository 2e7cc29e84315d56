// A feedback object that stands in for the user who presses Stop in the middle of a run:
// it asks its operation to stop at its n-th progress call (every call processes events,
// which is where a real window's Stop arrives), and records what a progress window would
// have shown. Never stops with n <= 0; then it counts the calls of a whole run.
#pragma once

#include "core/feedback.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::test {

class tstopafter : public tfeedback {
public:
    explicit tstopafter(int32_t calls = 0) : calls_(calls) {}

    void SetCaption(std::string_view text) override {
        Captions.emplace_back(text);
        if (StopAtCaption && StopAtCaption(text)) Stop();
    }
    void SetLines(std::string_view line1, std::string_view) override { Lines.emplace_back(line1); }
    void SetShown(bool shown) override { Shown = shown; }

    int32_t Calls = 0;                                   // progress calls so far
    int32_t CallsAtStop = 0;                             // the call that asked to stop
    std::vector<std::string> Captions;                   // Windows-1251, in order
    std::vector<std::string> Lines;                      // first lines, in order
    bool Shown = true;                                   // the last SetShown
    std::function<bool(std::string_view)> StopAtCaption; // stops when a caption is set that it accepts

protected:
    void ProcessEvents() override {
        ++Calls;
        if (Calls == calls_) {
            CallsAtStop = Calls;
            Stop();
        }
    }

private:
    int32_t calls_;
};

} // namespace qm::test
