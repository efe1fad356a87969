#include "appcore/medical/loading/DicomVolumeWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <wx/intl.h>

#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeDataSet.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/UIDGenerator.h"
#include "image/ZDBuffer.h"
#include "image/ZDDebuggerString.h"
#include "image/ZDVolume.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

namespace {

// The one writer of the program, alive only while an entry function runs.
VoruzoCore::DCMWriter* g_writer = nullptr;

constexpr int kSavingMessageKind = 1;
constexpr std::size_t kMaxUidLength = 64;

void Progress(const char* text, double value) {
  const wxString message = *text ? wxGetTranslation(wxString::FromUTF8(text)) : wxString();
  ZenaraDental::VoruzoMessage note(kSavingMessageKind, message, value);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(note);
}

void Log(const char* text, const std::string& path) {
  ZDDebuggerString(__FILE__, __LINE__, "DCMWriter")("%s %s", text, path.c_str());
}

bool IsCt(const InstanceDataRow* row) {
  return row && row->GetRowKind() == DataRowKind::CtImage;
}

bool IsXRay3D(const InstanceDataRow* row) {
  return row && row->GetRowKind() == DataRowKind::XRay3DCraniofacialImage;
}

// Runs the writer's whole cycle around `addPixels`; the writer is gone when it returns.
template <class AddPixels>
std::string RunWriter(const DicomExportRequest& request, AddPixels addPixels) {
  if (g_writer) return std::string();  // one write at a time
  std::unique_ptr<VoruzoCore::DCMWriter> writer(new VoruzoCore::DCMWriter());
  g_writer = writer.get();
  std::string result;
  if (writer->Prepare(request) && addPixels(*writer->GetDataSet()) &&
      writer->FillAttributes(request))
    result = writer->WriteFiles(request.outputPath);
  g_writer = nullptr;
  return result;
}

}  // namespace

std::string WriteVolumeToDicom(const ZDVolume& volume, const DicomExportRequest& request) {
  return RunWriter(request, [&volume](VolumeDataSet& dataSet) {
    if (!volume.voxels || volume.depth <= 0) return false;
    ZDBuffer2D description;
    return volume.GetSliceBuffer(description, 0) &&
           dataSet.SetGeometry(description, volume.depth, description.stride) &&
           dataSet.AddVolumeSlices(volume);
  });
}

std::string WriteImagesToDicom(const std::vector<const ZDBuffer2D*>& images,
                               const DicomExportRequest& request) {
  return RunWriter(request,
                   [&images](VolumeDataSet& dataSet) { return dataSet.AddImages(images); });
}

