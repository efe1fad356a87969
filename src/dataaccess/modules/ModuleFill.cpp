// The fill of a patient data set from one DICOM file, and the frame reads that follow it.
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/merge/RowChainMerge.h"
#include "dataaccess/modules/DicomModules.h"
#include "dataaccess/modules/ModuleAttributeIds.h"
#include "datamodel/DataSet.h"
#include "datamodel/PatientDataSet.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// The SOP class the fill was asked for, else the file's when the program knows it, else the one
// its modality implies (also for a class UID the program does not know, so that an image of an
// unknown class still comes with its frames).
bool ChooseSopClass(DicomFileDataAdapter& adapter, const int32_t* forced,
                    SOPClass::Enum& sopClass) {
  if (forced != nullptr && *forced != 0) {
    sopClass = static_cast<SOPClass::Enum>(*forced);
    return true;
  }
  CodedStringDataType<SOPClass::Enum> fileClass;
  if (!adapter.ReadElement(ModuleAttribute::SOPClassUID, fileClass, nullptr)) return false;
  if (!fileClass.IsUnset() && fileClass.GetValue() != SOPClass::Unknown) {
    sopClass = fileClass.GetValue();
    return true;
  }
  CodedStringDataType<Modality::Enum> modality;
  if (!adapter.ReadElement(ModuleAttribute::Modality, modality, nullptr)) return false;
  sopClass = SOPClass::FromModality(modality.GetValue());
  return true;
}

// The rows of one file, read while the file is loaded.
bool ReadRows(DicomFileDataAdapter& adapter, CorePatientDataSet& dataSet, SOPClass::Enum sopClass,
              int32_t optionA, uint32_t optionB, PatientDataRow*& patient, StudyDataRow*& study,
              SeriesDataRow*& series, EquipmentDataRow*& equipment, InstanceDataRow*& instance) {
  if (!adapter.ReadElement(ModuleAttribute::SpecificCharacterSet, adapter.GetCharacterSet(),
                           nullptr))
    return false;
  patient = dataSet.NewPatientRow();
  study = dataSet.NewStudyRow();
  series = dataSet.NewSeriesRow(sopClass);
  equipment = dataSet.NewEquipmentRow(sopClass);
  instance = dataSet.NewInstanceRow(sopClass);
  // Some classes have no instance row (colour presentation states): nothing is read for them.
  if (patient == nullptr || study == nullptr || series == nullptr || equipment == nullptr ||
      instance == nullptr)
    return false;
  return ReadPatientModule(adapter, *patient) && ReadStudyModule(adapter, *study) &&
         ReadSeriesModule(adapter, *series) && ReadEquipmentModule(adapter, *equipment) &&
         ReadInstanceModule(adapter, *instance, optionA, optionB);
}

int32_t OptionOr(const int32_t* option, int32_t fallback) {
  return option != nullptr ? *option : fallback;
}

}  // namespace

// A file that does not load is refused with its reason, so that the caller has one to show.
// Whatever was loaded is released.
bool DicomFileDataAdapter::FailToLoad() {
  CloseFile();
  const std::string why = m_loadError.empty() ? std::string() : " (" + m_loadError + ")";
  m_error.Set(DataAdapterErrorCode::FillRefused, 0,
              "the file is not a readable DICOM file: " + m_path + why);
  return false;
}

// Every refused fill leaves a code and a reason; a more precise record set on the way is kept.
bool DicomFileDataAdapter::FailFill(const char* reason) {
  if (!m_error.IsError())
    m_error.Set(DataAdapterErrorCode::FillRefused, 0, std::string(reason) + ": " + m_path);
  return false;
}

bool DicomFileDataAdapter::Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
                                const int32_t* optionB, const int32_t* optionC,
                                const int32_t* optionD, const int32_t* sopClass) {
  rows.Clear();
  m_error.Reset();
  auto* patientData = dynamic_cast<CorePatientDataSet*>(&dataSet);
  if (patientData == nullptr || !patientData->IsReady())
    return FailFill("the data set to fill is not a ready patient data set");
  if (!BeginRead()) return FailToLoad();
  // A directory (DICOMDIR or a vendor's directory file) holds records, not an image.
  if (HasElement(ModuleAttribute::DirectoryRecordSequence, nullptr)) {
    EndRead();
    return FailFill("the file is a DICOM directory, not an image");
  }
  const int32_t a = OptionOr(optionA, 0);
  const int32_t b = OptionOr(optionB, 0);
  SOPClass::Enum chosen = SOPClass::Unknown;
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  InstanceDataRow* instance = nullptr;
  const char* reason = nullptr;
  if (b < 0)
    reason = "the fill option is negative";
  else if (!ChooseSopClass(*this, sopClass, chosen))
    reason = "the SOP class or modality could not be read";
  else if (!ReadRows(*this, *patientData, chosen, a, static_cast<uint32_t>(b), patient, study,
                     series, equipment, instance))
    reason = "the patient, study, series or instance attributes could not be read";
  else if (!DecodePixelData(instance, &a, OptionOr(optionC, 1), OptionOr(optionD, 0)))
    reason = "the pixel data could not be read or decoded";
  // Closing also releases the file after a failed read.
  const bool closed = EndRead();
  if (reason != nullptr) return FailFill(reason);
  if (!closed) return FailFill("the file could not be closed");
  if (!MergeRowChain(*patientData, rows, patient, study, series, equipment, instance, &a))
    return FailFill("the rows could not be merged into the data set");
  return true;
}

bool DicomFileDataAdapter::ReadFrames(ImageDataRow* row, const int32_t& option,
                                      const uint32_t& frameIndex, int32_t alignment,
                                      int32_t interlacing) {
  if (row == nullptr ||
      (option != DicomFillOption::SelectedFrame && option != DicomFillOption::IconOrSelectedFrame))
    return false;
  m_error.Reset();
  if (!BeginRead()) return FailToLoad();
  PatientDataSet local;
  auto* image = dynamic_cast<ImageDataRow*>(local.NewInstanceRow(SOPClass::UnknownImageStorage));
  const bool icon = option == DicomFillOption::IconOrSelectedFrame;
  bool read = image != nullptr &&
              ReadElement(ModuleAttribute::SpecificCharacterSet, GetCharacterSet(), nullptr) &&
              ReadInstanceModule(*this, *image, option, frameIndex);
  if (read) {
    const FrameContainerDataType& frames =
        icon ? image->iconImage.frames : image->imagePixel.frames;
    const FrameDataType* frame = frames.GetFrame(icon ? 0 : frameIndex);
    read = frame != nullptr && !frame->IsFrameIncomplete() &&
           DecodePixelData(image, &option, alignment, interlacing);
  }
  if (!EndRead() || !read) return false;
  // The caller's row takes the frames over: the items are shared, each keeping whether it owns
  // its bytes, so that the last holder frees what was allocated for it and nothing else (not
  // the caller's frame memory, nor a plane that points into the block of the first).
  const FrameContainerDataType& source = icon ? image->iconImage.frames : image->imagePixel.frames;
  FrameContainerDataType& target = icon ? row->iconImage.frames : row->imagePixel.frames;
  target = source;
  return true;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
