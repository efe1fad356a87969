// Builds DICOM byte streams element by element for the reader and codec tests, and reads them
// back into a tree.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/dicom/DicomDataStream.h"
#include "dataaccess/dicom/MemoryDataStream.h"

namespace dicomtest {

using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

constexpr uint32_t kUndefined = 0xFFFFFFFFu;

class DicomBytes {
 public:
  explicit DicomBytes(bool bigEndian = false) : m_bigEndian(bigEndian) {}

  DicomBytes& U16(uint16_t v) { return m_bigEndian ? Byte(v >> 8).Byte(v) : Byte(v).Byte(v >> 8); }
  DicomBytes& U32(uint32_t v) {
    return m_bigEndian ? U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v))
                       : U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
  }
  DicomBytes& Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  DicomBytes& Tag(uint16_t group, uint16_t element) { return U16(group).U16(element); }

  // An explicit VR element; the length layout follows the VR code.
  DicomBytes& Explicit(uint16_t group, uint16_t element, const char* vr, const std::string& value,
                       uint32_t length) {
    Tag(group, element).Raw(std::string(vr, 2));
    const std::string code(vr, 2);
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                        "SV", "UC", "UN", "UR", "UT", "UV"};
    bool isLong = false;
    for (const char* l : kLong) isLong = isLong || code == l;
    if (isLong)
      U16(0).U32(length);
    else
      U16(static_cast<uint16_t>(length));
    return Raw(value);
  }
  DicomBytes& Explicit(uint16_t group, uint16_t element, const char* vr, const std::string& value) {
    return Explicit(group, element, vr, value, static_cast<uint32_t>(value.size()));
  }
  DicomBytes& Implicit(uint16_t group, uint16_t element, const std::string& value,
                       uint32_t length) {
    return Tag(group, element).U32(length).Raw(value);
  }
  DicomBytes& Implicit(uint16_t group, uint16_t element, const std::string& value) {
    return Implicit(group, element, value, static_cast<uint32_t>(value.size()));
  }
  DicomBytes& Item(uint32_t length) { return Tag(0xFFFE, 0xE000).U32(length); }
  DicomBytes& ItemEnd() { return Tag(0xFFFE, 0xE00D).U32(0); }
  DicomBytes& SequenceEnd() { return Tag(0xFFFE, 0xE0DD).U32(0); }

  // Values in this stream's byte order.
  std::string U16Value(uint16_t v) const { return DicomBytes(m_bigEndian).U16(v).str(); }
  std::string U32Value(uint32_t v) const { return DicomBytes(m_bigEndian).U32(v).str(); }

  const std::string& str() const { return m_bytes; }
  std::size_t size() const { return m_bytes.size(); }

 private:
  DicomBytes& Byte(unsigned v) {
    m_bytes.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  std::string m_bytes;
  bool m_bigEndian;
};

// Preamble, "DICM" and file meta information naming `transferSyntax`, then `dataSet`.
inline std::string Part10(const std::string& transferSyntax, const std::string& dataSet) {
  std::string uid = transferSyntax;
  if (uid.size() % 2) uid.push_back('\0');
  DicomBytes meta;
  meta.Explicit(0x0002, 0x0001, "OB", std::string("\x00\x01", 2))
      .Explicit(0x0002, 0x0010, "UI", uid);
  DicomBytes file;
  file.Raw(std::string(128, '\0')).Raw("DICM");
  file.Explicit(0x0002, 0x0000, "UL", DicomBytes().U32(static_cast<uint32_t>(meta.size())).str());
  return file.str() + meta.str() + dataSet;
}

// `flush` Z_FULL_FLUSH leaves the stream open at a byte boundary, for more blocks after it.
inline std::string RawDeflate(const std::string& bytes, int flush = Z_FINISH) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, flush);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A raw-deflate stream of `prefix`, then `mebibytes` MiB of `unit` repeated (1 MiB must be a
// whole number of units), then `suffix`, made without holding the repeated bytes: the MiB is
// compressed once and flushed to a byte boundary (about 1 KB) and repeated, each part a
// stream of its own that leaves no history to the next.
inline std::string DeflatedRepeat(const std::string& prefix, const std::string& unit,
                                  uint32_t mebibytes, const std::string& suffix) {
  std::string block;
  block.reserve(1u << 20);
  while (block.size() < (1u << 20)) block += unit;
  const std::string chunk = RawDeflate(block, Z_FULL_FLUSH);
  std::string out = RawDeflate(prefix, Z_FULL_FLUSH);
  out.reserve(out.size() + chunk.size() * mebibytes + suffix.size() + 16);
  for (uint32_t i = 0; i < mebibytes; ++i) out += chunk;
  return out + RawDeflate(suffix);
}

// `mebibytes` MiB of zero bytes, deflated.
inline std::string DeflatedZeros(uint32_t mebibytes) {
  return DeflatedRepeat(std::string(), std::string(1, '\0'), mebibytes, std::string());
}

constexpr const char* kImplicitLE = "1.2.840.10008.1.2";
constexpr const char* kExplicitLE = "1.2.840.10008.1.2.1";
constexpr const char* kDeflatedLE = "1.2.840.10008.1.2.1.99";
constexpr const char* kExplicitBE = "1.2.840.10008.1.2.2";
constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";

// `depth` implicit VR sequences of undefined length, each in the one item of the one before.
inline std::string ImplicitNesting(int depth) {
  DicomBytes open;
  DicomBytes close;
  for (int level = 0; level < depth; ++level) {
    open.Implicit(0x0008, 0x1115, std::string(), kUndefined).Item(kUndefined);
    close.ItemEnd().SequenceEnd();
  }
  return open.str() + close.str();
}

inline std::string ExplicitNesting(int depth) {
  DicomBytes open;
  DicomBytes close;
  for (int level = 0; level < depth; ++level) {
    open.Explicit(0x0008, 0x1115, "SQ", std::string(), kUndefined).Item(kUndefined);
    close.ItemEnd().SequenceEnd();
  }
  return open.str() + close.str();
}

// An implicit VR first element whose length field starts with two capital letters ("BA"): a
// guess that takes any two capitals for an explicit VR misreads the whole data set, while the
// toolkit, finding no VR of that name, reads it as implicit VR.
inline std::string CapitalsFirstElement() {
  return DicomBytes().Implicit(0x0008, 0x0005, std::string(0x4142, ' ')).str();
}

// The bytes behind a reader, kept alive with it.
struct MemoryRead {
  explicit MemoryRead(const std::string& bytes)
      : memory(std::make_unique<MemoryInputDataStream>(bytes)),
        stream(std::make_unique<DicomFileDataStream>(memory.get(), 0, false)) {}

  bool Read(DicomDataStream::CallbackHandler& handler) { return stream->ReadDataSet(handler, 0); }
  bool Fill() {
    DicomDataSetFillCallback fill(&root);
    return stream->ReadDataSet(fill, 0);
  }

  std::unique_ptr<MemoryInputDataStream> memory;
  std::unique_ptr<DicomFileDataStream> stream;
  DicomDataSet root;
};

inline uint32_t TagOf(uint16_t group, uint16_t element) {
  return static_cast<uint32_t>(group) << 16 | element;
}

inline std::string ValueOf(const DicomDataSetElement* element) {
  if (element == nullptr || element->value.GetSize() == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(element->value.GetData()),
                     static_cast<std::size_t>(element->value.GetSize()));
}

}  // namespace dicomtest
