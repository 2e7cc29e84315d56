// Stop-to-idle: how long a long operation goes on after the user's Stop. A feedback object
// raises its stop request at its n-th progress call (where a progress window's Stop would
// arrive) and keeps the time; the benchmark's time is from there to the operation's
// return. The goal is well under 100 ms, so that the window answers Stop at once.
#pragma once

#include "core/feedback.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

namespace qm::bench {

class tstopclock : public tfeedback {
public:
    explicit tstopclock(int32_t at) : at_(at) {}
    int32_t Calls = 0;
    std::chrono::steady_clock::time_point StoppedAt{};

protected:
    void ProcessEvents() override {
        if (++Calls != at_) return;
        StoppedAt = std::chrono::steady_clock::now();
        Stop();
    }

private:
    int32_t at_;
};

// Runs the operation with the stop at the given part (0..1) of the progress calls of a
// whole run, which is counted first (prepare makes a fresh input before every run, out of
// the timing). The time of an iteration is Stop-to-idle; the counters give the calls of a
// whole run and the call that stopped.
// A known total (the calls of a run that must not be run whole) skips the count.
inline void StopToIdle(benchmark::State& state, double part, const std::function<void()>& prepare,
                       const std::function<void(tfeedback&)>& run, int32_t knownTotal = 0) {
    int32_t total = knownTotal;
    if (total <= 0) {
        prepare();
        tstopclock count(0);
        run(count);
        total = count.Calls;
    }
    const int32_t at = std::max(1, int32_t(total * part));
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        tstopclock stop(at);
        run(stop);
        const auto end = std::chrono::steady_clock::now();
        if (stop.Calls < at) {
            state.SkipWithError("the run ended before the stop");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - stop.StoppedAt).count());
    }
    state.counters["calls"] = total;
    state.counters["stop_at"] = at;
}

} // namespace qm::bench
