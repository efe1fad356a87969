// The program's own DICOM reader: walks the elements of a DICOM byte stream (implicit VR little
// endian, explicit VR little and big endian, deflated data sets inflated first) and hands each
// one to a handler. DicomFileDataStream adds the part-10 header (preamble, "DICM", file meta
// information); DicomDataSetFillCallback builds a DicomDataSet tree from what is read.
//
// Lengths from the file never make the reader allocate or read past the end of the stream or of
// the sequence or item that holds the element: such a file fails to read.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataaccess/dicom/DicomDataSet.h"
#include "datamodel/DataStream.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// The four bytes as a 32-bit number: as stored when `hostOrder` is true, else byte-reversed.
uint32_t ReadUInt32(const unsigned char* bytes, bool hostOrder);

// True for a part-10 file ("DICM" at offset 128); with `acceptRaw`, also for a data set without
// preamble whose first four bytes, read as a little-endian number, are 8 or 2 (the group length
// of group 0008 or 0002). False for a file that cannot be read or is shorter than 132 bytes;
// `openError` (when given) then holds the system's error number of an open that failed, else 0.
bool IsDicomFile(const std::string& path, bool acceptRaw, int* openError = nullptr);

class DicomDataStream {
 public:
  class CallbackHandler {
   public:
    virtual ~CallbackHandler() = default;
    // Every element in stream order, meta elements and reported ends included. The element is
    // reused after the call: keep its value by taking it over. False stops the reading.
    virtual bool OnElement(DicomDataSetElement& element, DicomDataStream& stream);
  };

  // Results of ReadElement.
  enum ReadResult : int32_t { kElementRead = 0, kReadFailed = 1, kEndOfStream = 2 };

  DicomDataStream() = default;
  DicomDataStream(const DicomDataStream&) = delete;
  DicomDataStream& operator=(const DicomDataStream&) = delete;
  virtual ~DicomDataStream() = default;

  virtual IDataStream* GetStream() = 0;
  virtual bool OpenSource() = 0;
  virtual bool ReadHeader(CallbackHandler& handler) = 0;
  virtual bool CloseSource() = 0;
  virtual bool Read(unsigned char* destination, int64_t length) = 0;
  virtual bool Write(const unsigned char* source, int64_t length) = 0;
  virtual bool Skip(int64_t offset) = 0;
  virtual bool AtEnd() = 0;
  virtual int64_t Tell() = 0;
  virtual bool Seek(int64_t position) = 0;
  // Reads elements up to the end of the stream; true only when the end was reached.
  virtual bool ReadElements(CallbackHandler& handler);

  // The header, then every element; true when both succeed and every sequence and item ended.
  bool ReadDataSet(CallbackHandler& handler, int32_t encoding);
  // kElementRead, kReadFailed or kEndOfStream.
  int32_t ReadElement(bool implicit, DicomDataSetElement& element);

  void SetEncoding(int32_t encoding) { m_encoding = encoding; }
  int32_t GetEncoding() const { return m_encoding; }
  bool IsInFragments() const { return m_inFragments; }
  // The stream's size when known, else -1; reads never go past it.
  int64_t GetLimit() const { return m_limit; }
  // Why the last read was refused for what it would cost (a deflated data set inflating past
  // the limit, or damaged); empty otherwise.
  const std::string& GetFailure() const { return m_failure; }

 protected:
  // Reads count items of size bytes each, byte-reversing items of 2, 4 or 8 bytes in a
  // big-endian data set.
  bool ReadItems(unsigned char* destination, uint32_t count, uint32_t size);
  bool ReadTag(DicomDataSetElement& element);
  bool ReadVR(bool implicit, DicomDataSetElement& element);
  bool ReadLength(bool implicit, DicomDataSetElement& element);
  bool ReadValue(DicomDataSetElement& element);
  // False when `length` bytes from the current position pass the enclosing sequence or item of
  // defined length, or the end of the stream.
  bool FitsAt(int64_t position, uint64_t length) const;
  bool LoadValue(DicomDataSetElement& element);
  void ClearState();

