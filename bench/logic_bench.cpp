// Google Benchmark of calculate and the three conversions, with heap allocations counted per iteration.
#include "logic/calculate.h"
#include "logic/numbers.h"

#include "allocation_counter.h"

#include <benchmark/benchmark.h>

namespace {

// Each benchmark reads the allocation counter after its set-up, runs the timed loop, then hands
// that reading to countAllocations. The two that call calculate also run it once before the
// reading, so first-call costs stay out of the count. They pass it a view whose callbacks do
// nothing, leaving window work out of the timing.
class NullView final : public CalculatorView {
public:
    void focusField(FieldId) override {}
    void showMessage(std::u16string_view) override {}
    void endProgram() override {}
};

void countAllocations(benchmark::State &run, long before)
{
    // Dividing as doubles keeps fractions: 500 allocations over 1000 iterations give 0.5, not 0.
    // Call this after the loop, when the iteration count is complete.
    run.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before) / static_cast<double>(run.iterations()));
}

void fillWorkedExample(CalculatorState &state)
{
    state.setText(FieldId::tbx1, u"A");
    state.setText(FieldId::c1, u"3");
    state.setText(FieldId::tbx2, u"B+");
    state.setText(FieldId::c2, u"3");
    state.setText(FieldId::tbx3, u"B");
    state.setText(FieldId::c3, u"1");
}

void BM_CalculateWorkedExample(benchmark::State &run)
{
    CalculatorState state;
    NullView view;
    fillWorkedExample(state);
    // This call already replaces the letters by grade points, so the timed rounds recalculate a
    // converted sheet.
    calculate(state, view);
    const long before = allocationCount();
    for (auto _ : run) {
        calculate(state, view);
        benchmark::DoNotOptimize(state);
    }
    countAllocations(run, before);
}
BENCHMARK(BM_CalculateWorkedExample);

// Row n takes letters[n - 1], so rowCount must not exceed these ten entries.
constexpr std::u16string_view letters[] = {u"A+", u"A", u"B+", u"B", u"B-", u"C+", u"C", u"D", u"F", u"a"};

// Each round types the ten letters anew, since OK replaces them by their grade points.
void BM_CalculateTenLetterGrades(benchmark::State &run)
{
    CalculatorState state;
    NullView view;
    for (int n = 1; n <= rowCount; ++n) {
        state.setText(courseRow(n).hours, u"3");
    }
    calculate(state, view);
    const long before = allocationCount();
    for (auto _ : run) {
        for (int n = 1; n <= rowCount; ++n) {
            // The retyping is inside the timed loop, so its time and allocations count too.
            state.setText(courseRow(n).grade, letters[n - 1]);
        }
        calculate(state, view);
        benchmark::DoNotOptimize(state);
    }
    countAllocations(run, before);
}
BENCHMARK(BM_CalculateTenLetterGrades);

void BM_LenientNumber(benchmark::State &run)
{
    const long before = allocationCount();
    for (auto _ : run) {
        benchmark::DoNotOptimize(lenientNumber(u"3.7"));
    }
    countAllocations(run, before);
}
BENCHMARK(BM_LenientNumber);

void BM_StrictNumber(benchmark::State &run)
{
    const long before = allocationCount();
    for (auto _ : run) {
        benchmark::DoNotOptimize(strictNumber(u"24.3"));
    }
    countAllocations(run, before);
}
BENCHMARK(BM_StrictNumber);

void BM_NumberText(benchmark::State &run)
{
    double value = 24.3 / 7;
    const long before = allocationCount();
    for (auto _ : run) {
        // Makes the compiler treat value as changed each round, so it cannot work out the text of
        // 24.3 / 7 (about 3.4714) beforehand.
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(numberText(value));
    }
    countAllocations(run, before);
}
BENCHMARK(BM_NumberText);

} // namespace

BENCHMARK_MAIN();
