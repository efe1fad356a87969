/*
 * Loads one JPEG file into a patient data set as a chain of patient, study, series, equipment and
 * instance rows, and writes an image row back to the same path. Filling creates the rows first,
 * completes them from the decoded file, decodes the frame if the flags ask for it and merges the
 * chain last. A failure before the merge therefore leaves the result collection empty.
 */
#include "dataaccess/imagefiles/JpegDataAdapter.h"

#include "dataaccess/imagefiles/ImageFileRows.h"
#include "dataaccess/merge/RowChainMerge.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/SeriesRows.h"
#include "image/ZDJpeg.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace JpegCodecModule {

bool JpegDataAdapter::Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
                           const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
                           const int32_t* sopClass) {
  rows.Clear();
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  if (patients == nullptr) return false;
  const int32_t flags = optionA != nullptr ? *optionA : 0;
  // The file yields a single frame, so an index of 1 or more is refused; a null index counts as 0.
  if (optionB != nullptr && *optionB >= 1) return false;
  const SOPClass::Enum sop = sopClass != nullptr && *sopClass != 0
                                 ? static_cast<SOPClass::Enum>(*sopClass)
                                 : SOPClass::SecondaryCaptureImageStorage;

  ImageFileRows::Chain chain;
  if (!ImageFileRows::NewChain(*patients, sop, m_path, TransferSyntax::JPEGBaseline_Process1,
                               chain))
    return false;
  // A modality the chain already has is kept; OT, the DICOM code for "other", only fills a gap.
  if (chain.series->modality.IsUnset()) chain.series->modality = Modality::OT;
  if (auto* capture = dynamic_cast<ScEquipmentDataRow*>(chain.equipment))
    capture->conversionType = ConversionType::Workstation;
  if (auto* image = dynamic_cast<ImageDataRow*>(chain.instance)) {
    image->lossyImageCompression = true;
    image->lossyImageCompressionMethod[0] = LossyCompressionMethod::Jpeg;
    image->numberOfFrames = 1;
    ZDDecoderJpeg8 header(nullptr);
    if (!header.DecodeFile(m_path, true)) return false;
    if (!ImageFileRows::FillPixels(*image, header, flags, m_path)) return false;
    // DICOM keeps baseline JPEG pixel data encapsulated, so the flag has to agree with the
    // transfer syntax given to the chain.
    image->imagePixel.frames.GetEncapsulated() = true;
  }
  if (!ImageFileRows::DecodeIfRequested(chain.instance, flags, optionC, optionD)) return false;
  // The merge reads the same option bits: if the instance is already held, options of 0 or null
  // make the fill return false.
  return MergeRowChain(*patients, rows, chain.patient, chain.study, chain.series, chain.equipment,
                       chain.instance, optionA);
}

bool JpegDataAdapter::WriteRows(DataRowCollection& rows) {
  return ImageFileRows::WriteSingleImage(rows, TransferSyntax::JPEGBaseline_Process1, m_path);
}

bool JpegDataAdapter::Update(DataSet& dataSet) {
  return ImageFileRows::UpdateImages(*this, dataSet);
}

}  // namespace JpegCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
