// Raw-deflate streams (the data set of a deflated DICOM file) inflated a block at a time: the
// inflater never holds more than one block of compressed input, so what it costs is what the
// caller keeps of its output. Also the ceiling on what one deflated data set may inflate to,
// which both DICOM readers apply before they keep anything.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "dataaccess/dicom/FileMemo.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// Deflate carries small data sets (reports, presentation states, now and then an image or a
// screen shot of a few megabytes); the readers keep a whole inflated data set in memory (the
// toolkit cannot leave a deflated value in the file), so one that inflates past this is refused
// as no real file: 1.9 MB of zeros inflating to 1.9 GB took 2 GB and minutes to read.
constexpr uint64_t kMaxInflatedDataSet = uint64_t(256) << 20;

class Inflater {
 public:
  // Fills the buffer with up to `capacity` more compressed bytes; 0 when there are no more.
  using Source = std::function<std::size_t(unsigned char* buffer, std::size_t capacity)>;

  explicit Inflater(Source source);
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Up to `capacity` inflated bytes into `out` (at least one unless the stream is over); 0 at
  // the end of the stream, after damage and when the compressed bytes ran out early.
  std::size_t Read(unsigned char* out, std::size_t capacity);
  // True once the stream's own end was reached.
  bool Ended() const { return m_ended; }

 private:
  Source m_source;
  z_stream m_stream{};
  bool m_ready = false;
  bool m_ended = false;
  bool m_failed = false;
  bool m_padded = false;
  unsigned char m_input[1 << 14];
};

// What a whole raw-deflate stream inflates to: its size, or kMaxInflatedDataSet + 1 once it
// passes that; `intact` tells whether the stream ended as a deflate stream ends (not cut, not
// damaged) within the limit. Both readers count it while they inflate a data set, and remember
// it under the file's identity (see FileMemo.h, with the stream's start offset as its extra
// number), so that every step of an open inflates a file once; without an identity (bytes in
// memory) nothing is remembered.
struct InflatedSize {
  uint64_t bytes = 0;
  bool intact = false;
};
// What is remembered of the file's data set, and remembering it.
std::optional<InflatedSize> KnownInflatedDataSet(const std::optional<FileIdentity>& file);
void RememberInflatedDataSet(const std::optional<FileIdentity>& file, const InflatedSize& size);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