  struct EndMarker {
    int64_t position;
    int32_t kind;
  };
  // A sequence of undefined length; one read as VR UN holds implicit VR little endian, so the
  // encoding in force before it comes back at its delimitation.
  struct OpenSequence {
    bool restoresEncoding;
    int32_t encoding;
  };

  std::deque<EndMarker> m_endMarkers;
  int32_t m_encoding = DicomEncoding::ImplicitLittleEndian;
  bool m_inFragments = false;
  int64_t m_limit = -1;
  std::vector<OpenSequence> m_openSequences;
  // Of the element being read.
  bool m_longLength = false;
  uint32_t m_valueWidth = 1;
  bool m_explicitUN = false;
  // The last Pixel Representation read: in implicit VR it tells whether a US-or-SS attribute
  // holds signed numbers.
  uint16_t m_pixelRepresentation = 0;
  std::string m_failure;
};

class DicomFileDataStream : public DicomDataStream {
 public:
  // Over the file at the UTF-8 path, opened by OpenSource; `valid` false makes every open fail.
  DicomFileDataStream(const std::string& path, bool valid);
  // Over a stream the caller keeps, already positioned; used to read the fragments of
  // encapsulated pixel data.
  DicomFileDataStream(IDataStream* source, int32_t encoding, bool inFragments);
  ~DicomFileDataStream() override;

  // After a deflated data set was read, the stream of its inflated bytes, where every value
  // position of the data set lies.
  IDataStream* GetStream() override { return m_source; }
  bool OpenSource() override;
  bool ReadHeader(CallbackHandler& handler) override;
  bool CloseSource() override;
  bool Read(unsigned char* destination, int64_t length) override;
  bool Write(const unsigned char* source, int64_t length) override;
  bool Skip(int64_t offset) override;
  bool AtEnd() override;
  int64_t Tell() override;
  bool Seek(int64_t position) override;

  const std::string& GetPath() const { return m_path; }

 private:
  // Replaces the source by the inflated rest of the stream; false (with the reason in
  // m_failure) when it does not inflate or inflates past kMaxInflatedDataSet. The stream is
  // inflated once into exactly the size remembered for the file when the nesting check (or an
  // earlier reader) found it, else once into a buffer grown up to 16 MiB, past which the rest is
  // counted and the stream inflated again into its exact size; what it found is remembered, so
  // a refused file is not inflated again by the next reader.
  bool InflateRest();

  std::string m_path;
  IDataStream* m_source = nullptr;
  bool m_valid = false;
  std::unique_ptr<IDataStream> m_ownedSource;
  std::unique_ptr<IDataStream> m_inflated;
};

// Builds a DicomDataSet tree: elements go into the innermost open item, or the target. A tree
// nesting sequences deeper than kMaxSequenceNesting, of more than kMaxDataSetElements elements
// and items, or holding more than kMaxElementsOutOfOrder elements below a tag before them in
// their item, is refused, as the toolkit's readers refuse such a file: what walks a tree
// recurses through it, each node is an allocation, and no real file is out of tag order.
class DicomDataSetFillCallback : public DicomDataStream::CallbackHandler {
 public:
  explicit DicomDataSetFillCallback(DicomDataSet* target);
  bool OnElement(DicomDataSetElement& element, DicomDataStream& stream) override;
  // Why the tree was refused; empty otherwise.
  const std::string& GetFailure() const { return m_failure; }

 private:
  // The highest tag put into an item (or the target) so far, if any.
  struct TagOrder {
    bool any = false;
    uint32_t highest = 0;
  };

  DicomDataSet* m_target;
  std::string m_failure;
  uint64_t m_nodes = 0;
  TagOrder m_targetOrder;
  std::vector<TagOrder> m_itemOrders;  // one for each open item
  uint64_t m_outOfOrder = 0;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
