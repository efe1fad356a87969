#pragma once
// Helpers of the kit's entry implementations: OpenCV headers over the callers' buffers
// (never copies), row addressing, and binding functions into a table's entries.

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>

#include "processing/BufferToolsIPP.h"
#include "processing/kit/KitEntries.h"

namespace zdkit {

template <class T>
constexpr int CvType();
template <>
constexpr int CvType<uint8_t>() {
  return CV_8UC1;
}
template <>
constexpr int CvType<int8_t>() {
  return CV_8SC1;
}
template <>
constexpr int CvType<uint16_t>() {
  return CV_16UC1;
}
template <>
constexpr int CvType<int16_t>() {
  return CV_16SC1;
}
template <>
constexpr int CvType<int32_t>() {
  return CV_32SC1;
}
template <>
constexpr int CvType<float>() {
  return CV_32FC1;
}

template <class T>
cv::Mat Header(const T* data, int32_t step, Size roi) {
  return cv::Mat(roi.height, roi.width, CvType<T>(), const_cast<T*>(data),
                 static_cast<size_t>(step));
}

template <class T>
T* RowOf(T* base, int32_t step, std::ptrdiff_t y) {
  using Byte = typename std::conditional<std::is_const<T>::value, const uint8_t, uint8_t>::type;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + y * step);
}

// The callers spread slices over their own threads: the kit's own threading stays off.
void NoKitThreads();

template <class Fn>
void Bind(KitEntry* entries, int number, Fn fn) {
  entries[number - 1] = reinterpret_cast<KitEntry>(fn);
}

// Entry groups, bound by the tables' Init.
void BindImageFilterEntries(KitEntry* entries);
void BindImageEntries(KitEntry* entries);

}  // namespace zdkit
