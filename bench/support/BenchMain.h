// The run of a benchmark program's registered benchmarks, for a main() that does more around
// them (prints a figure of its own after them, removes the files it wrote): standard output sent
// line by line (BenchOutput.h), then the benchmarks chosen on the command line run.
#pragma once

#include <benchmark/benchmark.h>

#include "BenchOutput.h"

namespace benchsupport {

inline void RunBenchmarks(int* argc, char** argv) {
  PrintFiguresAsTheyCome();
  benchmark::Initialize(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

}  // namespace benchsupport
