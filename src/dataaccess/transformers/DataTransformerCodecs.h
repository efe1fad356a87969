// The short-lived adapters between one frame and an image-library codec: encoders that hand
// the codec the frame's rows, decoders that place the codec's rows into a new pixel item.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "dataaccess/transformers/DataTransformer.h"
#include "dataaccess/transformers/FrameLayout.h"
#include "dataaccess/transformers/PixelCopy.h"
#include "image/ZDJpeg.h"
#include "image/ZDJpeg2000.h"
#include "image/ZDTiff.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataTransformerModule {

namespace detail {
// A container value as a codec's int; 0 (which the codec refuses) when it does not fit.
inline int CodecInt(uint32_t value) {
  return value > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? 0
                                                                        : static_cast<int>(value);
}

inline FrameShape ShapeOf(const FrameDataType& frame) {
  FrameShape shape;
  ReadFrameShape(frame, shape);
  return shape;
}

// Runs `convert` on a sample row of 1, 2 or 4 bytes per sample.
template <template <typename> class Convertor>
bool ConvertInPlace(uint8_t* data, uint64_t count, uint32_t sampleBytes, int bits) {
  switch (sampleBytes) {
    case 1:
      return Convertor<uint8_t>(bits).ConvertN(data, data, count);
    case 2:
      return Convertor<uint16_t>(bits).ConvertN(reinterpret_cast<uint16_t*>(data),
                                                reinterpret_cast<uint16_t*>(data), count);
    case 4:
      return Convertor<uint32_t>(bits).ConvertN(reinterpret_cast<uint32_t*>(data),
                                                reinterpret_cast<uint32_t*>(data), count);
    default:
      return false;
  }
}
}  // namespace detail

// The codec takes the frame as packed interleaved rows of bits allocated per sample, with
// bits stored as its precision. Two's-complement samples go to the codec as the pattern of
// their stored bits, as DICOM streams carry them: never sign-flipped.
template <class E>
class DataTransformerEncoderTemplate : public E {
 public:
  explicit DataTransformerEncoderTemplate(const FrameDataType& frame)
      : DataTransformerEncoderTemplate(frame, detail::ShapeOf(frame)) {}

  bool BeginSource() override {
    m_rows.Reset();
    m_packed = nullptr;
    if (!E::BeginSource()) return false;
    const bool narrowed = m_shape.isSigned && m_shape.bitsStored < m_shape.bitsAllocated;
    // Rows the frame already holds packed and interleaved go to the codec from the frame itself:
    // a series of slices is then coded without a copy (and a fresh block) per slice.
    FrameShape shape;
    if (!narrowed && !m_frame.IsFrameIncomplete() && ReadFrameShape(m_frame, shape)) {
      FramePlanes<const uint8_t> planes;
      if (ReadSourcePlanes(m_frame, shape, planes) && planes.count == 1 &&
          planes.stride == static_cast<int64_t>(RowBytes()) &&
          (m_shape.samples != 3 || m_shape.interlacing == Interlacing::Interleaved)) {
        m_packed = planes.first[0];
        return true;
      }
    }
    DataTransformerEncoderFlat flat(true);
    if (!flat.Encode(m_frame, m_rows)) return false;
    if (narrowed && !detail::ConvertInPlace<StoredBitsTemplate>(
                        m_rows.GetData(), m_rows.GetSize() / m_shape.sampleBytes,
                        m_shape.sampleBytes, static_cast<int>(m_shape.bitsStored)))
      return false;
    return true;
  }
  bool GetRow(int row, void* buffer, int length) override {
    const uint8_t* source = SourceRow(row);
    if (source == nullptr || buffer == nullptr || static_cast<uint64_t>(length) != RowBytes())
      return false;
    std::memcpy(buffer, source, static_cast<size_t>(length));
    return true;
  }
  bool EndSource() override {
    m_rows.Reset();
    m_packed = nullptr;
    return E::EndSource();
  }

 protected:
  DataTransformerEncoderTemplate(const FrameDataType& frame, const FrameShape& shape)
      : E(detail::CodecInt(shape.columns), detail::CodecInt(shape.rows),
          detail::CodecInt(shape.samples), detail::CodecInt(shape.bitsStored),
          detail::CodecInt(shape.bitsAllocated), nullptr),
        m_frame(frame),
        m_shape(shape) {}

