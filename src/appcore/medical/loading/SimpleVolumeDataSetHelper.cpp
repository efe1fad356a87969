#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "common/RegularFile.h"
#include "common/UniqueNumbers.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/modules/DicomModules.h"
#include "datamodel/CharSet.h"
#include "datamodel/DataRow.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/StringUtils.h"
#include "datamodel/UIDGenerator.h"
#include "processing/Volume3DParallel.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

template <class List>
std::vector<double> Values(const List& list) {
  std::vector<double> values;
  for (const auto& entry : list.GetItems()) values.push_back(entry.second.GetValue());
  return values;
}

// The `count` values of a list when each was read from the file as a finite number.
template <class List>
bool ReadNumbers(const List& list, size_t count, double* out) {
  const auto& items = list.GetItems();
  if (items.size() != count) return false;
  size_t k = 0;
  for (const auto& entry : items) {
    if (!entry.second.IsPresent() || !std::isfinite(entry.second.GetValue())) return false;
    out[k++] = entry.second.GetValue();
  }
  return true;
}

// Whether a value of the list was written with a comma for its decimal point.
template <class List>
bool WritesComma(const List& list) {
  for (const auto& entry : list.GetItems())
    if (entry.second.IsCommaDecimal()) return true;
  return false;
}

using FunctionalGroups = XRay3DCraniofacialFunctionalGroupsDataType;

// A frame's own functional group when its item holds one, else the shared one: the frame's
// value takes precedence.
template <class Item>
const Item& FrameGroup(const FunctionalGroups* own, const FunctionalGroups& shared,
                       const SingleSequenceItemDataType<Item> FunctionalGroups::*member) {
  if (own && !(own->*member)[0].IsEmpty()) return (own->*member)[0];
  return (shared.*member)[0];
}

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Whether the file gives the value: a number, or a text that is no number. An empty attribute
// gives nothing, as an absent one.
bool Gives(const NumberDataType<double>& value) { return !value.IsUnset() || value.IsNoNumber(); }

// A slice's rescale and Slice Thickness into its record, as the file gives them: a slope of 0, or
// a rescale value that gives no number, is kept (0, or NaN) for RescaleFault to refuse, where it
// was once put back to 1 with nothing said; 1 and 0 where the file gives no rescale or leaves
// its values empty.
// A value there but empty, or not there, is marked, for the stack's plan to take the other
// slices' value or say what was assumed.
void TakeRescale(const RescaleDataType& rescale, SliceRecord& record) {
  using Missing = SliceRecord::Missing;
  const bool none = !rescale.rescaleSlope.IsPresent() && !rescale.rescaleIntercept.IsPresent();
  const auto take = [&record, none](const NumberDataType<double>& value, double& into,
                                    Missing& missing, unsigned comma) {
    if (!value.IsUnset())
      into = value.GetValue();
    else if (value.IsNoNumber())
      into = std::nan("");
    missing = !value.IsUnset() || value.IsNoNumber() ? Missing::No
              : value.IsPresent()                     ? Missing::Empty
              : none                                  ? Missing::Rescale
                                                      : Missing::Absent;
    if (value.IsCommaDecimal()) record.commaDecimals |= comma;
  };
  take(rescale.rescaleSlope, record.rescaleSlope, record.rescaleSlopeMissing,
       CommaDecimal::RescaleSlope);
  take(rescale.rescaleIntercept, record.rescaleIntercept, record.rescaleInterceptMissing,
       CommaDecimal::RescaleIntercept);
}

void TakeThickness(const NumberDataType<double>& thickness, SliceRecord& record) {
  record.hasSliceThickness = !thickness.IsUnset();
  record.sliceThickness = thickness.GetValue();
  record.sliceThicknessUnreadable = thickness.IsNoNumber();
  if (thickness.IsCommaDecimal()) record.commaDecimals |= CommaDecimal::SliceThickness;
}

// An image row of a CT, Enhanced CT or X-ray 3D craniofacial file.
bool IsVolumeImage(const DataRow* row) {
  if (!row || !row->IsOfFamily(DataRowFamily::Image)) return false;
  const auto* instance = static_cast<const InstanceDataRow*>(row);
  if (instance->sopClass.IsUnset()) return false;
  const auto sop = instance->sopClass.GetValue();
  return sop == SOPClass::CTImageStorage || sop == SOPClass::EnhancedCTImageStorage ||
         sop == SOPClass::XRay3DCraniofacialImageStorage;
}

// How the texts for the user say that a file did not open, with the system's error number.
std::string CouldNotBeOpened(int openError) {
  return "could not be opened (" + DataModule::ToLower(std::strerror(openError)) + ")";
}

}  // namespace

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UnopenedFileRefusal(const std::string& path) {
  const RegularFile file(path);
  if (file.OpenError() == 0) return std::string();
  return "The file " + FileNameOf(path) + " " + CouldNotBeOpened(file.OpenError()) + ".";
}

std::string Printed(const char* pattern, double a, double b, double c) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

