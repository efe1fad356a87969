/*
 * Holds the shared state of the 2D algorithms: the tools, the buffer description, the input and
 * the item arrays. Initialize must come before SetInput, which checks each buffer against the
 * stored description.
 */
#include "processing/Algorithm.h"

#include "processing/BufferTools.h"

namespace {

BufferTools* ToolsOrInstance(BufferTools* tools) {
  if (tools != nullptr) return tools;
  uint8_t option = 0;
  return BufferTools::GetInstance(3, option);
}

}  // namespace

Algorithm::Algorithm(BufferTools* tools) : tools_(ToolsOrInstance(tools)) {}

Algorithm::~Algorithm() = default;

AlgorithmSingleInput::AlgorithmSingleInput(BufferTools* tools) : Algorithm(tools) {}

bool AlgorithmSingleInput::Initialize(const ZDBufferInfo* description) {
  if (description == nullptr) return false;
  description_.CopyInfo(*description);
  return true;
}

// Only the pointer is kept, so the buffer must outlive its use. A refused buffer leaves the
// previous input in place.
bool AlgorithmSingleInput::SetInput(const ZDBuffer2D* buffer) {
  if (buffer == nullptr || !description_.IsCompatible(*buffer)) return false;
  input_ = buffer;
  return true;
}

AlgorithmSingleInputEx::AlgorithmSingleInputEx(BufferTools* tools) : AlgorithmSingleInput(tools) {}

// Within a destructor this call runs this class's own Release, not a derived override.
AlgorithmSingleInputEx::~AlgorithmSingleInputEx() { Release(); }

int32_t AlgorithmSingleInputEx::ItemAt(int array, int32_t index) const {
  if (!items_[array] || index < 0 || index >= itemCount_) return 0;
  return items_[array][index];
}

bool AlgorithmSingleInputEx::SetItem(int32_t value3, int32_t value4, int32_t index) {
  if (!itemEditing_ || !items_[2] || !items_[3] || index < 0 || index >= itemCount_) return false;
  items_[2][index] = value3;
  items_[3][index] = value4;
  return true;
}

// Carries on after a failed item, so the others are still applied.
bool AlgorithmSingleInputEx::ApplyItems() {
  bool all = true;
  for (int32_t i = 0; i < itemCount_; ++i)
    if (!SetItem(GetItem1(i), GetItem2(i), i)) all = false;
  return all;
}

bool AlgorithmSingleInputEx::ExecuteStored() {
  return storedOutput_ != nullptr && Execute(storedOutput_);
}

// The item count is kept; with the arrays gone, ItemAt gives 0 and SetItem fails.
bool AlgorithmSingleInputEx::Release() {
  for (auto& items : items_) items.reset();
  ready_ = false;
  return true;
}
