/*
 * Reads the steady clock as raw ticks and turns tick differences into seconds, then whole
 * milliseconds, which accumulate in a running total written to the volume log. Start stores the
 * reading that later calls measure from, and neither report clears the total.
 */
#include "processing/Chrono.h"

#include <chrono>
#include <ostream>

#include "processing/Volume3DLog.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counter ticks per second.
double Frequency() {
  // Ticks per second is the inverse of the clock's period: a period of 1/1000 s gives 1000 / 1 =
  // 1000.
  static const double frequency =
      static_cast<double>(Clock::period::den) / static_cast<double>(Clock::period::num);
  return frequency;
}

}  // namespace

int64_t ReadHighResolutionCounter() {
  return static_cast<int64_t>(Clock::now().time_since_epoch().count());
}

float SecondsSince(int64_t start) {
  const int64_t now = ReadHighResolutionCounter();
  // Unsigned subtraction wraps instead of overflowing, so the difference is defined for whatever
  // start is passed.
  const uint64_t ticks = static_cast<uint64_t>(now) - static_cast<uint64_t>(start);
  return static_cast<float>(static_cast<double>(ticks) / Frequency());
}

void Chrono::Start() {
  start_ = ReadHighResolutionCounter();
  started_ = true;
}

int Chrono::ElapsedMs() const {
  if (!started_) return 0;
  const int64_t ms = static_cast<int64_t>(SecondsSince(start_) * 1000.0f);
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

void Chrono::StopAndReport(const std::string& label) {
  total += static_cast<uint32_t>(ElapsedMs());
  Report(label);
}

void Chrono::Report(const std::string& label) const {
  Volume3DLog() << '\n' << "User CPU time execution for " << label << " : " << total << " ms"
                << std::endl;
}

void Chrono::ReportTotal() const {
  Volume3DLog() << '\n' << "User CPU time execution: " << total << " ms" << std::endl;
}