  // Bytes of one row of the frame's packed interleaved samples.
  uint64_t RowBytes() const { return m_shape.RowBytes(false); }
  const uint8_t* SourceRow(int row) const {
    if (row < 0 || static_cast<uint32_t>(row) >= m_shape.rows) return nullptr;
    if (m_packed != nullptr) return m_packed + static_cast<uint64_t>(row) * RowBytes();
    if (m_rows.GetData() == nullptr || m_rows.GetSize() < m_shape.FrameBytes()) return nullptr;
    return m_rows.GetData() + static_cast<uint64_t>(row) * RowBytes();
  }

  const FrameDataType& m_frame;
  const FrameShape m_shape;
  PointerDataType m_rows;  // the frame packed, during the run, when it is not already
  const uint8_t* m_packed = nullptr;  // the frame's own packed rows, during the run
};

template <class E>
using DataTransformerEncoderJpeg2000Template = DataTransformerEncoderTemplate<E>;
template <class E>
using DataTransformerEncoderTiffTemplate = DataTransformerEncoderTemplate<E>;

// `lossless` codes with first-order prediction (the 16-bit codec always does). Samples of
// fewer bits than the codec's precision are coded at that precision as they are.
template <class E>
class DataTransformerEncoderJpegTemplate : public DataTransformerEncoderTemplate<E> {
 public:
  DataTransformerEncoderJpegTemplate(const FrameDataType& frame, bool lossless)
      : DataTransformerEncoderTemplate<E>(frame) {
    this->mode = lossless ? 1 : 0;
  }

  bool IsValid() override {
    return ZDEncoder::IsValid() && this->bits <= this->precision &&
           this->GetStorageBits() >= (this->precision <= 8 ? 8 : 16);
  }
};

// The 8-bit codec for samples of at most 8 bits stored: each sample reaches it as 8 bits,
// shifted left by 8 - bits stored.
class DataTransformerEncoderJpeg8 : public DataTransformerEncoderJpegTemplate<ZDEncoderJpeg8> {
 public:
  DataTransformerEncoderJpeg8(const FrameDataType& frame, bool lossless)
      : DataTransformerEncoderJpegTemplate<ZDEncoderJpeg8>(frame, lossless) {
    bits = 8;
    storageBits = 8;
  }

  bool BeginSource() override {
    const int shift = static_cast<int>(m_shape.bitsStored) - 8;
    m_narrow.reset(m_shape.sampleBytes == 1 ? new (std::nothrow)
                                                  CopierShifterTemplate<uint8_t, uint8_t>(shift)
                                            : nullptr);
    m_wide.reset(m_shape.sampleBytes == 2 ? new (std::nothrow)
                                                CopierShifterTemplate<uint16_t, uint8_t>(shift)
                                          : nullptr);
    return m_shape.bitsStored <= 8 && (m_narrow || m_wide) &&
           DataTransformerEncoderJpegTemplate<ZDEncoderJpeg8>::BeginSource();
  }
  bool GetRow(int row, void* buffer, int length) override {
    const uint8_t* source = SourceRow(row);
    const uint64_t samples = static_cast<uint64_t>(m_shape.columns) * m_shape.samples;
    if (source == nullptr || buffer == nullptr || static_cast<uint64_t>(length) != samples)
      return false;
    auto* destination = static_cast<uint8_t*>(buffer);
    if (m_narrow) return m_narrow->CopyRows(source, destination, samples, 1, 0, 0);
    return m_wide && m_wide->CopyRows(reinterpret_cast<const uint16_t*>(source), destination,
                                      samples, 1, 0, 0);
  }
  bool EndSource() override {
    m_narrow.reset();
    m_wide.reset();
    return DataTransformerEncoderJpegTemplate<ZDEncoderJpeg8>::EndSource();
  }

 private:
  std::unique_ptr<CopierShifterTemplate<uint8_t, uint8_t>> m_narrow;
  std::unique_ptr<CopierShifterTemplate<uint16_t, uint8_t>> m_wide;
};

// What a decoded frame must become: the container's geometry and the wanted layout.
struct DecodeTarget {
  FrameShape shape;
  int64_t stride = 0;  // signed: negative places the rows bottom-up
  Interlacing::Enum layout = Interlacing::Interleaved;
};

// Places the codec's rows into a new item of the target's layout. The codec must deliver the
// container's rows, columns and samples, in samples no wider than the container's (8-bit
// samples are widened into 16). Two's-complement samples come back sign-extended from their
// stored bits, as native data hold them.
template <class D>
class DataTransformerDecoderTemplate : public D {
 public:
  DataTransformerDecoderTemplate(PointerDataType& output, const DecodeTarget& target)
      : D(nullptr), m_output(output), m_target(target) {}

