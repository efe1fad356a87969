#pragma once
// An integer convolution kernel with its divisor and centre (the anchor handed to the
// convolution operations), and the float weights weight / divisor made on demand.

#include <cstdint>
#include <memory>

class ZDConvolutionKernel {
 public:
  ZDConvolutionKernel() = default;
  ZDConvolutionKernel(const ZDConvolutionKernel&) = delete;
  ZDConvolutionKernel& operator=(const ZDConvolutionKernel&) = delete;
  virtual ~ZDConvolutionKernel();

  // width x height weights all 1, divisor width x height, centre (width / 2, height / 2).
  // False (kernel empty) for a non-positive size or a failed allocation.
  bool Resize(int32_t width, int32_t height);
  // Frees both weight arrays and zeroes every field.
  void Release();

  bool IsValid() const;
  // Odd width and height with the centre in the middle.
  bool IsCentred() const;
  // A kernel that copies: one weight equal to the divisor, or a centred one whose middle weight
  // equals the divisor and all others are 0.
  bool IsIdentity() const;

  // 1-D Gaussian of sigma = hundredths / 100, wide enough that the tails fall below half a grey
  // level of `maxValue`; weights scaled to about 65535, divisor their sum. A radius of 0 gives
  // the 1 x 1 identity.
  bool MakeGaussian(uint32_t sigmaHundredths, int64_t maxValue);

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetCenterX() const { return centerX_; }
  int32_t GetCenterY() const { return centerY_; }
  int32_t GetDivisor() const { return divisor_; }
  const int32_t* GetWeights() const { return weights_.get(); }
  // Writable weights for the builders; the float weights are made again on the next request.
  int32_t* GetWeights();
  void SetDivisor(int32_t divisor);

  // weight[i] / divisor, made on the first call and kept until the weights change; null when
  // the kernel is not valid.
  const float* GetNormalized() const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t centerX_ = 0;
  int32_t centerY_ = 0;
  int32_t divisor_ = 0;
  std::unique_ptr<int32_t[]> weights_;
  mutable std::unique_ptr<float[]> normalized_;
};