void TakeSliceGeometry(const ImageOrientationDataType& orientationList,
                       const ImagePositionDataType& positionList,
                       const PixelSpacingDataType& spacingList, SliceRecord& record) {
  if (WritesComma(orientationList)) record.commaDecimals |= CommaDecimal::ImageOrientation;
  if (WritesComma(positionList)) record.commaDecimals |= CommaDecimal::ImagePosition;
  if (WritesComma(spacingList)) record.commaDecimals |= CommaDecimal::PixelSpacing;
  const bool hasOrientation = !orientationList.GetItems().empty();
  double orientation[6];
  if (!hasOrientation) {
    record.seriesFault = "has no Image Orientation (Patient)";
  } else if (!ReadNumbers(orientationList, 6, orientation)) {
    record.seriesFault = "has an Image Orientation (Patient) that does not read as six numbers";
  } else {
    record.seriesFault = OrientationFault(orientation);
    if (record.seriesFault.empty()) {
      record.hasOrientation = true;
      for (int k = 0; k < 6; ++k) record.orientation[k] = orientation[k];
    }
  }

  double position[3];
  if (positionList.GetItems().empty()) {
    record.positionFault = "has no Image Position (Patient)";
  } else if (!ReadNumbers(positionList, 3, position)) {
    record.positionFault = "has an Image Position (Patient) that does not read as three numbers";
  } else if (std::fabs(position[0]) > kFarthestPositionMm ||
             std::fabs(position[1]) > kFarthestPositionMm ||
             std::fabs(position[2]) > kFarthestPositionMm) {
    record.positionFault = Printed(
        "has an Image Position (Patient) of (%.3g, %.3g, %.3g) mm, too far out to be right",
        position[0], position[1], position[2]);
  } else {
    record.hasPosition = true;
    for (int k = 0; k < 3; ++k) record.position[k] = position[k];
  }
  PlaceOnNormal(record);

  double spacing[2];
  const size_t spacingCount = spacingList.GetItems().size();
  if (spacingCount == 0) return;
  if (spacingCount != 2)
    record.pixelSpacingFault = Printed("has %g value(s) where two are needed", spacingCount);
  else if (!ReadNumbers(spacingList, 2, spacing))
    record.pixelSpacingFault = "does not read as two numbers";
  else if (!(spacing[0] >= kSmallestVoxelMm && spacing[0] <= kLargestVoxelMm &&
             spacing[1] >= kSmallestVoxelMm && spacing[1] <= kLargestVoxelMm))
    record.pixelSpacingFault =
        Printed("of %.3g x %.3g mm lies outside ", spacing[0], spacing[1]) +
        Printed("%.3g to %.3g mm", kSmallestVoxelMm, kLargestVoxelMm);
  else
    record.hasPixelSpacing = true;
  if (record.hasPixelSpacing || spacingCount == 2) {
    const std::vector<double> values = Values(spacingList);
    record.pixelSpacing[0] = values[0];
    record.pixelSpacing[1] = values[1];
  }
}

const FunctionalGroups* FrameGroupSet::Own(int32_t index) const {
  const auto& items = perFrame->GetItems();
  const auto found = items.find(static_cast<unsigned int>(index));
  return found == items.end() ? nullptr : &found->second;
}

bool FrameGroupSet::IsEmpty() const {
  return (*shared)[0].IsEmpty() && perFrame->GetItems().empty();
}

bool ReadFrameGroups(DicomCodecModule::DicomFileDataAdapter& file, const ImageDataRow& image,
                     FrameGroupSet& groups) {
  // An Enhanced CT image row holds no groups: they, of the same form as an X-ray 3D
  // craniofacial image's, are read from the file, so that such a volume gets its voxel size,
  // orientation and position (or the notes say which it lacks) instead of none at all, which
  // showed it with made-up proportions and nothing said.
  if (image.GetRowKind() == DataRowKind::XRay3DCraniofacialImage) {
    const auto& xray = static_cast<const XRay3DCraniofacialImageDataRow&>(image);
    groups.shared = &xray.sharedFunctionalGroups;
    groups.perFrame = &xray.perFrameFunctionalGroups;
    return true;
  }
  if (!DicomCodecModule::ReadFunctionalGroups(file, groups.ownShared, groups.ownPerFrame))
    return false;
  if (image.GetRowKind() == DataRowKind::CtImage && groups.ownShared[0].IsEmpty()) {
    // A CT image of several frames without functional groups: its own attributes describe
    // every frame.
    const auto& ct = static_cast<const CtImageDataRow&>(image);
    FunctionalGroups& shared = groups.ownShared[0];
    shared.planeOrientation[0].imageOrientationPatient = ct.imageOrientationPatient;
    shared.planePosition[0].imagePositionPatient = ct.imagePositionPatient;
    shared.pixelMeasures[0].pixelSpacing = ct.pixelSpacing;
    shared.pixelMeasures[0].sliceThickness = ct.sliceThickness;
  }
  return true;
}

void TakePixelDescription(const ImagePixelDataType& pixel, SliceRecord& record) {
  record.rows = pixel.rows.GetValue();
  record.columns = pixel.columns.GetValue();
  record.bitsAllocated = pixel.bitsAllocated.GetValue();
  record.bitsStored =
      pixel.bitsStored.IsUnset() ? record.bitsAllocated : pixel.bitsStored.GetValue();
  // A High Bit that cannot place the stored bits in their word (absent, below Bits Stored - 1,
  // or past the word) leaves them in the low bits, where nearly every writer puts them.
  const int highBit = pixel.highBit.IsUnset() ? -1 : pixel.highBit.GetValue();
  record.highBit = highBit;
  record.storedShift = highBit >= record.bitsStored && highBit < record.bitsAllocated
                           ? highBit + 1 - record.bitsStored
                           : 0;
  record.hasPixelRepresentation = !pixel.pixelRepresentation.IsUnset();
  record.pixelRepresentation = static_cast<int>(pixel.pixelRepresentation.GetValue());
  record.pixelRepresentationNumber = pixel.pixelRepresentation.GetNumber();
}