  bool BeginTarget() override {
    m_output.Reset();
    const FrameShape& shape = m_target.shape;
    m_codecBytes = static_cast<uint32_t>(this->storageBits / 8);
    if (!D::BeginTarget() || this->width != detail::CodecInt(shape.columns) ||
        this->height != detail::CodecInt(shape.rows) ||
        this->components != detail::CodecInt(shape.samples) ||
        (shape.samples != 1 && shape.samples != 3) || m_codecBytes < 1 ||
        m_codecBytes > shape.sampleBytes || shape.sampleBytes > 2)
      return false;
    m_planar = shape.samples > 1 && m_target.layout == Interlacing::Planar;
    const uint64_t rowBytes = shape.RowBytes(m_planar);
    m_step = static_cast<uint64_t>(m_target.stride < 0 ? -m_target.stride : m_target.stride);
    if (m_step < rowBytes) return false;
    const uint64_t size = m_step * shape.rows * (m_planar ? shape.samples : 1);
    uint8_t* data = AllocatePixelItem(size, m_step > rowBytes);
    if (data == nullptr) return false;
    m_output.SetBufferWithSize(data, static_cast<uint32_t>(size));
    m_rowsPut.assign(shape.rows, false);
    return true;
  }

  bool PutRow(int row, const void* buffer, int length) override {
    const FrameShape& shape = m_target.shape;
    const uint64_t samples = static_cast<uint64_t>(shape.columns) * shape.samples;
    if (m_output.GetData() == nullptr || buffer == nullptr || row < 0 ||
        static_cast<uint32_t>(row) >= shape.rows || length < 0 ||
        static_cast<uint64_t>(length) < samples * m_codecBytes)
      return false;
    const void* source = buffer;
    if (m_codecBytes < shape.sampleBytes) {
      m_wide.resize(samples);
      CastTemplate<uint8_t, uint16_t>().ConvertN(static_cast<const uint8_t*>(buffer), m_wide.data(),
                                                 samples);
      source = m_wide.data();
    }
    const bool placed = shape.sampleBytes == 1 ? Place(static_cast<const uint8_t*>(source), row)
                                               : Place(static_cast<const uint16_t*>(source), row);
    if (placed) m_rowsPut[static_cast<size_t>(row)] = true;
    return placed;
  }

  // Every row of the frame must have come: a codec that yields fewer read a damaged frame.
  bool EndTarget() override {
    return std::count(m_rowsPut.begin(), m_rowsPut.end(), true) ==
               static_cast<std::ptrdiff_t>(m_target.shape.rows) &&
           D::EndTarget();
  }

  bool OnFailure() override {
    m_output.Reset();
    return D::OnFailure();
  }

 private:
  template <typename T>
  bool Place(const T* source, int row) {
    const FrameShape& shape = m_target.shape;
    const uint32_t top = m_target.stride < 0 ? shape.rows - 1 - static_cast<uint32_t>(row)
                                             : static_cast<uint32_t>(row);
    const uint64_t planeBytes = m_step * shape.rows;
    uint8_t* start = m_output.GetData() + top * m_step;
    auto plane = [&](uint32_t p) { return reinterpret_cast<T*>(start + p * planeBytes); };
    const uint64_t count = static_cast<uint64_t>(shape.columns) * (m_planar ? 1 : shape.samples);
    if (m_planar)
      SimpleDeinterlacerTemplate<T>().DeinterlaceRow(source, plane(0), plane(1), plane(2),
                                                     shape.columns);
    else if (shape.samples == 3 && m_target.layout == Interlacing::InterleavedReversed)
      SimpleReinterlacerTemplate<T>().ReinterlaceRow(source, plane(0), shape.columns);
    else
      std::memcpy(plane(0), source, count * sizeof(T));
    if (!shape.isSigned || shape.bitsStored >= 8 * sizeof(T) || shape.bitsStored == 0) return true;
    const SignExtenderTemplate<T> extend(static_cast<int>(shape.bitsStored));
    for (uint32_t p = 0; p < (m_planar ? shape.samples : 1); ++p)
      extend.ConvertN(plane(p), plane(p), count);
    return true;
  }

  PointerDataType& m_output;
  const DecodeTarget m_target;
  uint32_t m_codecBytes = 0;
  uint64_t m_step = 0;
  bool m_planar = false;
  std::vector<uint16_t> m_wide;
  std::vector<bool> m_rowsPut;  // the rows the codec delivered
};

}  // namespace DataTransformerModule
}  // namespace DataModule
}  // namespace ZenaraDental
