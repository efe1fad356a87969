#pragma once
// Sums any number of inputs in a float accumulator image and converts the sum back into an
// output of the described type, plainly or stretched onto the output's full range.

#include <cstdint>

#include "image/ZDBuffer.h"
#include "processing/Algorithm.h"

class Algorithm_Sum : public Algorithm {
 public:
  explicit Algorithm_Sum(BufferTools* tools);

  // Keeps the description and allocates the accumulator at its size and component count.
  bool Initialize(const ZDBufferInfo* description) override;
  // The first input after construction or Execute replaces the sum; later ones are added.
  bool SetInput(const ZDBuffer2D* buffer) override;
  // The sum rounded and saturated into `output`, then Clear.
  bool Execute(ZDBuffer2D* output) override;

  // Forgets the inputs; the next one overwrites the accumulator.
  void Clear() { inputCount_ = 0; }
  int32_t GetInputCount() const { return inputCount_; }
  const ZDImage& GetAccumulator() const { return accumulator_; }

 protected:
  ZDImage accumulator_;
  ZDBuffer2DInfo description_;
  int32_t inputCount_ = 0;

 private:
  ZDImage scratch_;
};

class Algorithm_SumStretch : public Algorithm_Sum {
 public:
  explicit Algorithm_SumStretch(BufferTools* tools) : Algorithm_Sum(tools) {}

  // The sum mapped linearly so that its maximum becomes the output type's largest value and its
  // minimum 0 (a minimum of 0 stays 0). A constant sum leaves the output and the inputs as
  // they are and answers true.
  bool Execute(ZDBuffer2D* output) override;
};
