// Adapter kind 0: DICOM files read and written through the DICOM access library. The mapping of
// attributes to rows is the base class's; this class supplies the elements: it opens a file or
// starts a new data set, finds, creates, removes and walks elements, and saves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/fileadapter/DicomFileDataAdapter.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace DcmAcc {
struct DataSet;
struct Node;
}  // namespace DcmAcc

class EtiamDataElement;

class EtiamFileDataAdapter : public DicomFileDataAdapter {
 public:
  explicit EtiamFileDataAdapter(const std::string& path);
  ~EtiamFileDataAdapter() override;

  // For the adapter factory.
  static DataAdapter* Make(const std::string& path);

  // Whether the DICOM access library can be loaded.
  bool Initialize() override;

  // The data set, the root and walk elements; the controller, encoder and character set stay.
  void ReleaseData() override;
  bool CheckFile(bool lenient) override;
  // Mode 0 loads the adapter's file; any other mode starts a new data set, or the DICOM file
  // at a non-empty path, to be saved at the adapter's path.
  bool OpenFile(const int32_t& mode, const std::string& path) override;
  // After a write open, saves to the adapter's path: false when the save fails, which then
  // leaves no file of its own there (an earlier file stays as it was).
  bool CloseFile() override;

  DicomDataElement* FindElement(const int32_t& id, DicomDataElement* parent,
                                uint32_t index) override;
  DicomDataElement* FindRootElement(const int32_t& id) override;
  DicomDataElement* GetItem(DicomDataElement* sequence, uint32_t index) override;
  bool HasElement(const int32_t& id, DicomDataElement* parent) override;
  bool RemoveElement(const int32_t& id) override;
  DicomDataElement* FindOrCreateElement(const int32_t& id, DicomDataElement* parent,
                                        bool sequenceItself) override;
  DicomDataElement* FindOrCreatePixelDataElement(const int32_t& id, DicomDataElement* parent,
                                                 const uint32_t* frameCount) override;
  DicomDataElement* FindOrCreateRootElement(const int32_t& id) override;
  DicomDataElement* FirstElement() override;
  DicomDataElement* NextElement() override;
  bool IsEncodedPixelData(DicomDataElement* element) override;

  bool IsOpen() const { return m_dataSet != nullptr; }
  // Why the last save failed; empty after a successful one.
  const std::string& GetSaveError() const { return m_saveError; }

 private:
  // A walk element over the node: kind 0 (an element or sequence) or 2 (an item); null
  // without node.
  std::unique_ptr<EtiamDataElement> MakeElement(DcmAcc::Node* node, int32_t kind) const;
  std::unique_ptr<EtiamDataElement> Marker(int32_t kind) const;
  EtiamDataElement* FindInNode(DcmAcc::Node* node, int32_t id) const;
  DcmAcc::Node* DataSetNode() const;
  DicomDataElement* SetCurrent(std::unique_ptr<EtiamDataElement> element);
  // The element after `node` in its container, or the end marker of that container.
  DicomDataElement* ElementAfter(DcmAcc::Node* node);

  DcmAcc::DataSet* m_dataSet = nullptr;
  std::unique_ptr<EtiamDataElement> m_root;
  std::unique_ptr<EtiamDataElement> m_current;
  std::vector<DcmAcc::Node*> m_containers;
  std::string m_saveError;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
