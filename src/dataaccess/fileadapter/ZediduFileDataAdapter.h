// Adapter kind 2: DICOM files read by the program's own reader, without the vendor library. The
// whole file is loaded into a tree at once; Pixel Data stays in the file, which stays open until
// the data is released so that frames are read on demand. Read only: every operation that would
// create or change an element gives none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/dicom/DicomDataSet.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomFileDataStream;
class ZediduDataElement;

class ZediduFileDataAdapter : public DicomFileDataAdapter {
 public:
  explicit ZediduFileDataAdapter(const std::string& path);
  ~ZediduFileDataAdapter() override;

  // For the adapter factory.
  static DataAdapter* Make(const std::string& path);

  // The loaded tree, the walk and the open file; the controller, encoder and character set
  // stay.
  void ReleaseData() override;
  bool CheckFile(bool lenient) override;
  // Mode 0 only: loads the adapter's file when it passes the lenient check.
  bool OpenFile(const int32_t& mode, const std::string& path) override;
  bool CloseFile() override;

  DicomDataElement* FindElement(const int32_t& id, DicomDataElement* parent,
                                uint32_t index) override;
  DicomDataElement* FindRootElement(const int32_t& id) override;
  DicomDataElement* GetItem(DicomDataElement* sequence, uint32_t index) override;
  // In the item's data set, or the root's without item.
  bool HasElement(const int32_t& id, DicomDataElement* parent) override;

  DicomDataElement* FindOrCreateElement(const int32_t& id, DicomDataElement* parent,
                                        bool sequenceItself) override;
  DicomDataElement* FindOrCreatePixelDataElement(const int32_t& id, DicomDataElement* parent,
                                                 const uint32_t* frameCount) override;
  DicomDataElement* FindOrCreateRootElement(const int32_t& id) override;

  // Each element of the walk is made from its node and carries the file's VR (the dictionary's
  // where the file's is unknown or UN).
  DicomDataElement* FirstElement() override;
  DicomDataElement* NextElement() override;

  bool IsLoaded() const override { return m_root != nullptr; }

 private:
  // A new element for the attribute in `dataSet`, keeping the dictionary's VR; null for an
  // unknown id or an absent attribute.
  ZediduDataElement* FindElementIn(const DicomDataSet* dataSet, int32_t id) const;
  // The data set an element stands for as a parent: an item, or the item `index` of a sequence.
  const DicomDataSet* ParentDataSet(DicomDataElement* parent, int32_t id, uint32_t index) const;
  DicomDataElement* SetCurrent(std::unique_ptr<ZediduDataElement> element);
  DicomDataElement* Marker(int32_t role);
  // The element at the walk's place in the data set on top of the stack, or the marker that
  // ends that data set.
  DicomDataElement* ElementOrEnd();
  DicomDataElement* EnterItem(const DicomDataSetSequenceElement* sequence, uint32_t index);

  // One data set entered by the walk: the sequence and item number it is (null for the root),
  // and the place of the walk's element in it.
  struct WalkLevel {
    const DicomDataSet* dataSet;
    const DicomDataSetSequenceElement* sequence;
    uint32_t itemIndex;
    DicomDataSet::ElementMap::const_iterator place;
  };

  std::unique_ptr<DicomDataSet> m_root;
  std::vector<WalkLevel> m_walk;
  std::unique_ptr<ZediduDataElement> m_current;
  std::unique_ptr<DicomFileDataStream> m_stream;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
