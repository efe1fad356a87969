#include "dataaccess/dicom/Inflater.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

Inflater::Inflater(Source source) : m_source(std::move(source)) {
  m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK;
}

Inflater::~Inflater() {
  if (m_ready) inflateEnd(&m_stream);
}

std::size_t Inflater::Read(unsigned char* out, std::size_t capacity) {
  if (!m_ready || m_ended || m_failed || capacity == 0) return 0;
  m_stream.next_out = out;
  m_stream.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, 1u << 30));
  const uInt wanted = m_stream.avail_out;
  while (m_stream.avail_out == wanted) {
    if (m_stream.avail_in == 0) {
      std::size_t got = m_source(m_input, sizeof m_input);
      if (got == 0 && !m_padded) {
        // The toolkit's inflation appends one zero byte to the compressed bytes (for streams
        // that end without their final block's end), so it reads a cut stream a few bytes
        // further: both readers inflate what it does.
        m_padded = true;
        m_input[0] = 0;
        got = 1;
      }
      if (got == 0) {
        // Cut: the compressed bytes ended before the stream did.
        m_failed = true;
        break;
      }
      m_stream.next_in = m_input;
      m_stream.avail_in = static_cast<uInt>(got);
    }
    const int status = inflate(&m_stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      m_ended = true;
      break;
    }
    if (status != Z_OK) {
      m_failed = true;
      break;
    }
  }
  return wanted - m_stream.avail_out;
}

namespace {

FileMemo<InflatedSize>& Sizes() {
  static FileMemo<InflatedSize> sizes;
  return sizes;
}

}  // namespace

std::optional<InflatedSize> KnownInflatedDataSet(const std::optional<FileIdentity>& file) {
  if (!file) return std::nullopt;
  return Sizes().Find(*file);
}

void RememberInflatedDataSet(const std::optional<FileIdentity>& file, const InflatedSize& size) {
  if (file) Sizes().Remember(*file, size);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
