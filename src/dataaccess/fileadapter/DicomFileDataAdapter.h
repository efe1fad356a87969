// The common base of the adapters that map data rows to the attributes of one DICOM file. The
// module readers and writers never touch a data set: they address attributes by dictionary id
// through the element operations below, which each file adapter provides over its own data-set
// representation.
//
// Elements returned by the find, item and find-or-create operations are new objects that the
// caller deletes; deleting one leaves the data set as it is. Elements of the walk (FirstElement,
// NextElement) belong to the adapter and stay valid until the next walk call or ReleaseData.
// A null parent means the root data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/elementio/DicomElementIO.h"
#include "dataaccess/fileadapter/DicomDataAdapter.h"

namespace ZenaraDental {
namespace DataModule {

class ImageDataRow;

namespace DataAdapterModule {
namespace DicomCodecModule {

// Bits of fill option A: which pixel data a fill reads.
namespace DicomFillOption {
enum Enum : int32_t {
  IconRawData = 0x0001,          // the icon's Pixel Data as one raw block
  MainImageRawFrame = 0x0002,    // frame B of Pixel Data as one raw block
  IconOrSelectedFrame = 0x0010,  // the icon as frame 0, and frame B of the image
  SelectedFrame = 0x0100,        // frame B of the image
  AllFrames = 0x0200,            // every frame of the image
  CustomData = 0x1000,           // presentation states: the custom data with their values
};
}  // namespace DicomFillOption

// What OpenFile was asked for: 0 reads the adapter's file, any other mode writes.
namespace DicomFileOpenMode {
enum Enum : int32_t { Read = 0, Write = 1 };
}  // namespace DicomFileOpenMode

class DicomFileDataAdapter : public DicomDataAdapter {
 public:
  explicit DicomFileDataAdapter(const std::string& path);
  ~DicomFileDataAdapter() override;

  using DicomDataAdapter::Fill;
  // One patient, study, series, equipment and instance row from the file, merged into the
  // patient data set; the instance that ends in the data set goes into `rows`. Options: A the
  // pixel data to read (DicomFillOption), B the frame, C and D for the pixel decoder; a
  // `sopClass` other than 0 is used instead of the file's.
  bool Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
            const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
            const int32_t* sopClass) override;
  // The full Fill with the options 0, 0, 1, 0 (no pixel data) and the file's SOP class; only
  // patient data sets (kind 1).
  bool Fill(DataSet& dataSet) override;
  // Each image row through WriteImage as explicit VR little endian, stopping at the first
  // failure; rows of other families are passed over.
  bool WriteRows(DataRowCollection& rows) override;
  // A new file at the adapter's path holding the instance with its series, equipment, study
  // and patient, checked and completed by the controller of its SOP class on copies (the
  // caller's rows stay as they are), its pixel data encoded in `syntax`. The controller's
  // findings go to the file's ".log" beside it when "DataModuleLogError" is set. False, with
  // no file of its own left behind, when a relative is missing, a check refuses, a module
  // cannot be written or the save fails.
  bool WriteImage(DataRow* row, const TransferSyntax::Enum* syntax,
                  const int32_t& option) override;
  // The DICOM file at `source` (empty: a new data set) rewritten at the adapter's path with the
  // instance's values, in the source's transfer syntax unless `syntax` names another (0 keeps
  // it). Pixel Data is replaced when the row brings complete frames; the listed ids are
  // removed. A syntax the kept frames are not encoded in is refused by the save.
  bool WriteRow(DataRow* row, const std::string& source, const TransferSyntax::Enum* syntax,
                const std::vector<int32_t>* attributeIds) override;
  // Loads the file and hands every element of the walk, sequence and item markers included, to
  // the handler, each with the Specific Character Set in force; stops when the handler answers
  // false and answers its last answer.
  bool ReadElements(DicomDataElementHandler& handler) override;

  // Image rows: the controller of the row's SOP class and the pixel encoder of the syntax, true
  // only when both exist. Presentation states: the controller only. Anything else: false. The
  // previous controller and encoder are released first in every case.
  bool CreateDataController(DataRow* row, const TransferSyntax::Enum* syntax) override;

