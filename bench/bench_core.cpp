// Interpreting a line and draining its list, as the click handler does.

#include "BenchLines.h"
#include "interpret/UInterpret.h"

#include <benchmark/benchmark.h>

namespace {

void parseAndDrain(benchmark::State& state, const std::string& line) {
    for (auto _ : state) {
        ParseLine(line);
        for (TElem* elem = ElemList->First(); elem != nullptr;) {
            benchmark::DoNotOptimize(elem->ToStr());
            TElem* next = elem->GetNext();
            delete elem;
            elem = next;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

// 64 words whose length grows: with the word count fixed the list walk is
// constant, so the time must grow linearly with the line.
void BM_GrowingWords(benchmark::State& state) {
    parseAndDrain(state, lineOfWords(64, static_cast<int>(state.range(0))));
}

// Growing counts of one-character words: the list walk shows as n².
void BM_GrowingWordCount(benchmark::State& state) {
    parseAndDrain(state, lineOfWords(static_cast<int>(state.range(0)), 1));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(parseAndDrain, OneCharacterWords, oneCharacterWords())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseAndDrain, LongWords, longWords())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parseAndDrain, TypicalLine, typicalLine())->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrowingWords)->RangeMultiplier(4)->Range(8, 2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrowingWordCount)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Complexity(benchmark::oNSquared)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
