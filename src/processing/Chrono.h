#pragma once
// Wall-clock timing of a step on the monotonic high-resolution counter: the elapsed time is
// added to a millisecond total and reported as one line on the volume algorithms' log.

#include <cstdint>
#include <string>

class Chrono {
 public:
  Chrono() = default;
  virtual ~Chrono() = default;

  void Start();
  // Milliseconds since the last Start, truncated; 0 before the first Start.
  int ElapsedMs() const;
  // Adds ElapsedMs to the total and reports it; the start is kept, so a second call adds the
  // time since the same start again.
  void StopAndReport(const std::string& label);
  // "User CPU time execution for <label> : <total> ms" on a line of its own.
  void Report(const std::string& label) const;
  // "User CPU time execution: <total> ms" on a line of its own.
  void ReportTotal() const;

  uint32_t total = 0;  // milliseconds; the owner may reset it

 private:
  bool started_ = false;
  int64_t start_ = 0;
};

// The counter in ticks, and the seconds since a reading of it (single precision).
int64_t ReadHighResolutionCounter();
float SecondsSince(int64_t start);