  // True for a part-10 file; with `lenient`, also for a data set without preamble starting with
  // the group length of group 0008 or 0002.
  virtual bool CheckFile(bool lenient) = 0;
  // Parent null: the root. Parent an item: that item. Parent a sequence: its item `index`
  // (0 the first). Null when the attribute, the item or the id is absent or unknown.
  virtual DicomDataElement* FindElement(const int32_t& id, DicomDataElement* parent,
                                        uint32_t index) = 0;
  virtual DicomDataElement* FindRootElement(const int32_t& id) = 0;
  // Item `index` of the sequence `id` found in the parent; null when either is missing.
  virtual DicomDataElement* FindSequenceItem(const int32_t& id, DicomDataElement* parent,
                                             uint32_t index);
  // A new element for item `index` of a sequence element; null past the last item.
  virtual DicomDataElement* GetItem(DicomDataElement* sequence, uint32_t index) = 0;
  virtual bool HasElement(const int32_t& id, DicomDataElement* parent) = 0;
  // Releases what was loaded first. Mode 0 loads the adapter's file (the path is ignored); any
  // other mode starts an empty data set, or the DICOM file at a non-empty path, for writing.
  // The mode is kept also when the open fails.
  virtual bool OpenFile(const int32_t& mode, const std::string& path) = 0;
  // After a write open, saves to the adapter's file; then releases what was loaded.
  virtual bool CloseFile() = 0;
  // Removes the root data set's element of that id; here it removes nothing and succeeds.
  virtual bool RemoveElement(const int32_t& id);
  // Finds the element in the parent, inserting an empty one when absent. For a sequence with
  // `sequenceItself` false, appends a new item and answers an element that serves only as the
  // parent of further calls. Null for an id the dictionary does not hold.
  virtual DicomDataElement* FindOrCreateElement(const int32_t& id, DicomDataElement* parent,
                                                bool sequenceItself) = 0;
  // Pixel Data only; when absent, inserted encapsulated for that many frames.
  virtual DicomDataElement* FindOrCreatePixelDataElement(const int32_t& id,
                                                         DicomDataElement* parent,
                                                         const uint32_t* frameCount) = 0;
  virtual DicomDataElement* FindOrCreateRootElement(const int32_t& id) = 0;
  // The depth-first walk of the whole data set in data-set order: a sequence is followed by each
  // item (item element, its elements, end-of-item marker) and an end-of-sequence marker.
  virtual DicomDataElement* FirstElement() = 0;
  virtual DicomDataElement* NextElement() = 0;
  // Pixel Data whose value is compressed fragments; false here.
  virtual bool IsEncodedPixelData(DicomDataElement* element);

  // OpenFile(read) of the adapter's own file.
  bool LoadFile();
  // Hold (true): loads the file once for the reads that follow, until HoldLoaded(false)
  // releases it: fills, frame reads and functional-group reads then read the file as it is
  // loaded instead of loading it and releasing it each time, so that the frames of a file are
  // read without parsing the whole file again for each of them (its per-frame groups made that
  // cost grow with the square of the frames). False when the file does not load: nothing is
  // held then. A CloseFile between (a read of its own) releases the file; the next read that
  // begins loads it again and holds it on.
  bool HoldLoaded(bool hold);
  // The file loaded for one read (LoadFile) unless it is held loaded; EndRead releases it after
  // the read unless it is held.
  bool BeginRead();
  bool EndRead();
  // Whether a file is loaded now; adapters that cannot tell say no, and each read loads again.
  virtual bool IsLoaded() const { return false; }

  // Frame `frameIndex` of the image (option SelectedFrame) or the icon (IconOrSelectedFrame,
  // frame 0), read and decoded into the row's frames; any other option is refused.
  bool ReadFrames(ImageDataRow* row, const int32_t& option, const uint32_t& frameIndex,
                  int32_t alignment, int32_t interlacing);
  // After a fill, decodes the image row's frames when option A asks for frames (0x0010, 0x0100,
  // 0x0200); `alignment` and `interlacing` go to the decoder.
  bool DecodePixelData(DataRow* row, const int32_t* optionA, int32_t alignment,
                       int32_t interlacing);
  // Before a loaded file is rewritten: Pixel Data goes when the image row brings complete
  // frames of its own (the answer is then whether it could go), then the listed ids.
  bool RemovePixelData(DataRow* row, const std::vector<int32_t>* attributeIds);
  // Gives the instance row the file meta information of its SOP class, instance and the
  // syntax; with `check`, answers the controller's instance check.
  bool PrepareFileMetaInformation(DataRow* row, const TransferSyntax::Enum* syntax, bool check);

  const std::string& GetPath() const { return m_path; }
  int32_t GetOpenMode() const { return m_openMode; }
  // The system's error number when the last OpenFile could not open the file at all (EACCES
  // for one its permissions close); 0 when it opened, or was refused for what it holds, or the
  // adapter cannot tell.
  int GetOpenError() const { return m_openError; }

  // Memory of the caller (`size` bytes, not owned) that the image's frame of the following
  // fills with one selected frame (SelectedFrame, IconOrSelectedFrame) and ReadFrames is read
  // into when the frame is native samples of exactly that size and already in the layout the
  // decoder gives: the row's frame then refers to that memory, which must outlive the row.
  // Otherwise (compressed data, another size, another layout, an adapter that reads frames
  // another way) the frame gets bytes of its own as without it, and the caller copies them.
  // Null ends it.
  void SetFrameMemory(void* memory, uint64_t size) {
    m_frameMemory = static_cast<unsigned char*>(memory);
    m_frameMemorySize = memory != nullptr ? size : 0;
  }
  unsigned char* GetFrameMemory() const { return m_frameMemory; }

#include "dataaccess/elementio/DicomElementIOMembers.inc"
#include "dataaccess/customdata/CustomDataMembers.inc"

 protected:
  // The adapter error of a file that could not be loaded by a fill or a frame read; false.
  bool FailToLoad();
  // Records `reason` with the fill's code unless an error is recorded already; returns false.
  bool FailFill(const char* reason);

  // ReadPixelFrame, reading into the caller's frame memory when asked.
  bool ReadPixelFrameInto(const int32_t& id, uint32_t index, uint32_t size,
                          PointerDataType& buffer, DicomDataElement* parent, bool intoFrameMemory);

  std::string m_path;
  int32_t m_openMode = DicomFileOpenMode::Read;
  // Why the last OpenFile refused its file, when the adapter knows more than that it failed.
  std::string m_loadError;
  int m_openError = 0;
  unsigned char* m_frameMemory = nullptr;
  uint64_t m_frameMemorySize = 0;
  bool m_held = false;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
