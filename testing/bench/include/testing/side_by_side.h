// Benchmarks that run the project's path and an anchor (the same work done the plainest way)
// on the same input in one process, and report both and their ratio as counters. A quadratic
// path shows as a per-item figure that rises with the item count.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

// Bytes the process holds on the C heap now.
std::size_t HeapBytes();

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The value below which `fraction` of the values lie (0.99: the 99th percentile).
inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto at = std::min(values.size() - 1, std::size_t(fraction * double(values.size())));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
  return values[at];
}

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counters from the timings of both sides: their medians in microseconds, "ratio" = project /
// anchor and, with `items` > 0, the project's microseconds per item.
inline void Report(benchmark::State& state, const std::vector<double>& mine, const std::vector<double>& theirs,
                   double items = 0) {
  const double projectSeconds = Median(mine);
  const double anchorSeconds = Median(theirs);
  state.counters["project_us"] = projectSeconds * 1e6;
  state.counters["anchor_us"] = anchorSeconds * 1e6;
  state.counters["ratio"] = anchorSeconds > 0 ? projectSeconds / anchorSeconds : 0;
  if (items > 0) state.counters["us_per_item"] = projectSeconds * 1e6 / items;
}

// Times `project` and then `anchor` in every iteration. The benchmark's time is the project's
// (register it with UseManualTime()).
template <typename Project, typename Anchor>
void SideBySide(benchmark::State& state, Project&& project, Anchor&& anchor, double items = 0) {
  std::vector<double> mine, theirs;
  for (auto _ : state) {
    const double own = Seconds(project);
    theirs.push_back(Seconds(anchor));
    mine.push_back(own);
    state.SetIterationTime(own);
  }
  Report(state, mine, theirs, items);
}

// Times `work` alone, for paths without an anchor; `items` > 0 adds microseconds per item.
template <typename Work>
void Alone(benchmark::State& state, Work&& work, double items = 0) {
  std::vector<double> times;
  for (auto _ : state) {
    const double own = Seconds(work);
    times.push_back(own);
    state.SetIterationTime(own);
  }
  state.counters["project_us"] = Median(times) * 1e6;
  if (items > 0) state.counters["us_per_item"] = Median(times) * 1e6 / items;
}

}  // namespace bench
