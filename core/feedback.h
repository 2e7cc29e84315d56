// The one feedback object of a long operation (reading and writing files, imports, checks
// over a project, reports): it carries the progress and the stop flag. The operation
// reports through it and polls Stopped(); a progress window (core/qt/progressform.h) is a
// feedback object that shows the progress, and tests use a plain one, so operations run
// the same with or without a window.
//
// Progress is a count from 0 to a maximum. The display is refreshed only when the count
// passes the next update point, which advances by a hundredth of the maximum, so a run is
// drawn about a hundred times however often the count is set; waiting window events are
// processed at every call so that the program stays responsive.
//
// Progress: main thread only. The stop flag may be raised from any thread.
#pragma once

#include "core/result.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The code of a Status whose operation ended because the user asked it to stop.
inline constexpr int StoppedCode = 130;

class tfeedback {
public:
    tfeedback() = default;
    virtual ~tfeedback() = default;
    tfeedback(const tfeedback&) = delete;
    tfeedback& operator=(const tfeedback&) = delete;

    // A run of n steps: count 0, range 0..n, update step n / 100 (at least 1).
    void Reset(int32_t n);
    // Sets the count; refreshes the display when it passes the next update point; then
    // processes waiting window events.
    void SetPos(int32_t value);
    // Adds n to the count, then as SetPos.
    void StepBy(int32_t n);
    int32_t GetMax() const { return max_; }
    int32_t Current() const { return current_; }
    int32_t UpdateStep() const { return step_; }
    int32_t NextUpdate() const { return nextUpdate_; }

    // The texts of a progress window: its caption and two lines (Windows-1251).
    virtual void SetCaption(std::string_view text) {}
    virtual void SetLines(std::string_view line1, std::string_view line2) {}
    // Hides the progress window while the operation asks or tells the user something, and
    // shows it again.
    virtual void SetShown(bool shown) {}

    // Asks the operation to stop at its next check.
    void Stop() { stopped_.store(true, std::memory_order_relaxed); }
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }
    // Forgets a stop request (a feedback object reused for the next operation).
    void ClearStop() { stopped_.store(false, std::memory_order_relaxed); }

    // "stopped at <count> of <maximum>" for an operation's report (Windows-1251).
    std::string StoppedAtText() const;
    // The result of an operation that ended at the stop request: code StoppedCode and
    // what + ": " + StoppedAtText().
    Status StoppedStatus(std::string_view what) const;

protected:
    // The display: the range after Reset, the count when it passed the update point.
    virtual void ShowRange(int32_t maximum) {}
    virtual void ShowPosition(int32_t value) {}
    // Processes waiting window events; by default PumpMessages.
    virtual void ProcessEvents();

private:
    int32_t current_ = 0;
    int32_t nextUpdate_ = 0;
    int32_t step_ = 1;
    int32_t max_ = 0;
    std::atomic<bool> stopped_{false};
};

// Whether the operation of this feedback object (may be null) was asked to stop.
inline bool StopAsked(const tfeedback* progress) {
    return progress && progress->Stopped();
}

// Forgets the stop request when the operation leaves, however it leaves, so that the
// feedback object serves the next operation afresh.
class tclearstop {
public:
    explicit tclearstop(tfeedback* progress) : progress_(progress) {}
    ~tclearstop() {
        if (progress_) progress_->ClearStop();
    }
    tclearstop(const tclearstop&) = delete;
    tclearstop& operator=(const tclearstop&) = delete;

private:
    tfeedback* progress_; // not owned; may be null
};

} // namespace qm
