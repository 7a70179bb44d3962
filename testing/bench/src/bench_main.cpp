// The main of benchmarks whose code needs an application object (event loop, platform core),
// or with ZV_BENCH_WIDGETS a widget application drawing off screen.
#include <benchmark/benchmark.h>

#ifdef ZV_BENCH_WIDGETS
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef ZV_BENCH_WIDGETS
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  Application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
