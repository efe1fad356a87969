/*
 * Loads one TIFF file into a patient data set as a chain of rows and writes an image row back to
 * the same path. The private metadata record is read before the rows exist because it decides
 * their SOP class, and is applied to them after the pixels are in place. The merge comes last.
 */
#include "dataaccess/imagefiles/TiffDataAdapter.h"

#include "dataaccess/imagefiles/ImageFileRows.h"
#include "dataaccess/imagefiles/MetadataTiffOvisa6.h"
#include "dataaccess/merge/RowChainMerge.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "image/ZDTiff.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace TiffCodecModule {

bool TiffDataAdapter::Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
                           const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
                           const int32_t*) {
  rows.Clear();
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  if (patients == nullptr) return false;
  const int32_t flags = optionA != nullptr ? *optionA : 0;
  if (optionB != nullptr && *optionB >= 1) return false;

  MetadataTiffOvisa6 metadata;
  // The result can be ignored: without a usable record the class is secondary capture and
  // ApplyToRows changes nothing.
  metadata.Read(m_path);
  ImageFileRows::Chain chain;
  if (!ImageFileRows::NewChain(*patients, metadata.GetSOPClass(), m_path, TransferSyntax::Tiff,
                               chain))
    return false;
  if (auto* image = dynamic_cast<ImageDataRow*>(chain.instance)) {
    image->numberOfFrames = 1;
    ZDDecoderTiff header(nullptr);
    if (!header.DecodeFile(m_path, true)) return false;
    if (!ImageFileRows::FillPixels(*image, header, flags, m_path)) return false;
    const std::string& description = header.GetTextByIndex(0);
    // This comment is provisional: a valid metadata record replaces it below with its own
    // description, even an empty one.
    if (!description.empty()) image->imageComments.SetValue(description);
  }
  if (!ImageFileRows::DecodeIfRequested(chain.instance, flags, optionC, optionD)) return false;
  // Has to come before the merge, which compares these rows with the held ones and may keep a held
  // row in place of a new one; values set afterwards could then miss the data set.
  metadata.ApplyToRows(chain.patient, chain.study, chain.series, chain.equipment, chain.instance);
  return MergeRowChain(*patients, rows, chain.patient, chain.study, chain.series, chain.equipment,
                       chain.instance, optionA);
}

bool TiffDataAdapter::WriteRows(DataRowCollection& rows) {
  return ImageFileRows::WriteSingleImage(rows, TransferSyntax::Tiff, m_path);
}

bool TiffDataAdapter::Update(DataSet& dataSet) {
  return ImageFileRows::UpdateImages(*this, dataSet);
}

}  // namespace TiffCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