namespace VoruzoCore {

DCMWriter::DCMWriter() = default;
DCMWriter::~DCMWriter() = default;

bool DCMWriter::Prepare(const DicomExportRequest& request) {
  if (m_source || m_dataSet) return false;
  m_source = std::make_unique<VoruzoSimpleVolumeDataSetHelper>(request.sourcePath, nullptr);
  const bool read = m_source->ReadMultiFrameInformation(request.sourcePath);
  const int32_t sopClass = request.images ? SOPClass::XRay3DCraniofacialImageStorage
                                          : m_source->GetSopClass();
  m_dataSet = std::make_unique<VolumeDataSet>(sopClass);
  if (!read) Log("cannot read the source volume", request.sourcePath);
  return read;
}

bool DCMWriter::FillAttributes(const DicomExportRequest& request) {
  if (!m_source || !m_dataSet || !m_source->IsValid() || !m_dataSet->IsValid()) return false;
  VolumeDataSet& target = *m_dataSet;
  const InstanceDataRow* sourceImage = m_source->GetInstanceRow();
  auto* image = static_cast<ImageDataRow*>(target.GetInstanceRow());
  if (!image || !image->IsOfFamily(DataRowFamily::Image)) return false;
  const bool xray3D = IsXRay3D(image);

  // 1. Image Type.
  const char* third = request.localizer ? "LOCALIZER"
                      : (request.reformatKind == DicomExportRequest::Curved ||
                         request.reformatKind == DicomExportRequest::Oblique)
                          ? "NON_PARALLEL"
                          : "VOLUME";
  target.SetImageType(third);

  // 2-4. Patient, study and equipment of the source; the study keeps its generated UID only
  // when the source has none.
  bool ok = true;
  target.GetPatientRow()->CopyFrom(*m_source->GetPatientRow());
  const UIDDataType generatedStudy = target.GetStudyRow()->studyInstanceUID;
  target.GetStudyRow()->CopyFrom(*m_source->GetStudyRow());
  if (target.GetStudyRow()->studyInstanceUID.GetValue().empty())
    target.GetStudyRow()->studyInstanceUID = generatedStudy;
  CopyEquipmentRowValues(*m_source->GetEquipmentRow(), *target.GetEquipmentRow());
  // The copy drops the program's own values, and a CT source need not name its model, serial
  // number or software version; a multi-frame image must name all of them with the maker. Where
  // the source does not give all four, the program, which made the image, names itself in all
  // four (never the source's maker beside the program's model).
  if (xray3D) VoruzoSimpleVolumeDataSetHelper::CompleteEquipmentRow(target.GetEquipmentRow());

  // 5. Series: new UID, the source's frame of reference (a new one when it has none).
  std::string frameOfReference;
  m_source->GetFrameOfReferenceUid(frameOfReference);
  if (frameOfReference.empty())
    VoruzoSimpleVolumeDataSetHelper::FrameOfReferenceUidOf(target.GetSeriesRow(), frameOfReference);
  if (frameOfReference.empty()) frameOfReference = GenerateUID(5, std::string());
  ok = target.SetSeriesInfo(request.seriesDescription, 1, frameOfReference) && ok;
  // The patient lay as in the source, and the same part of the body is shown.
  SeriesDataRow* series = target.GetSeriesRow();
  const SeriesDataRow* sourceSeries = m_source->GetSeriesRow();
  series->patientPosition = sourceSeries->patientPosition;
  series->bodyPartExamined = sourceSeries->bodyPartExamined;
  series->laterality = sourceSeries->laterality;

  // 6. Exposure. A multi-frame file carries the dose of all its frames.
  VolumeDataSet::Exposure exposure;
  ok = VolumeDataSet::GetExposure(sourceImage, exposure) && ok;
  double dose = request.doseAreaProductPerSlice;
  if (xray3D && !image->numberOfFrames.IsUnset()) dose *= image->numberOfFrames.GetValue();
  if (ok) ok = target.SetExposure(exposure, dose);

  // 7. Grey-level attributes.
  if (image->imagePixel.samplesPerPixel.GetValue() != 3) {
    if (ok) ok = target.SetPixelSpacing(request.spacing[0], request.spacing[1], request.spacing[2]);
    ok = target.SetVoiLut(request.windowCenter, request.windowWidth) && ok;
    double slope = 1.0, intercept = 0.0;
    m_source->GetRescale(slope, intercept);
    if (ok) ok = target.SetRescale(sourceImage, slope, intercept);
    target.SetImageToEquipmentMatrix(request.imageToEquipmentMatrix);
  }

  // 8. Geometry of every slice.
  target.SetOrientations(request.sliceOrientations);
  target.SetPositions(request.slicePositions);

  // 9. Anatomy of a multi-frame output.
  if (xray3D) target.SetReformatAnatomy(sourceImage, request.reformatKind, request.planeOrientation);
  return ok;
}

std::string DCMWriter::WriteFiles(const std::string& outputPath) {
  if (!m_dataSet || !m_dataSet->IsValid()) return std::string();
  InstanceDataRow* image = m_dataSet->GetInstanceRow();
  if (!image || !image->IsOfFamily(DataRowFamily::Image)) return std::string();
  namespace fs = std::filesystem;
  const fs::path output(outputPath);
  const fs::path folder = output.parent_path();
  std::string name = output.stem().string();
  if (name.empty() || name == ".") name = image->sopInstanceUID.GetValue();
  const fs::path full = folder / (name + ".dcm");

  // The name is claimed first: the single file of a multi-frame image, or the place beside the
  // numbered slice files of a series.
  // A file already there is not emptied: the new one replaces it only once written whole.
  std::error_code error;
  const bool existed = fs::exists(full, error);
  const int probe = ::open(full.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
  if (probe < 0) {
    Log("cannot create", full.string());
    return std::string();
  }
  ::close(probe);

  const std::string written = WriteSlices(full.string());
  if (written.empty()) {
    if (!existed) std::remove(full.c_str());
    return std::string();
  }
  if (written != full.string()) {
    std::remove(full.c_str());
    return (folder / (name + "1.dcm")).string();
  }
  return full.string();
}

std::string DCMWriter::WriteSlices(const std::string& path) {
  Progress("Saving DICOM files", 0.1);
  std::string result;
  InstanceDataRow* image = m_dataSet ? m_dataSet->GetInstanceRow() : nullptr;
  if (IsXRay3D(image)) {
    if (m_dataSet->FillFramesFromBuffer(image) && SaveInstance(path, image)) result = path;
  } else if (IsCt(image)) {
    result = WriteCtSlices(path, static_cast<CtImageDataRow*>(image));
  }
  Progress("", -1.0);
  return result;
}

std::string DCMWriter::WriteCtSlices(const std::string& path, CtImageDataRow* image) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::string();
  const int32_t count = image->numberOfFrames.IsUnset() ? 0 : image->numberOfFrames.GetValue();
  const std::vector<std::vector<double>>& orientations = m_dataSet->SliceOrientations();
  const std::vector<std::vector<double>>& positions = m_dataSet->SlicePositions();
  PatientDataSet& dataSet = m_dataSet->GetDataSet();
  const std::string baseUid = image->sopInstanceUID.GetValue();

  std::vector<std::string> written;
  bool ok = count > 0;
  for (int32_t i = 0; ok && i < count; ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string file = path.substr(0, dot) + number + path.substr(dot);
    auto* slice = static_cast<CtImageDataRow*>(dataSet.NewInstanceRowFrom(image));
    if (!slice || !dataSet.AddInstance(m_dataSet->GetSeriesRow(), slice, true)) {
      ok = false;
      break;
    }
    std::string uid = baseUid + "." + number;
    if (uid.size() > kMaxUidLength) uid = GenerateUID(2, std::string());
    slice->sopInstanceUID = uid;
    slice->instanceNumber = i + 1;
    slice->numberOfFrames = 1;
    slice->imageOrientationPatient.Reset();
    slice->imagePositionPatient.Reset();
    if (static_cast<std::size_t>(i) < orientations.size() && orientations[i].size() == 6)
      for (int k = 0; k < 6; ++k)
        slice->imageOrientationPatient[static_cast<DirectionCosines::Enum>(k)] = orientations[i][k];
    if (static_cast<std::size_t>(i) < positions.size() && positions[i].size() == 3)
      for (int k = 0; k < 3; ++k)
        slice->imagePositionPatient[static_cast<PositionCoordinates::Enum>(k)] = positions[i][k];
    if (!m_dataSet->SetSliceFrame(slice, i)) {
      ok = false;
      break;
    }
    Progress("Saving DICOM files", static_cast<double>(i) / count);
    if (!SaveInstance(file, slice)) {
      Log("cannot write", file);
      ok = false;
      break;
    }
    written.push_back(file);
  }
  // A series with a slice missing is no series: nothing of it stays.
  if (!ok) {
    for (const std::string& file : written) std::remove(file.c_str());
    return std::string();
  }
  return written.front();
}

bool DCMWriter::SaveInstance(const std::string& path, InstanceDataRow* row) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::EtiamFile, path));
  if (!adapter) return false;
  const TransferSyntax::Enum syntax =
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
  return adapter->WriteImage(row, &syntax, 0);
}

}  // namespace VoruzoCore
