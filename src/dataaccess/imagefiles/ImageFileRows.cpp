/*
 * Turns a plain image file into data rows and writes image rows back to a file. For reading,
 * NewChain makes the rows and records the transfer syntax, FillPixels describes the pixels and
 * stores the file's bytes still encoded as frame 0, and DecodeIfRequested decodes them in place by
 * that syntax. For writing, UpdateImages gathers the instance rows for the adapter's WriteRows,
 * and WriteSingleImage encodes one row into a file. Failures are reported as false.
 */
#include "dataaccess/imagefiles/ImageFileRows.h"

#include <cstring>
#include <memory>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/storefiles/StoreFiles.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/UIDGenerator.h"
#include "image/ZDDecoder.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace ImageFileRows {

namespace {

// Image files larger than this are not taken into memory whole.
constexpr uint64_t kMaxImageFileBytes = 2ull * 1024 * 1024 * 1024;

}  // namespace

// On false the chain keeps the rows made before the failure, and the later pointers may be null,
// so callers must test the result before using them.
bool NewChain(CorePatientDataSet& dataSet, SOPClass::Enum sopClass, const std::string& path,
              TransferSyntax::Enum syntax, Chain& chain) {
  chain.patient = dataSet.NewPatientRow();
  if (chain.patient == nullptr) return false;
  chain.patient->patientName.Component(PersonNameComponent::FamilyName).SetValue("");
  chain.patient->patientName.Component(PersonNameComponent::GivenName).SetValue("");
  chain.study = dataSet.NewStudyRow();
  if (chain.study == nullptr) return false;
  chain.study->studyInstanceUID.Assign(GenerateUID(4, std::string()));
  chain.series = dataSet.NewSeriesRow(sopClass);
  if (chain.series == nullptr) return false;
  chain.series->seriesInstanceUID.Assign(GenerateUID(3, std::string()));
  chain.equipment = dataSet.NewEquipmentRow(sopClass);
  chain.instance = dataSet.NewInstanceRow(sopClass);
  if (chain.equipment == nullptr || chain.instance == nullptr) return false;
  InstanceDataRow& instance = *chain.instance;
  instance.sopInstanceUID.Assign(GenerateUID(2, std::string()));
  // The file meta information repeats the row's SOP class and instance UID, so it is filled after
  // both are set.
  instance.fileMetaInformation.mediaStorageSOPClass = instance.sopClass.GetValue();
  // Without a generated UID the meta information's UID is left untouched too.
  if (!instance.sopInstanceUID.IsUnset())
    instance.fileMetaInformation.mediaStorageSOPInstanceUID.Assign(
        instance.sopInstanceUID.GetValue());
  // DecodeIfRequested skips an image whose syntax is unset, so this must be set before decoding.
  instance.fileMetaInformation.transferSyntax = syntax;
  instance.filePath.Assign(path);
  return true;
}

