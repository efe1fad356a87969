// libFuzzer target of the own DICOM reader: any bytes are read as a part-10 file or a raw data
// set, and every element of the tree that results is converted through its codec, pixel frames
// included. Reading must end in a result, never outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dataaccess/dicom/DicomDataStream.h"
#include "dataaccess/dicom/MemoryDataStream.h"
#include "dataaccess/dicom/ZediduDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

namespace {

void ConvertEverything(const DicomDataSet& dataSet, IDataStream* source, int depth) {
  if (depth > 16) return;
  for (const auto& entry : dataSet.GetElements()) {
    const DicomDataSetElement* node = entry.second.get();
    ZediduDataElement walked(node);
    ZediduDataElement byId(DicomDictionary::GetAttributeByTag(node->GetTag()), node);
    for (ZediduDataElement* element : {&walked, &byId}) {
      element->SetPixelSource(source);
      element->SetCodecCharacterSet(MultiCharSetDataType(CharSet::IsoIr100));
      const DicomDataElementCodec& codec = element->GetCodec();
      (void)codec.GetText();
      (void)codec.Get<CodecValue::Int>();
      (void)codec.Get<CodecValue::Double>();
      (void)codec.Get<CodecValue::DoubleList>();
      (void)codec.Get<CodecValue::UnsignedList>();
      (void)codec.Get<CodecValue::ImageZoneList>();
      (void)codec.Get<CodecValue::PersonNameList>();
      (void)codec.Get<CodecValue::WStringList>();
      (void)codec.Get<CodecValue::CharSetList>();
      (void)codec.Get<DateTimeDataType>();
      for (uint32_t frame : {0u, 1u, 7u}) {
        element->SetFrameIndex(frame);
        element->SetFrameSize(64);
        element->SetFrameCount(frame);
        (void)codec.Get<CodecValue::Pointer>();
      }
    }
    if (const auto* sequence = dynamic_cast<const DicomDataSetSequenceElement*>(node))
      for (uint32_t i = 0; i < sequence->GetItemCount(); ++i)
        ConvertEverything(*sequence->GetItem(i), source, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryInputDataStream memory(std::vector<unsigned char>(data, data + size));
  DicomFileDataStream stream(&memory, DicomEncoding::ImplicitLittleEndian, false);
  DicomDataSet root;
  DicomDataSetFillCallback fill(&root);
  stream.ReadDataSet(fill, DicomEncoding::ImplicitLittleEndian);
  ConvertEverything(root, stream.GetStream(), 0);
  return 0;
}
