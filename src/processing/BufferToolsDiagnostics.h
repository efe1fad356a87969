#pragma once
// Lets a test watch the messages of the instance selection, which otherwise go to the
// silent debug channel.

#include <cstdint>

namespace buffertools {

using InstanceMessageObserver = void (*)(const char* text, int32_t line);

// Installs `observer` (null removes it) and returns the previous one.
InstanceMessageObserver SetInstanceMessageObserver(InstanceMessageObserver observer);

}  // namespace buffertools
