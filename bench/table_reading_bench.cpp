// The table reader on a strain history of a million time,strain lines, the
// size of a long record at a fine step; `dampmatch drive` reads such files.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>

#include "reading/table_reading.hpp"

namespace {

std::string history_text(int lines) {
    std::string text = "time (s),strain\n";
    char number[32];
    for (int i = 0; i < lines; ++i) {
        const double t = i * 0.005;
        text.append(number, std::to_chars(number, number + sizeof number, t).ptr);
        text += ',';
        text.append(number, std::to_chars(number, number + sizeof number, 0.002 * std::sin(3.1 * t)).ptr);
        text += '\n';
    }
    return text;
}

void ReadMillionLineHistory(benchmark::State& state) {
    const std::string text = history_text(1000000);
    for (auto _ : state) {
        const dampmatch_site::Table table = dampmatch_site::read_table_text("history.csv", text);
        benchmark::DoNotOptimize(table.records.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["ns/line"] =
        benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ReadMillionLineHistory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