void TakeFrameRecord(const ImageDataRow& image, const FrameGroupSet& groups, int32_t index,
                     const ImagePositionDataType& position, SliceRecord& record) {
  const FunctionalGroups* own = groups.Own(index);
  const FunctionalGroups& shared = (*groups.shared)[0];
  const ImagePixelDataType& pixel = image.imagePixel;
  TakePixelDescription(pixel, record);
  const PixelMeasuresDataType& measures = FrameGroup(own, shared, &FunctionalGroups::pixelMeasures);
  TakeSliceGeometry(FrameGroup(own, shared, &FunctionalGroups::planeOrientation)
                        .imageOrientationPatient,
                    position, measures.pixelSpacing, record);
  TakeThickness(measures.sliceThickness, record);
  // An own group there but empty is overridden by the shared one (FrameGroup), where the frame's
  // own group would otherwise override it: that is said.
  const auto emptyOwn = [own, &shared](auto member, unsigned bit) {
    return own && (own->*member).IsPresent() && (own->*member)[0].IsEmpty() &&
                   !(shared.*member)[0].IsEmpty()
               ? bit
               : 0u;
  };
  record.ownGroupsEmpty =
      emptyOwn(&FunctionalGroups::planeOrientation, OwnGroupEmpty::PlaneOrientation) |
      emptyOwn(&FunctionalGroups::pixelMeasures, OwnGroupEmpty::PixelMeasures);
  // A rescale given counts even when a value of it is no number (it is then refused), rather
  // than the next one down being taken for it with nothing said.
  const auto given = [](const RescaleDataType& rescale) {
    return Gives(rescale.rescaleSlope) || Gives(rescale.rescaleIntercept);
  };
  const RescaleDataType& sharedRescale = shared.pixelValueTransformation[0];
  const RescaleDataType* rescale = &sharedRescale;
  if (own && given(own->pixelValueTransformation[0])) rescale = &own->pixelValueTransformation[0];
  if (!given(*rescale)) rescale = &pixel.modalityLut.rescale;
  TakeRescale(*rescale, record);
  // The frame's own item stands for the shared one, but a value it leaves empty or out is kept
  // as the shared groups give it, for the plan to read the frame on where no other frame gives
  // the value (FillMissingRescale).
  if (rescale == &sharedRescale || rescale == &pixel.modalityLut.rescale) return;
  const auto keepShared = [](const NumberDataType<double>& value, SliceRecord::Missing missing,
                             std::optional<double>& into) {
    if (missing != SliceRecord::Missing::No && !value.IsUnset()) into = value.GetValue();
  };
  keepShared(sharedRescale.rescaleSlope, record.rescaleSlopeMissing, record.sharedRescaleSlope);
  keepShared(sharedRescale.rescaleIntercept, record.rescaleInterceptMissing,
             record.sharedRescaleIntercept);
}

