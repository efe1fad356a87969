/*
 * Adds images of one described size in a 32-bit accumulator and writes the sum back through a view
 * of the output. Initialize must come first: it sets the description that inputs and outputs are
 * checked against and allocates the accumulator. The input count decides whether SetInput
 * overwrites the accumulator or adds to it by way of a scratch image.
 */
#include "processing/Algorithm_Sum.h"

#include <cmath>

#include "processing/ImageBufferOps.h"

namespace {

// The part of `buffer` the description covers: its size and component count.
ZDBuffer2D ViewAs(const ZDBuffer2D& buffer, const ZDBufferInfo& description) {
  ZDBuffer2D view(description.width, description.height, description.components, buffer.bits,
                  buffer.stride, buffer.isUnsigned);
  for (int c = 0; c < description.components && c < 4; ++c) view.planes[c] = buffer.planes[c];
  return view;
}

}  // namespace

Algorithm_Sum::Algorithm_Sum(BufferTools* tools) : Algorithm(tools) {}

bool Algorithm_Sum::Initialize(const ZDBufferInfo* description) {
  if (description == nullptr) return false;
  description_.CopyInfo(*description);
  inputCount_ = 0;
  return AllocateImage32(&accumulator_, description_.width, description_.height,
                         description_.components, 0);
}

bool Algorithm_Sum::SetInput(const ZDBuffer2D* buffer) {
  if (buffer == nullptr || !description_.IsCompatible(*buffer)) return false;
  const ZDBuffer2D input = ViewAs(*buffer, description_);
  if (inputCount_ == 0) {
    if (!ConvertTo32(tools_, &input, &accumulator_)) return false;
  } else {
    if (scratch_.width != accumulator_.width || scratch_.height != accumulator_.height ||
        scratch_.components != accumulator_.components) {
      if (!scratch_.AllocateAs(accumulator_, 0)) return false;
    }
    if (!ConvertTo32(tools_, &input, &scratch_)) return false;
    if (!Add32(tools_, &accumulator_, &scratch_, &accumulator_)) return false;
  }
  // Counted only after success, so a failed first input leaves the count at 0 and the next one
  // overwrites the accumulator.
  ++inputCount_;
  return true;
}

bool Algorithm_Sum::Execute(ZDBuffer2D* output) {
  if (output == nullptr || !description_.IsCompatible(*output)) return false;
  ZDBuffer2D view = ViewAs(*output, description_);
  if (!ConvertFrom32(tools_, &accumulator_, &view, false)) return false;
  Clear();
  return true;
}

bool Algorithm_SumStretch::Execute(ZDBuffer2D* output) {
  if (output == nullptr || !description_.IsCompatible(*output)) return false;
  float minimum = 0.0f, maximum = 0.0f;
  if (!MinMax32(tools_, &accumulator_, &minimum, &maximum)) return false;
  if (minimum == maximum) return true;
  const auto top = static_cast<float>(output->GetMaxValue(true));
  float scale, offset;
  if (std::fabs(minimum) < 1.1920929e-7f) {
    scale = top / maximum;
    offset = 0.0f;
  } else {
    scale = top / (maximum - minimum);
    // Equals -minimum * scale: sums from 100 to 300 with top 255 give scale 1.275 and offset
    // -127.5, so 100 maps to 0 and 300 to 255.
    offset = top - maximum * scale;
  }
  const bool scaled = ScaleAdd32(tools_, &accumulator_, &accumulator_, scale, offset);
  // The accumulator may now hold stretched values, so the inputs are forgotten even if scaling or
  // conversion fails.
  Clear();
  return scaled && Algorithm_Sum::Execute(output);
}
