// Throughput of the code-page conversions over a map-sized text: MIK <-> Windows-1251
// (map documents and exchange files) and Windows-1251 -> UTF-8 (the user interface).
#include "core/codepage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 1 MiB of Bulgarian text with digits, blanks and line ends, in Windows-1251.
std::string SampleWin1251() {
    const std::string line =
        qm::W1251("Отдел 123, подотдел а: бял бор 70%, смърч 30%, възраст 85 г., площ 12.5 ха № 7\n");
    std::string text;
    while (text.size() < (1u << 20))
        text += line;
    return text;
}

using Conversion = std::string (*)(std::string_view);

void BM_Convert(benchmark::State& state, Conversion convert, const std::string& input) {
    for (auto _ : state)
        benchmark::DoNotOptimize(convert(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

const std::string kWin1251 = SampleWin1251();
const std::string kMik = qm::AnsiToOemStr(kWin1251);

BENCHMARK_CAPTURE(BM_Convert, MikToWin1251, qm::OemToAnsiStr, kMik);
BENCHMARK_CAPTURE(BM_Convert, Win1251ToMik, qm::AnsiToOemStr, kWin1251);
BENCHMARK_CAPTURE(BM_Convert, Win1251ToUtf8, qm::Win1251ToUtf8, kWin1251);

} // namespace

BENCHMARK_MAIN();