void PlaceOnNormal(SliceRecord& record) {
  const double* r = record.orientation;
  const double* c = record.orientation + 3;
  double n[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
  const double ln = Length(n);
  if (ln > 0)
    for (double& v : n) v /= ln;
  record.distance =
      n[0] * record.position[0] + n[1] * record.position[1] + n[2] * record.position[2];
}

namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

SimpleVolumeDataSetHelper::SimpleVolumeDataSetHelper(bool createRows, int32_t sopClass) {
  m_dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  m_createRows = createRows;
  m_sopClass = sopClass;
  Init();
}

SimpleVolumeDataSetHelper::~SimpleVolumeDataSetHelper() = default;

void SimpleVolumeDataSetHelper::Init() {
  if (!m_createRows) return;
  m_valid = true;
  m_creationTime = LocalNow();
  m_sliceBase = nullptr;
  m_sliceStride = 0;
  const auto sop = static_cast<SOPClass::Enum>(m_sopClass);
  m_patient = m_dataSet.NewPatientRow();
  m_study = m_dataSet.NewStudyRow();
  m_series = m_dataSet.NewSeriesRow(sop);
  m_equipment = m_dataSet.NewEquipmentRow(sop);
  m_instance = m_dataSet.NewInstanceRow(sop);
  bool linked = m_patient && m_study && m_series && m_equipment && m_instance;
  if (linked) m_instance->sopClass = sop;
  // This class's own defaults, whatever a derived class adds later.
  linked = linked && SimpleVolumeDataSetHelper::FillPatientRow(m_patient) &&
           SimpleVolumeDataSetHelper::FillStudyRow(m_study) &&
           SimpleVolumeDataSetHelper::FillSeriesRow(m_series) &&
           SimpleVolumeDataSetHelper::FillEquipmentRow(m_equipment) &&
           SimpleVolumeDataSetHelper::FillInstanceRow(m_instance);
  linked = linked && m_dataSet.AddPatient(m_patient, true) &&
           m_dataSet.AddStudy(m_patient, m_study, true) &&
           m_dataSet.AddSeries(m_study, m_series, true) &&
           m_dataSet.AddEquipment(m_series, m_equipment, true) &&
           m_dataSet.AddInstance(m_series, m_instance, true);
  if (!linked) Invalidate();
}

bool SimpleVolumeDataSetHelper::FillPatientRow(PatientDataRow* row) { return row != nullptr; }

bool SimpleVolumeDataSetHelper::FillStudyRow(StudyDataRow* row) {
  if (!row) return false;
  row->studyDate = date_time(m_creationTime);
  row->studyInstanceUID = GenerateUID(4, std::string());
  return true;
}

bool SimpleVolumeDataSetHelper::FillSeriesRow(SeriesDataRow* row) {
  if (!row) return false;
  row->seriesDate = date_time(m_creationTime);
  row->seriesInstanceUID = GenerateUID(3, std::string());
  row->seriesNumber = 1;
  if (row->GetRowKind() == DataRowKind::CtSeries) {
    static_cast<CtSeriesDataRow*>(row)->frameOfReferenceUID = GenerateUID(5, std::string());
  } else if (row->GetRowKind() == DataRowKind::XRay3DCraniofacialSeries) {
    auto* xray = static_cast<XRay3DCraniofacialSeriesDataRow*>(row);
    xray->frameOfReferenceUID = GenerateUID(5, std::string());
    // Written, and empty: the volume has no anatomical reference point of its own.
    xray->positionReferenceIndicator.Reset();
    xray->positionReferenceIndicator.SetPresent(true);
  }
  return true;
}

bool SimpleVolumeDataSetHelper::FillEquipmentRow(EquipmentDataRow* row) {
  return CompleteEquipmentRow(row);
}

namespace {

bool NoText(const WStringDataType& text) {
  return text.IsUnset() || text.GetEncodedValue(TextEncoding::Utf8).empty();
}

}  // namespace

bool SimpleVolumeDataSetHelper::CompleteEquipmentRow(EquipmentDataRow* row) {
  if (!row) return false;
  // A multi-frame image must name its maker, model, serial number and software version, and
  // the four describe one device. A source that names all four keeps them: the image is said to
  // come from its device. Where any is missing, the program, which made the image, names itself
  // in all four: the program's model and the workstation's number (as in the UIDs it makes)
  // beside another maker's name would describe a device that does not exist.
  bool noVersion = true;
  for (const auto& item : row->softwareVersions.GetItems()) noVersion = noVersion && NoText(item.second);
  if (!NoText(row->manufacturer) && !NoText(row->manufacturerModelName) &&
      !NoText(row->deviceSerialNumber) && !noVersion)
    return true;
  row->manufacturer.SetValue("Zenara-Zedidu");
  row->manufacturerModelName.SetValue("Morvantis");
  row->deviceSerialNumber.SetValue(std::to_string(MachineIdNumber()));
  row->softwareVersions.Reset();
  row->softwareVersions[0].SetValue("7.0.0.0");
  return true;
}

namespace {

constexpr int kJawRegionIndex = 42;  // "T-D1213" "Jaw region" of the anatomic region table

void SetPixelDefaults(ImagePixelDataType& pixel, PixelRepresentation::Enum representation) {
  pixel.samplesPerPixel = 1;
  pixel.photometricInterpretation = PhotometricInterpretation::Monochrome2;
  pixel.bitsAllocated = 16;
  pixel.bitsStored = 16;
  pixel.highBit = 15;
  pixel.pixelRepresentation = representation;
}

void FillCtImage(CtImageDataRow& ct, const date_time& creation) {
  ct.imageType.SetCode("ORIGINAL\\PRIMARY\\AXIAL", "\\");
  ct.anatomicRegion.Clear();
  ct.anatomicRegion.SetValue(static_cast<AnatomicRegion::Enum>(kJawRegionIndex));
  ct.acquisitionDate = creation;
  ct.acquisitionNumber = 1;
  SetPixelDefaults(ct.imagePixel, PixelRepresentation::TwosComplement);
  RescaleDataType& rescale = ct.imagePixel.modalityLut.rescale;
  rescale.rescaleIntercept = -1024.0;
  rescale.rescaleSlope = 1.0;
  rescale.rescaleType = ModalityLUTType::HounsfieldUnits;
}

void FillXRay3DImage(XRay3DCraniofacialImageDataRow& xray, const date_time& creation) {
  xray.imageType.SetCode("ORIGINAL\\PRIMARY\\VOLUME\\NONE", "\\");
  xray.pixelPresentation = PixelPresentation::Monochrome;
  xray.volumetricProperties = VolumetricProperties::Volume;
  xray.volumeBasedCalculationTechnique = VolumeBasedCalculationTechnique::None;
  xray.contentQualification = ContentQualification::Product;

  XRay3DReconstructionDataType& reconstruction = xray.xRay3DReconstructions[0];
  reconstruction.applicationName.SetValue("Dreskanti");
  reconstruction.applicationVersion.SetValue("1");
  reconstruction.applicationManufacturer.SetValue("Zenara-Zedidu");
  reconstruction.algorithmType = AlgorithmType::FilterBackProjection;
  reconstruction.acquisitionIndex[0] = 1;

  XRay3DCraniofacialFunctionalGroupsDataType& shared = xray.sharedFunctionalGroups[0];
  FrameAnatomyDataType& anatomy = shared.frameAnatomy[0];
  anatomy.frameLaterality = Laterality::Unpaired;
  anatomy.anatomicRegion.Clear();
  anatomy.anatomicRegion.SetValue(static_cast<AnatomicRegion::Enum>(kJawRegionIndex));
  XRay3DFrameTypeDataType& frameType = shared.xray3DFrameType[0];
  frameType.frameType = xray.imageType;
  frameType.pixelPresentation = xray.pixelPresentation;
  frameType.volumetricProperties = xray.volumetricProperties;
  frameType.volumeBasedCalculationTechnique = xray.volumeBasedCalculationTechnique;
  frameType.reconstructionIndex = 1;

  xray.xRay3DAcquisitions[0].startAcquisitionDateTime = creation;
  xray.qualityControlImage = BooleanDataType(std::string("NO"));
  xray.burnedInAnnotation = BooleanDataType(std::string("NO"));
  xray.lossyImageCompression = BooleanDataType(std::string("00"));
  xray.presentationLUTShape = PresentationLUTShape::Identity;
  SetPixelDefaults(xray.imagePixel, PixelRepresentation::UnsignedInteger);
}

}  // namespace

bool SimpleVolumeDataSetHelper::FillInstanceRow(InstanceDataRow* row) {
  if (!row) return false;
  const date_time creation(m_creationTime);
  row->instanceCreationDate = creation;
  row->sopInstanceUID = GenerateUID(2, std::string());
  row->instanceNumber = 1;
  row->specificCharacterSet = MultiCharSetDataType(CharSet::IsoIr100);
  if (!row->IsOfFamily(DataRowFamily::Image)) return true;
  auto* image = static_cast<ImageDataRow*>(row);
  image->contentDate = creation;
  if (image->GetRowKind() == DataRowKind::CtImage)
    FillCtImage(*static_cast<CtImageDataRow*>(image), creation);
  else if (image->GetRowKind() == DataRowKind::XRay3DCraniofacialImage)
    FillXRay3DImage(*static_cast<XRay3DCraniofacialImageDataRow*>(image), creation);
  return true;
}

bool SimpleVolumeDataSetHelper::FillFramesFromBuffer(InstanceDataRow* row) {
  if (!row || !row->IsOfFamily(DataRowFamily::Image)) return true;
  auto* image = static_cast<ImageDataRow*>(row);
  ImagePixelDataType& pixel = image->imagePixel;
  const double width = std::ldexp(1.0, pixel.bitsStored.GetValue());
  if (row->GetRowKind() == DataRowKind::CtImage) {
    if (pixel.voiLut.windows.GetCount() == 0) {
      pixel.voiLut.windows[0].center = width * 0.5;
      pixel.voiLut.windows[0].width = width;
    }
    return true;
  }
  if (row->GetRowKind() != DataRowKind::XRay3DCraniofacialImage) return true;
  const int frames = image->numberOfFrames.GetValue();
  // Frames given one image at a time (screen shots) are in place already; a volume's come
  // from its slice memory.
  const bool framesGiven = !m_sliceBase && frames > 0 &&
                           pixel.frames.GetFrameCount() == static_cast<uint32_t>(frames);
  if (!framesGiven) {
    if (!m_sliceBase || m_sliceStride == 0) return false;
    pixel.frames.ClearFrames();
    for (int i = 0; i < frames; ++i) {
      FrameDataType* frame = pixel.frames.AddFrame(static_cast<uint32_t>(i));
      if (!frame ||
          !frame->SetFramePixelItem(m_sliceBase + static_cast<ptrdiff_t>(i) * m_sliceStride,
                                    static_cast<uint64_t>(m_sliceSize), 0, false))
        return false;
    }
  }
  auto* xray = static_cast<XRay3DCraniofacialImageDataRow*>(image);
  // Colour frames are shown as they are: no window.
  if (pixel.samplesPerPixel.GetValue() == 3) return true;
  WindowListDataType& windows = xray->sharedFunctionalGroups[0].frameVOILUT[0].windows;
  if (windows.GetCount() == 0) {
    windows[0].center = width * 0.5;
    windows[0].width = width;
  }
  return true;
}

bool SimpleVolumeDataSetHelper::SetSliceFrame(InstanceDataRow* row, int32_t index) {
  if (!row || !row->IsOfFamily(DataRowFamily::Image) || !m_sliceBase || index < 0) return false;
  FrameContainerDataType& frames = static_cast<ImageDataRow*>(row)->imagePixel.frames;
  frames.ClearFrames();
  FrameDataType* frame = frames.AddFrame(0);
  return frame &&
         frame->SetFramePixelItem(m_sliceBase + static_cast<ptrdiff_t>(index) * m_sliceStride,
                                  static_cast<uint64_t>(m_sliceSize), 0, false);
}

void SimpleVolumeDataSetHelper::Invalidate() {
  m_valid = false;
  m_patient = nullptr;
  m_study = nullptr;
  m_series = nullptr;
  m_equipment = nullptr;
  m_instance = nullptr;
}

bool SimpleVolumeDataSetHelper::TakeRowChain(InstanceDataRow* image) {
  Invalidate();
  if (!image) return false;
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  CorePatientDataSet* owner = GetPatientDataSetOfRow(image);
  if (!owner || !owner->GetPatientOfInstance(image, patient) ||
      !owner->GetStudyOfInstance(image, study) || !owner->GetSeriesOfInstance(image, series) ||
      !owner->GetEquipmentOfSeries(series, equipment) || !patient || !study || !series ||
      !equipment)
    return false;
  m_patient = patient;
  m_study = study;
  m_series = series;
  m_equipment = equipment;
  m_instance = image;
  m_valid = true;
  return true;
}

bool SimpleVolumeDataSetHelper::CreateVolume(int32_t, int32_t, int32_t, int32_t,
                                             const NumberDataType<int>&) {
  return false;
}
bool SimpleVolumeDataSetHelper::SetSlice(int32_t, const void*, size_t) { return false; }
bool SimpleVolumeDataSetHelper::ReportFilterProgress(int32_t, int32_t) { return true; }
void SimpleVolumeDataSetHelper::OnLoadCompleted() {}
void SimpleVolumeDataSetHelper::OnLoadFailed() {}
bool SimpleVolumeDataSetHelper::ReportProgress(double fraction) {
  return m_progress ? m_progress(fraction) : false;
}

ImageDataRow* SimpleVolumeDataSetHelper::ReadImageFile(const std::string& path,
                                                       PatientDataSet& dataSet, bool withPixels,
                                                       uint32_t frame, void* frameMemory,
                                                       size_t frameMemorySize, std::string* unreadable,
                                                       std::unique_ptr<DataAdapter>* parsed,
                                                       bool* ownClass) {
  static const char kDamaged[] = "could not be read (empty, cut short or damaged)";
  if (unreadable) unreadable->clear();
  if (ownClass) *ownClass = false;
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
  if (!adapter) {
    if (unreadable) *unreadable = kDamaged;
    return nullptr;
  }
  auto* file = dynamic_cast<DicomCodecModule::DicomFileDataAdapter*>(adapter.get());
  if (withPixels && frameMemory != nullptr && file)
    file->SetFrameMemory(frameMemory, frameMemorySize);
  // The file is parsed once for the reads below: a file read first as its own class is read
  // again as the object's.
  const bool loaded = file && file->HoldLoaded(true);
  DataRowCollection rows;
  const int32_t a = withPixels ? DicomCodecModule::DicomFillOption::SelectedFrame : 0;
  const int32_t b = static_cast<int32_t>(frame), c = 1, d = 0;
  // A file of one of a volume's classes is read as what it is: a series may mix CT slices and
  // one-frame Enhanced CT files, each placed by its own attributes or groups, and a file read as
  // the other kind lost its geometry (and the slice). Any other file is read as the object's
  // class, as the one maker's Secondary Capture slices must be to count as CT.
  const int32_t own = 0, sop = m_sopClass;
  bool filled = adapter->Fill(dataSet, rows, &a, &b, &c, &d, &own);
  const bool asOwn = filled && rows.Count() == 1 && IsVolumeImage(rows.First());
  if (sop != 0 && !asOwn) {
    dataSet.DeleteRows();
    filled = adapter->Fill(dataSet, rows, &a, &b, &c, &d, &sop);
  }
  if (!filled) {
    // A DICOM file that is no image (a directory, a report) is not a damaged one, nor is a file
    // that could not be opened (its permissions close it): that one is said with the system's
    // reason.
    if (unreadable && !loaded) {
      const int openError = file ? file->GetOpenError() : 0;
      *unreadable = openError != 0 ? CouldNotBeOpened(openError) : std::string(kDamaged);
    }
    return nullptr;
  }
  if (rows.Count() != 1) return nullptr;
  DataRow* row = rows.First();
  if (!row || !row->IsOfFamily(DataRowFamily::Image)) return nullptr;
  if (parsed) *parsed = std::move(adapter);
  if (ownClass) *ownClass = asOwn;
  return static_cast<ImageDataRow*>(row);
}

ImageDataRow* SimpleVolumeDataSetHelper::ReadImageWithSeries(const std::string& path,
                                                             PatientDataSet& dataSet,
                                                             SeriesDataRow*& series,
                                                             std::string* unreadable,
                                                             std::unique_ptr<DataAdapter>* parsed,
                                                             bool* ownClass) {
  series = nullptr;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  ImageDataRow* image =
      ReadImageFile(path, dataSet, false, 0, nullptr, 0, unreadable, parsed, ownClass);
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  if (!image || !dataSet.GetPatientOfInstance(image, patient) ||
      !dataSet.GetStudyOfInstance(image, study) || !dataSet.GetSeriesOfInstance(image, series) ||
      !series) {
    series = nullptr;
    return nullptr;
  }
  return image;
}

bool SimpleVolumeDataSetHelper::ReadReferenceSeriesUID(const std::string& path, std::string& uid) {
  PatientDataSet dataSet;
  SeriesDataRow* series = nullptr;
  if (!ReadImageWithSeries(path, dataSet, series)) return false;
  uid = series->seriesInstanceUID.GetValue();
  return true;
}

std::optional<SliceRecord> SimpleVolumeDataSetHelper::ReadSliceRecord(const std::string& path,
                                                                   std::string* leftOut,
                                                                   ListedImage* listed) {
  if (leftOut) leftOut->clear();
  if (listed) *listed = ListedImage();
  PatientDataSet dataSet;
  SeriesDataRow* series = nullptr;
  std::string unreadable;
  bool ownClass = false;
  // The record is made of one reading of the file: its attributes, and the functional groups of
  // a file placed by them, read from the file as it was loaded once.
  std::unique_ptr<DataAdapter> parsed;
  ImageDataRow* image =
      ReadImageWithSeries(path, dataSet, series, &unreadable, &parsed, &ownClass);
  if (!unreadable.empty() && leftOut) *leftOut = unreadable;
  if (!image) return std::nullopt;
  if (listed) {
    listed->series = series->seriesInstanceUID.GetValue();
    StudyDataRow* study = nullptr;
    if (dataSet.GetStudyOfInstance(image, study) && study)
      listed->study = study->studyInstanceUID.GetValue();
    listed->volumeClass = ownClass;
    listed->frames = image->numberOfFrames.IsUnset() ? 1 : image->numberOfFrames.GetValue();
    listed->localizer =
        image->imageType.Get(ImageTypeCharacteristics::ModalitySpecific).ToString() ==
        "LOCALIZER";
  }
  auto* file = dynamic_cast<DicomCodecModule::DicomFileDataAdapter*>(parsed.get());
  if (!file) return std::nullopt;
  return TakeSliceRecord(*file, *image, path, leftOut);
}

std::optional<SliceRecord> TakeSliceRecord(DicomCodecModule::DicomFileDataAdapter& file,
                                           const ImageDataRow& image, const std::string& path,
                                           std::string* leftOut) {
  SliceRecord record;
  record.path = path;
  record.transferSyntax = image.fileMetaInformation.transferSyntax;
  // A file of several frames is none of the series' slices, of whatever class: it is left out
  // and said, not dropped as a file of another series is, nor taken for the slice its first
  // frame would give.
  const int32_t frames = image.numberOfFrames.IsUnset() ? 1 : image.numberOfFrames.GetValue();
  if (frames > 1 || (frames != 1 && image.GetRowKind() != DataRowKind::CtImage)) {
    record.framesInFile = frames;
    record.positionFault = Printed("holds %g frames, where a slice holds one", frames);
    return record;
  }
  if (image.GetRowKind() != DataRowKind::CtImage) {
    // A file of one frame placed by its functional groups (an Enhanced CT or X-ray 3D
    // craniofacial image, as some scanners write a series) is a slice as a CT file is; its
    // top-level attributes give none of its geometry or scale.
    FrameGroupSet groups;
    if (!ReadFrameGroups(file, image, groups) || groups.IsEmpty()) {
      // Nothing places it, but it is a file of the series: it is left out and said, as a
      // damaged file is, and does not count among the slices (a series that loaded without it
      // still loads; it could as well be a file of another kind read as the object's class).
      if (leftOut)
        *leftOut = "have no Plane Position or Orientation, in their functional groups or "
                   "elsewhere,";
      return std::nullopt;
    }
    const FunctionalGroups* own = groups.Own(0);
    TakeFrameRecord(
        image, groups, 0,
        FrameGroup(own, (*groups.shared)[0], &FunctionalGroups::planePosition).imagePositionPatient,
        record);
    return record;
  }
  const auto& ct = static_cast<const CtImageDataRow&>(image);
  TakeSliceGeometry(ct.imageOrientationPatient, ct.imagePositionPatient, ct.pixelSpacing, record);
  const ImagePixelDataType& pixel = ct.imagePixel;
  TakePixelDescription(pixel, record);
  TakeRescale(pixel.modalityLut.rescale, record);
  TakeThickness(ct.sliceThickness, record);
  record.hasDoseAreaProduct = !ct.imageAreaDoseProduct.IsUnset();
  record.doseAreaProduct = ct.imageAreaDoseProduct.GetValue();
  return record;
}

SliceReread CompareReread(const SliceRecord& planned, const SliceRecord& read) {
  const auto same = [](const double* a, const double* b, int count) {
    return std::equal(a, a + count, b);
  };
  // Where the slice lies and what its samples are: what the stack was planned and the volume
  // made with. The dose is not compared: the load sums it from the reads of the pixels.
  const bool place =
      planned.frame == read.frame && planned.framesInFile == read.framesInFile &&
      planned.distance == read.distance && same(planned.position, read.position, 3) &&
      same(planned.orientation, read.orientation, 6) && planned.hasPosition == read.hasPosition &&
      planned.hasOrientation == read.hasOrientation &&
      same(planned.pixelSpacing, read.pixelSpacing, 2) &&
      planned.hasPixelSpacing == read.hasPixelSpacing &&
      planned.sliceThickness == read.sliceThickness &&
      planned.hasSliceThickness == read.hasSliceThickness &&
      planned.sliceThicknessUnreadable == read.sliceThicknessUnreadable &&
      planned.positionFault == read.positionFault && planned.seriesFault == read.seriesFault &&
      planned.pixelSpacingFault == read.pixelSpacingFault;
  const bool samples = planned.rows == read.rows && planned.columns == read.columns &&
                       planned.bitsAllocated == read.bitsAllocated &&
                       planned.bitsStored == read.bitsStored &&
                       planned.hasPixelRepresentation == read.hasPixelRepresentation &&
                       planned.pixelRepresentation == read.pixelRepresentation;
  if (!place || !samples) return SliceReread::Other;
  const bool values = planned.rescaleSlope == read.rescaleSlope &&
                      planned.rescaleIntercept == read.rescaleIntercept &&
                      planned.storedShift == read.storedShift;
  return values ? SliceReread::Same : SliceReread::OtherValues;
}

std::vector<uint8_t> SimpleVolumeDataSetHelper::ReadSamples(const std::string& path) {
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  const ImageDataRow* image = ReadImageFile(path, dataSet, true, 0);
  const FrameDataType* frame = image ? image->imagePixel.frames.GetFrame(0) : nullptr;
  if (!frame || frame->IsFrameIncomplete() || !frame->GetFramePixelItem(0)) return {};
  const uint8_t* samples = frame->GetFramePixelItem(0);
  return std::vector<uint8_t>(samples, samples + frame->GetFramePixelSize());
}

bool SimpleVolumeDataSetHelper::IsSameImage(const SliceRecord& kept, const SliceRecord& other) {
  // Everything but where it lies, which may differ by less than a stack's gap.
  SliceRecord placed = other;
  placed.distance = kept.distance;
  std::copy(kept.position, kept.position + 3, placed.position);
  if (CompareReread(kept, placed) != SliceReread::Same) return false;
  const std::vector<uint8_t> samples = ReadSamples(kept.path);
  return !samples.empty() && samples == ReadSamples(other.path);
}

void SimpleVolumeDataSetHelper::ForgetLastSort() { ForgetSort(); }

void SimpleVolumeDataSetHelper::TakeSelection(FileSelection selection,
                                              std::vector<std::string>& sorted) {
  m_sortedSlices = std::move(selection.slices);
  m_duplicatesNote = std::move(selection.duplicatesNote);
  m_sortNotes = std::move(selection.notes);
  m_volumesBeside = std::move(selection.volumesBeside);
  m_lastError = std::move(selection.error);
  for (const SliceRecord& slice : m_sortedSlices) sorted.push_back(slice.path);
}

bool SimpleVolumeDataSetHelper::SortInstances(const std::vector<std::string>& files,
                                              std::vector<std::string>& sorted,
                                              bool skipUnusable) {
  sorted.clear();
  m_sortedSlices.clear();
  m_lastError.clear();
  m_duplicatesNote.clear();
  m_sortNotes.clear();
  m_volumesBeside.clear();
  if (files.empty()) return false;
  const int32_t count = static_cast<int32_t>(files.size());
  SortKey key;
  const bool stamped = KeyOfSort(files, skipUnusable, m_seriesChoice, m_sopClass, key);
  FileSelection selection;
  if (stamped && RecallSort(key, selection)) {
    TakeSelection(std::move(selection), sorted);
    return ReportFilterProgress(count, count);
  }
  std::string reference;
  if (!ReadReferenceSeriesUID(files.front(), reference)) {
    m_lastError = "The first file is not a readable DICOM image.";
    return false;
  }
  // The headers are read side by side, a batch of files at a time, and taken in the order of the
  // list, as one reader would take them: of two copies of one image at one place the first is
  // kept, an unusable file is the first of the list, and each file's progress is told in turn (a
  // batch's together, after it is read), which a cancel answers.
  constexpr int32_t kBatch = 64;
  const size_t batchSize = static_cast<size_t>(std::min(count, kBatch));
  std::vector<ListedFile> listed(batchSize);
  // What a file's reading threw reaches the caller when that file's turn comes, as it did when
  // one thread read them all.
  std::vector<std::exception_ptr> thrown(batchSize);
  VolumeFileSelection choice(reference, m_seriesChoice,
                             [this](const SliceRecord& kept, const SliceRecord& other) {
                               return IsSameImage(kept, other);
                             });
  for (int32_t first = 0; first < count; first += kBatch) {
    const int32_t last = std::min(count, first + kBatch);
    ParallelForRange(last - first, 2, [&](int64_t begin, int64_t end) {
      for (int64_t k = begin; k < end; ++k) {
        const auto at = static_cast<size_t>(k);
        ListedFile& file = listed[at];
        file = ListedFile();
        file.path = files[static_cast<size_t>(first + k)];
        thrown[at] = nullptr;
        try {
          file.record = ReadSliceRecord(file.path, &file.leftOut, &file.image);
        } catch (...) {
          file.record.reset();
          thrown[at] = std::current_exception();
        }
      }
    });
    for (int32_t i = first; i < last; ++i) {
      const auto at = static_cast<size_t>(i - first);
      if (thrown[at]) std::rethrow_exception(thrown[at]);
      if (!skipUnusable && (!listed[at].record || listed[at].image.series != reference)) {
        m_lastError = "A file of the list is not a CT slice of the series: " + files[i];
        return false;
      }
      choice.Add(std::move(listed[at]));
      if (!ReportFilterProgress(i + 1, count)) return false;
    }
  }
  selection = choice.Finish();
  if (stamped) KeepSort(std::move(key), selection);
  TakeSelection(std::move(selection), sorted);
  return !m_sortedSlices.empty() || m_lastError.empty();
}

std::string SliceLabel(const SliceRecord& slice, bool capital) {
  if (slice.frame >= 0)
    return (capital ? "Frame " : "frame ") + std::to_string(slice.frame + 1);
  return (capital ? "Slice " : "slice ") + FileNameOf(slice.path);
}

std::string SlicesNamed(const std::vector<SliceRecord>& slices, const std::vector<size_t>& which,
                        bool capital) {
  const bool frames = slices.front().frame >= 0;
  if (which.size() == slices.size())
    return std::string(capital ? "The " : "the ") +
           (slices.size() == 1 ? (frames ? "frame" : "slice") : (frames ? "frames" : "slices"));
  std::string named = SliceLabel(slices[which.front()], capital);
  if (which.size() > 1)
    named += " and " + std::to_string(which.size() - 1) + (frames ? " other frame" : " other slice") +
             (which.size() > 2 ? "s" : "");
  return named;
}

std::string SimpleVolumeDataSetHelper::SortNotes() const {
  return m_sortNotes + m_duplicatesNote;
}

std::string OrientationFault(double orientation[6]) {
  double* r = orientation;
  double* c = orientation + 3;
  const double lr = Length(r), lc = Length(c);
  const double cosine =
      lr > 0 && lc > 0 ? (r[0] * c[0] + r[1] * c[1] + r[2] * c[2]) / (lr * lc) : 1.0;
  // Cosines written with a few decimals are a little off unit length and right angles: they are
  // made unit vectors; directions far from them cannot be trusted to place the slices.
  constexpr double kCosineTolerance = 0.01;
  if (!(lr > 0 && lc > 0) || !std::isfinite(cosine) || std::fabs(cosine) > 1.0 - 1e-6)
    return "has an Image Orientation (Patient) whose row and column directions give no slice "
           "normal";
  if (std::fabs(lr - 1.0) > kCosineTolerance || std::fabs(lc - 1.0) > kCosineTolerance ||
      std::fabs(cosine) > kCosineTolerance)
    return Printed("has an Image Orientation (Patient) whose directions are not unit vectors at "
                   "right angles (lengths %.4g and %.4g, %.4g degrees apart)",
                   lr, lc, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / M_PI);
  for (int k = 0; k < 3; ++k) {
    r[k] /= lr;
    c[k] /= lc;
  }
  return std::string();
}

std::string RescaleFault(double slope, double intercept, int bitsStored, bool isSigned) {
  if (std::isnan(slope)) return "has a Rescale Slope that gives no number";
  if (std::isnan(intercept)) return "has a Rescale Intercept that gives no number";
  if (slope == 0.0) return "has a Rescale Slope of 0, which gives all its samples one value";
  const int bits = std::clamp(bitsStored, 1, 32);
  const double low = isSigned ? -std::ldexp(1.0, bits - 1) : 0.0;
  const double high = isSigned ? std::ldexp(1.0, bits - 1) - 1 : std::ldexp(1.0, bits) - 1;
  // A slope so small that the whole range of the bits stored spans less than one unit (a
  // Hounsfield unit of a CT) tells no two tissues apart: the volume would show one value, as a
  // slope of 0 gives (1e-300 gives the intercept exactly). It is no image, and no other slope
  // can be put in its place.
  const double span = std::fabs(slope) * (high - low);
  if (span < 1.0)
    return Printed("has a Rescale Slope of %g, which leaves all %.0f values of its %g bits stored "
                   "less than one unit apart: they give no image",
                   slope, high - low + 1, bits);
  const double a = low * slope + intercept, b = high * slope + intercept;
  if (std::isfinite(a) && std::isfinite(b) && std::fabs(a) <= kLargestRescaledValue &&
      std::fabs(b) <= kLargestRescaledValue)
    return std::string();
  return Printed("has a damaged rescale (slope %.3g, intercept %.3g): its values would lie past ",
                slope, intercept) +
         Printed("%.3g", kLargestRescaledValue);
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