bool FillPixels(ImageDataRow& image, const ZDDecoder& header, int32_t flags,
                const std::string& path) {
  ImagePixelDataType& pixels = image.imagePixel;
  const int samples = header.components;
  pixels.samplesPerPixel = samples;
  // One component is taken as grayscale; every other count is described as RGB.
  pixels.photometricInterpretation =
      samples == 1 ? PhotometricInterpretation::Monochrome2 : PhotometricInterpretation::RGB;
  pixels.rows = header.height;
  pixels.columns = header.width;
  pixels.bitsAllocated = header.storageBits;
  pixels.bitsStored = header.bits;
  // Bits count from 0: 12 stored bits in 16 allocated give high bit 11.
  pixels.highBit = header.bits - 1;
  pixels.pixelRepresentation = PixelRepresentation::UnsignedInteger;
  pixels.planarConfiguration = PlanarConfiguration::ColorByPixel;
  // Without a frame request the description alone is a complete result, and the file is not read.
  if ((flags & kFrameFlags) == 0) return true;

  FrameContainerDataType& frames = pixels.frames;
  frames.GetRows() = static_cast<unsigned int>(header.height);
  frames.GetColumns() = static_cast<unsigned int>(header.width);
  // Bytes in one decoded row, without padding: 16-bit gray at width 1000 gives 2000, and 8-bit
  // color with three samples gives 3000.
  int32_t stride = header.storageBits / 8 * header.width;
  if (samples > 1) stride *= samples;
  frames.GetRowStride() = stride;
  frames.GetBitsAllocated() = static_cast<unsigned int>(header.storageBits);
  frames.GetBitsStored() = static_cast<unsigned int>(header.bits);
  frames.GetSamplesPerPixel() = static_cast<unsigned int>(samples);
  frames.GetInterlacing() = samples > 1 ? Interlacing::Interleaved : Interlacing::Planar;
  FrameDataType* frame = frames.AddFrame(0);
  if (frame == nullptr) return false;
  std::string bytes;
  // An empty file is refused like an unreadable one, as it holds no frame.
  if (!ReadWholeFile(path, bytes, kMaxImageFileBytes) || bytes.empty()) return false;
  // `bytes` ends with this function, so the frame is given a separate heap copy, which is not
  // freed here.
  auto* data = new unsigned char[bytes.size()];
  std::memcpy(data, bytes.data(), bytes.size());
  return frame->SetFramePixelItem(data, bytes.size(), 0, true);
}

bool DecodeIfRequested(InstanceDataRow* instance, int32_t flags, const int32_t* alignment,
                       const int32_t* interlacing) {
  auto* image = dynamic_cast<ImageDataRow*>(instance);
  // A null instance, a row that is no image, no frame request and an unset syntax all mean nothing
  // to decode, which counts as success.
  if (image == nullptr || (flags & kFrameFlags) == 0 ||
      image->fileMetaInformation.transferSyntax.IsUnset())
    return true;
  std::unique_ptr<DataTransformerModule::DataTransformerDecoder> decoder(
      DataTransformerModule::DataTransformerDecoder::Create(
          *image, alignment != nullptr ? *alignment : 1,
          interlacing != nullptr ? *interlacing : 0));
  // Once decoding is due, a missing decoder for the syntax is a failure.
  return decoder != nullptr && decoder->Decode(*image);
}

bool WriteSingleImage(DataRowCollection& rows, TransferSyntax::Enum syntax,
                      const std::string& path) {
  // The file takes one image, so an empty collection is refused just like one with several rows.
  if (rows.Count() != 1) return false;
  auto* image = dynamic_cast<ImageDataRow*>(*rows.begin());
  if (image == nullptr || image->imagePixel.frames.IsIncomplete()) return false;
  std::unique_ptr<DataTransformerModule::DataTransformerEncoder> encoder(
      DataTransformerModule::DataTransformerEncoder::Create(*image, syntax));
  if (encoder == nullptr) return false;
  PointerDataType output;
  // Encoding goes to memory first, so a failure here leaves a file already at `path` untouched.
  if (!encoder->EncodeFrame(*image, output, 0) || output.IsNull()) return false;
  return WriteFileReplacing(path, output.ToString());
}

bool UpdateImages(DataAdapter& adapter, DataSet& dataSet) {
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  // Both the class and the kind must match before instances are collected.
  if (patients == nullptr || dataSet.GetKind() != DataSetKind::PatientData) return false;
  DataCollection<InstanceDataRow*> instances;
  if (!patients->GetInstances(instances)) return false;
  DataRowCollection rows;
  // WriteRows takes general rows, so the instance pointers are gathered into a collection of the
  // base type, in the same order. An adapter that passes them to WriteSingleImage succeeds only
  // with exactly one instance.
  for (InstanceDataRow* instance : instances) rows.Add(instance);
  return adapter.WriteRows(rows);
}

}  // namespace ImageFileRows
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
