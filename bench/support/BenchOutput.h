// What the benchmark programs share: standard output sent line by line, so that the figures
// printed reach the reader (a pipe, a file, the test's log) even when the program stops or
// crashes afterwards, as in the toolkit's clean-up at exit; and the tests' quick-run switch.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

inline void PrintFiguresAsTheyCome() {
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

// True in the tests' quick runs (ZD_BENCH_QUICK set): a program whose set-up is large (a
// 400-slice series, a library of 20,000 implants) takes a smaller one there, since what the
// run checks is that the program still runs and prints its figures, not the figures.
inline bool QuickRun() {
  return std::getenv("ZD_BENCH_QUICK") != nullptr;
}

}  // namespace benchsupport
