#include "processing/Volume3DLog.h"

#include <atomic>
#include <iostream>

namespace {

// A stream without a buffer sets its bad bit on the first write and drops the rest.
std::ostream& Discard() {
  static std::ostream discard(nullptr);
  return discard;
}

std::atomic<std::ostream*>& Current() {
  static std::atomic<std::ostream*> current{&std::cout};
  return current;
}

}  // namespace

std::ostream& Volume3DLog() {
  std::ostream* stream = Current().load();
  return stream != nullptr ? *stream : Discard();
}

std::ostream* SetVolume3DLogStream(std::ostream* stream) { return Current().exchange(stream); }
