#pragma once
// A small framework for 2D image algorithms on ZDImage buffers: an algorithm is told the buffer
// description it works on, receives one or more inputs and writes one output, through a
// BufferTools instance.

#include <cstdint>
#include <memory>

#include "image/ZDBuffer.h"

class BufferTools;

class Algorithm {
 public:
  // A null `tools` takes the process-wide instance.
  explicit Algorithm(BufferTools* tools);
  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;
  virtual ~Algorithm();

  virtual bool Initialize(const ZDBufferInfo* description) = 0;
  virtual bool SetInput(const ZDBuffer2D* buffer) = 0;
  virtual bool Execute(ZDBuffer2D* output) = 0;

  BufferTools* GetTools() const { return tools_; }

 protected:
  BufferTools* tools_;
};

// One input, kept (not owned) once it fits the description.
class AlgorithmSingleInput : public Algorithm {
 public:
  explicit AlgorithmSingleInput(BufferTools* tools);

  // Copies components, bits, signedness and size.
  bool Initialize(const ZDBufferInfo* description) override;
  // Accepted when it can hold the description (same bits and signedness, at least its
  // components and size).
  bool SetInput(const ZDBuffer2D* buffer) override;

  const ZDBuffer2DInfo& GetDescription() const { return description_; }
  const ZDBuffer2D* GetInput() const { return input_; }

 protected:
  ZDBuffer2DInfo description_{0, 0, 1, 8, true};
  const ZDBuffer2D* input_ = nullptr;
};

// A single-input algorithm with per-item parameters: four integer arrays of itemCount_ entries
// (arrays 3 and 4 are the editable ones) and an output kept for a later ExecuteStored.
class AlgorithmSingleInputEx : public AlgorithmSingleInput {
 public:
  explicit AlgorithmSingleInputEx(BufferTools* tools);
  ~AlgorithmSingleInputEx() override;

  // Stores value3 and value4 into arrays 3 and 4 at index, when item editing is enabled.
  virtual bool SetItem(int32_t value3, int32_t value4, int32_t index);
  // SetItem(array 1 [i], array 2 [i], i) for every item; true when all succeed.
  virtual bool ApplyItems();
  // Execute on the stored output; false when none is stored.
  virtual bool ExecuteStored();
  // Entry `index` of array 1 .. 4; 0 when the array is absent or the index outside it.
  virtual int32_t GetItem1(int32_t index) const { return ItemAt(0, index); }
  virtual int32_t GetItem2(int32_t index) const { return ItemAt(1, index); }
  virtual int32_t GetItem3(int32_t index) const { return ItemAt(2, index); }
  virtual int32_t GetItem4(int32_t index) const { return ItemAt(3, index); }
  virtual bool IsReady() const { return ready_; }
  // Frees the item arrays and clears the ready flag.
  virtual bool Release();
  virtual int32_t GetItemCount() const { return itemCount_; }

 protected:
  int32_t ItemAt(int array, int32_t index) const;

  int32_t itemCount_ = 0;
  bool itemEditing_ = false;
  bool ready_ = false;
  std::unique_ptr<int32_t[]> items_[4];
  ZDBuffer2D* storedOutput_ = nullptr;
};

// Base of the filters: one input, one output of the same description.
class AlgorithmFilter : public AlgorithmSingleInputEx {
 public:
  explicit AlgorithmFilter(BufferTools* tools) : AlgorithmSingleInputEx(tools) {}
};
