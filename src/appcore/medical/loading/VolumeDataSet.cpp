/*
 * Fills the rows of a data set for derived volumes and images, held either as a CT image or as an
 * X-ray 3D craniofacial image. The constructor writes the instance row's defaults; after that Ct
 * and XRay3D tell the setters which kind the row is, and the same fact goes to a plain attribute
 * for CT but to an acquisition item or a functional group for X-ray 3D. SetGeometry describes the
 * pixels and empties the frame container, so it has to run before frames are added. AddImages does
 * both steps, while AddVolumeSlices and AddImageFrames only add frames.
 */
#include "appcore/medical/loading/VolumeDataSet.h"

#include <cmath>
#include <ctime>
#include <iterator>
#include <type_traits>

#include "appcore/params/VoruzoParamPrint.h"
#include "datamodel/CharSet.h"
#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/UIDGenerator.h"
#include "image/ZDBuffer.h"
#include "image/ZDVolume.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// Bits a sample occupies: the depth rounded up to whole bytes, then to a power of two bytes.
int StorageBits(int bits) { return bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 32 ? 32 : 64; }

// Replaces the contents of a keyed list with the given values under keys 0 to count - 1. The key
// type is read off the list's own container, so lists with different index types can share this
// function.
template <class List>
void SetValues(List& list, const double* values, int count) {
  using Key = typename std::decay_t<decltype(list.GetItems())>::key_type;
  // Without the reset, entries beyond count from an earlier, longer list would stay.
  list.Reset();
  for (int i = 0; i < count; ++i) list[static_cast<Key>(i)] = values[i];
}

// Technique and volumetric properties of a reformat kind: volume rendering, curved, planar,
// oblique.
struct ReformatTerms {
  VolumeBasedCalculationTechnique::Enum technique;
  VolumetricProperties::Enum properties;
};
// SetReformatAnatomy uses the reformat kind as the index here, so the order of the rows is fixed:
// kind 1 gives CurvedMPR with Distorted, and kinds 2 and 3 give the same pair.
const ReformatTerms kReformatTerms[] = {
    {VolumeBasedCalculationTechnique::VolumeRender, VolumetricProperties::Volume},
    {VolumeBasedCalculationTechnique::CurvedMPR, VolumetricProperties::Distorted},
    {VolumeBasedCalculationTechnique::MPR, VolumetricProperties::Sampled},
    {VolumeBasedCalculationTechnique::MPR, VolumetricProperties::Sampled},
};

// The anatomic plane of an axial, coronal or sagittal reformat.
struct PlaneCode {
  const char* value;
  const char* meaning;
};
// The plane orientation is the index: 0 axial, 1 coronal, 2 sagittal.
const PlaneCode kPlaneCodes[] = {
    {"G-A147", "Axial"}, {"G-A138", "Coronal"}, {"G-A145", "Sagittal"}};

// The row kind is checked before the static cast, which checks nothing itself. A null row or one
// of another kind gives null, so callers can pass any source row and branch on the result.
const CtImageDataRow* AsCt(const InstanceDataRow* row) {
  return row && row->GetRowKind() == DataRowKind::CtImage
             ? static_cast<const CtImageDataRow*>(row)
             : nullptr;
}

const XRay3DCraniofacialImageDataRow* AsXRay3D(const InstanceDataRow* row) {
  return row && row->GetRowKind() == DataRowKind::XRay3DCraniofacialImage
             ? static_cast<const XRay3DCraniofacialImageDataRow*>(row)
             : nullptr;
}

}  // namespace

VolumeDataSet::VolumeDataSet(int32_t sopClass) : SimpleVolumeDataSetHelper(true, sopClass) {
  if (m_instance) FillInstanceRow(m_instance);
}

VolumeDataSet::~VolumeDataSet() = default;

// Goes by the row family and, unlike Ct and XRay3D, does not look at m_valid; the pixel methods
// use it because they need only what image rows have in common.
ImageDataRow* VolumeDataSet::Image() const {
  return m_instance && m_instance->IsOfFamily(DataRowFamily::Image)
             ? static_cast<ImageDataRow*>(m_instance)
             : nullptr;
}

// AsCt takes and returns const because it also serves source rows that are only read. Casting the
// const away is legitimate here, since m_instance itself points to a modifiable row.
CtImageDataRow* VolumeDataSet::Ct() const {
  return m_valid ? const_cast<CtImageDataRow*>(AsCt(m_instance)) : nullptr;
}

XRay3DCraniofacialImageDataRow* VolumeDataSet::XRay3D() const {
  return m_valid ? const_cast<XRay3DCraniofacialImageDataRow*>(AsXRay3D(m_instance)) : nullptr;
}

// The backslash separates the values of the type. A CT image gets a fixed type and ignores the
// third value; an X-ray 3D image gets four values, with the given one third and RESAMPLED last, in
// both the image attribute and the shared frame type so that the two agree.
bool VolumeDataSet::SetImageType(const std::string& third) {
  if (CtImageDataRow* ct = Ct()) {
    ct->imageType.SetCode("DERIVED\\PRIMARY\\AXIAL", "\\");
    return true;
  }
  if (XRay3DCraniofacialImageDataRow* xray = XRay3D()) {
    const std::string text = "DERIVED\\PRIMARY\\" + third + "\\RESAMPLED";
    xray->imageType.SetCode(text, "\\");
    xray->sharedFunctionalGroups[0].xray3DFrameType[0].frameType.SetCode(text, "\\");
    return true;
  }
  return false;
}

// An empty description removes the one the series had, whereas an empty frame of reference UID
// leaves the present one untouched and still counts as success.
bool VolumeDataSet::SetSeriesInfo(const std::string& description, int32_t number,
                                  const std::string& frameOfReferenceUID) {
  if (!m_valid || !m_series || (!Ct() && !XRay3D())) return false;
  if (description.empty())
    m_series->seriesDescription.Reset();
  else
    m_series->seriesDescription.SetValue(description);
  m_series->seriesNumber = number;
  if (!frameOfReferenceUID.empty()) return SetFrameOfReferenceUID(frameOfReferenceUID);
  return true;
}

// The kind of the series row decides here, not that of the image row, because each of the two
// series types is cast to before its UID is written.
bool VolumeDataSet::SetFrameOfReferenceUID(const std::string& uid) {
  if (!m_valid || !m_series) return false;
  if (m_series->GetRowKind() == DataRowKind::CtSeries)
    static_cast<CtSeriesDataRow*>(m_series)->frameOfReferenceUID = uid;
  else if (m_series->GetRowKind() == DataRowKind::XRay3DCraniofacialSeries)
    static_cast<XRay3DCraniofacialSeriesDataRow*>(m_series)->frameOfReferenceUID = uid;
  else
    return false;
  return true;
}

// The output is reset first, so a false return leaves default values and nothing from an earlier
// call. An X-ray 3D source without acquisitions returns true with those same defaults; one with
// several is represented by its first.
bool VolumeDataSet::GetExposure(const InstanceDataRow* row, Exposure& exposure) {
  exposure = Exposure();
  if (const CtImageDataRow* ct = AsCt(row)) {
    exposure.kvp = ct->kvp;
    exposure.exposureTime = ct->exposureTime;
    exposure.tubeCurrent = ct->xRayTubeCurrentInuA;
    return true;
  }
  const XRay3DCraniofacialImageDataRow* xray = AsXRay3D(row);
  if (!xray) return false;
  const auto& items = xray->xRay3DAcquisitions.GetItems();
  if (items.empty()) return true;
  const auto& acquisition = items.begin()->second;
  exposure.kvp = acquisition.kvp;
  // The cast drops any fraction of the exposure time: 12.7 becomes 12.
  if (!acquisition.exposureTime.IsUnset())
    exposure.exposureTime = static_cast<int>(acquisition.exposureTime.GetValue());
  // Exposure holds the tube current in microamperes, as the CT attribute does, while the
  // acquisition item holds milliamperes: 5 mA becomes 5000.
  if (!acquisition.xRayTubeCurrent.IsUnset())
    exposure.tubeCurrent = acquisition.xRayTubeCurrent.GetValue() * 1000.0;
  return true;
}

// The counterpart of GetExposure, writing to the CT attributes or to acquisition item 0. A dose
// area product of 0 means none is known, and the attribute is then left as it was.
bool VolumeDataSet::SetExposure(const Exposure& exposure, double doseAreaProduct) {
  if (CtImageDataRow* ct = Ct()) {
    ct->kvp = exposure.kvp;
    ct->exposureTime = exposure.exposureTime;
    ct->xRayTubeCurrentInuA = exposure.tubeCurrent;
    if (doseAreaProduct != 0.0) ct->imageAreaDoseProduct = doseAreaProduct;
    return true;
  }
  XRay3DCraniofacialImageDataRow* xray = XRay3D();
  if (!xray) return false;
  auto& acquisition = xray->xRay3DAcquisitions[0];
  // Only a known KVP is written: a source without one (a CT series may leave it empty) gives
  // the acquisition none, which that sequence admits, rather than an empty one, which it does
  // not.
  if (!exposure.kvp.IsUnset()) acquisition.kvp = exposure.kvp;
  acquisition.exposureTime = exposure.exposureTime.GetValue();
  // Back from microamperes to the milliamperes of the acquisition item: 5000 becomes 5.
  acquisition.xRayTubeCurrent = exposure.tubeCurrent.GetValue() / 1000.0;
  if (doseAreaProduct != 0.0) acquisition.imageAreaDoseProduct = doseAreaProduct;
  return true;
}

bool VolumeDataSet::SetPixelSpacing(double x, double y, double z) {
  const double spacing[2] = {y, x};  // the spacing between rows comes first
  if (CtImageDataRow* ct = Ct()) {
    SetValues(ct->pixelSpacing, spacing, 2);
    ct->sliceThickness = z;
    return true;
  }
  XRay3DCraniofacialImageDataRow* xray = XRay3D();
  if (!xray) return false;
  auto& measures = xray->sharedFunctionalGroups[0].pixelMeasures[0];
  SetValues(measures.pixelSpacing, spacing, 2);
  measures.sliceThickness = z;
  return true;
}

// Leaves the image with a single window. The old windows and the lookup function are removed
// before window 0 is written, since leftovers would offer a viewer a second, contradicting display
// setting.
bool VolumeDataSet::SetVoiLut(double center, double width) {
  WindowListDataType* windows = nullptr;
  if (CtImageDataRow* ct = Ct()) {
    ct->imagePixel.voiLut.Clear();
    windows = &ct->imagePixel.voiLut.windows;
  } else if (XRay3DCraniofacialImageDataRow* xray = XRay3D()) {
    auto& lut = xray->sharedFunctionalGroups[0].frameVOILUT[0];
    lut.windows.Reset();
    lut.voiLutFunction.Reset();
    windows = &lut.windows;
  } else {
    return false;
  }
  (*windows)[0].center = center;
  (*windows)[0].width = width;
  return true;
}

// For a CT image the slope and intercept arguments are not used: the modality lookup is taken
// whole from a CT source, and stays cleared when the source is null or of another kind. They count
// only when both the source and this image are X-ray 3D.
bool VolumeDataSet::SetRescale(const InstanceDataRow* source, double slope, double intercept) {
  if (CtImageDataRow* ct = Ct()) {
    ct->imagePixel.modalityLut.Clear();
    if (const CtImageDataRow* from = AsCt(source)) ct->imagePixel.modalityLut = from->imagePixel.modalityLut;
    return true;
  }
  XRay3DCraniofacialImageDataRow* xray = XRay3D();
  if (!xray) return false;
  // A multi-frame image must carry its transformation, whatever its source: the scale the
  // values written are on. An X-ray 3D source's volume is on the scale its reader brought every
  // frame to (the shared transformation, a frame's own, or the identity where the file gives
  // none); the values of screen shots and of volumes of another kind of source are written as
  // they are, under the identity.
  auto& target = xray->sharedFunctionalGroups[0].pixelValueTransformation;
  const XRay3DCraniofacialImageDataRow* from = AsXRay3D(source);
  target[0].Clear();
  target[0].rescaleSlope = from ? slope : 1.0;
  target[0].rescaleIntercept = from ? intercept : 0.0;
  target[0].rescaleType = ModalityLUTType::Unspecified;
  if (from) {
    // The type of the values is the shared group's, else the first frame's that gives one: a
    // source whose frames carry their own transformations only has its type there.
    const RescaleDataType* given = &from->sharedFunctionalGroups[0].pixelValueTransformation[0];
    // The test comes before the step to the next frame, so the walk stops as soon as the current
    // candidate has a type. The last frame's candidate is not tested inside the loop; the
    // condition after it does that, and Unspecified stays if no candidate has one.
    for (const auto& frame : from->perFrameFunctionalGroups.GetItems()) {
      if (!given->rescaleType.IsUnset()) break;
      given = &frame.second.pixelValueTransformation[0];
    }
    if (!given->rescaleType.IsUnset()) target[0].rescaleType = given->rescaleType;
  }
  target.SetPresent(true);
  return true;
}

bool VolumeDataSet::SetImageToEquipmentMatrix(const double matrix[16]) {
  if (CtImageDataRow* ct = Ct()) return WriteMatrix4x4(matrix, ct->imageToEquipmentMappingMatrix);
  XRay3DCraniofacialImageDataRow* xray = XRay3D();
  if (!xray) return false;
  WriteMatrix4x4(matrix, xray->imageToEquipmentMappingMatrix);
  xray->equipmentCoordinateSystemIdentification = EquipmentCoordinateSystemIdentification::IsoCenter;
  return true;
}

// For CT the orientations are only kept in m_orientations and the row is not touched. For X-ray
// 3D, entry i goes to frame item i and needs six values, the row cosines followed by the column
// cosines. An entry of another length ends the call with false, with the frames before it already
// written.
bool VolumeDataSet::SetOrientations(const std::vector<std::vector<double>>& orientations) {
  if (Ct()) {
    m_orientations = orientations;
    return true;
  }
  XRay3DCraniofacialImageDataRow* xray = XRay3D();
  if (!xray) return false;
  for (size_t i = 0; i < orientations.size(); ++i) {
    if (orientations[i].size() != 6) return false;
    auto& item = xray->perFrameFunctionalGroups[static_cast<unsigned int>(i)].planeOrientation[0];
    SetValues(item.imageOrientationPatient, orientations[i].data(), 6);
  }
  return true;
}

// Works like SetOrientations, with three coordinates per frame: CT keeps the list in m_positions,
// and X-ray 3D writes entry i to frame item i. Both methods have to number the frames in the order
// in which their pixels are added.
bool VolumeDataSet::SetPositions(const std::vector<std::vector<double>>& positions) {
  if (Ct()) {
    m_positions = positions;
    return true;
  }
  XRay3DCraniofacialImageDataRow* xray = XRay3D();
  if (!xray) return false;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (positions[i].size() != 3) return false;
    auto& group = xray->perFrameFunctionalGroups[static_cast<unsigned int>(i)];
    SetValues(group.planePosition[0].imagePositionPatient, positions[i].data(), 3);
    // Every frame has its frame content item; a derived frame has nothing to put in it.
    group.frameContent.SetPresent(true);
  }
  return true;
}

// Applies to X-ray 3D images only; a CT image gives false. A reformat kind outside the table
// removes technique and properties, and a plane outside its table, such as -1, leaves the region's
// modifiers as they came from the source.
bool VolumeDataSet::SetReformatAnatomy(const InstanceDataRow* source, int32_t reformatKind,
                                       int32_t planeOrientation) {
  XRay3DCraniofacialImageDataRow* xray = XRay3D();
  if (!xray) return false;
  auto& frameType = xray->sharedFunctionalGroups[0].xray3DFrameType[0];
  if (reformatKind >= 0 && reformatKind < static_cast<int32_t>(std::size(kReformatTerms))) {
    xray->volumeBasedCalculationTechnique = kReformatTerms[reformatKind].technique;
    xray->volumetricProperties = kReformatTerms[reformatKind].properties;
  } else {
    xray->volumeBasedCalculationTechnique.Reset();
    xray->volumetricProperties.Reset();
  }
  // The frame type repeats the image's two attributes, also when they were just reset, so that
  // image and frames do not contradict each other.
  frameType.volumeBasedCalculationTechnique = xray->volumeBasedCalculationTechnique;
  frameType.volumetricProperties = xray->volumetricProperties;
  auto& anatomy = xray->sharedFunctionalGroups[0].frameAnatomy[0];
  // Copied before the source's region overwrites it, as it may have to be put back below.
  const auto defaultRegion = anatomy.anatomicRegion;
  if (const XRay3DCraniofacialImageDataRow* from = AsXRay3D(source)) {
    const auto& item = from->sharedFunctionalGroups[0].frameAnatomy[0];
    anatomy.anatomicRegion = item.anatomicRegion;
    anatomy.frameLaterality = item.frameLaterality;
  } else if (const CtImageDataRow* ct = AsCt(source)) {
    // A CT source supplies the region only; the frame laterality stays as it was.
    anatomy.anatomicRegion = ct->anatomicRegion;
  }
  // A source that names no region (most CT series) leaves the default region, the jaw: the
  // frame anatomy of a multi-frame image must name one.
  if (anatomy.anatomicRegion.IsCodeValueUnset()) anatomy.anatomicRegion = defaultRegion;
  // The plane modifier belongs to the region, so it is written last: assigning the region after it
  // would replace the modifier as well.
  if (planeOrientation >= 0 && planeOrientation < static_cast<int32_t>(std::size(kPlaneCodes))) {
    auto& modifier = anatomy.anatomicRegion.modifiers[0];
    modifier.Clear();
    SetCodeSequenceTexts(modifier, kPlaneCodes[planeOrientation].value, "SRT",
                         kPlaneCodes[planeOrientation].meaning);
  }
  return true;
}

// Writes the defaults of a new instance. Each call asks for another instance UID, so calling it
// again on a row changes the row's identity. The common image attributes are written before the
// kind is checked, so an image row of a third kind has them even though the result is false.
bool VolumeDataSet::FillInstanceRow(InstanceDataRow* row) {
  if (!row || !m_valid || !row->IsOfFamily(DataRowFamily::Image)) return false;
  auto* image = static_cast<ImageDataRow*>(row);
  // One time serves the creation date, the content date and the start of the acquisition, so the
  // three agree.
  const date_time creation(m_creationTime);
  image->instanceCreationDate = creation;
  image->sopInstanceUID = GenerateUID(2, std::string());
  image->instanceNumber = 1;
  image->specificCharacterSet = MultiCharSetDataType(CharSet::IsoIr100);
  image->contentDate = creation;
  const int kind = image->GetRowKind();
  if (kind == DataRowKind::CtImage) return true;
  if (kind != DataRowKind::XRay3DCraniofacialImage) return false;
  auto* xray = static_cast<XRay3DCraniofacialImageDataRow*>(image);
  XRay3DReconstructionDataType& reconstruction = xray->xRay3DReconstructions[0];
  reconstruction.applicationName.SetValue("Ovisa 3D module");
  reconstruction.applicationVersion.SetValue("2.4");
  // The maker and the algorithm stay those of the defaults: a reconstruction item must name both.
  reconstruction.acquisitionIndex[0] = 1;
  xray->xRay3DAcquisitions[0].startAcquisitionDateTime = creation;
  // The detector is not known here; the attribute is written empty.
  xray->xRay3DAcquisitions[0].detectorType.SetPresent(true);
  xray->qualityControlImage = BooleanDataType(std::string("NO"));
  xray->burnedInAnnotation = BooleanDataType(std::string("NO"));
  // This attribute is coded 00 and 01 instead of NO and YES; 00 says the image has not been
  // lossily compressed.
  xray->lossyImageCompression = BooleanDataType(std::string("00"));
  xray->presentationLUTShape = PresentationLUTShape::Identity;
  xray->contentQualification = ContentQualification::Product;
  return true;
}

// Describes the pixels twice, in the image attributes and in the frame container, from the same
// buffer description. Frames added earlier are dropped, and the frame type is copied from the
// image attributes as they stand at this moment.
bool VolumeDataSet::SetGeometry(const ZDBuffer2D& description, int32_t frameCount,
                                int32_t rowStride) {
  ImageDataRow* image = Image();
  if (!image) return false;
  ImagePixelDataType& pixel = image->imagePixel;
  pixel.pixelData.Reset();
  image->numberOfFrames = frameCount;
  pixel.samplesPerPixel = description.components;
  // For 12-bit samples this gives 16 bits allocated, 12 stored and 11 as the high bit, counted
  // from 0.
  pixel.bitsAllocated = StorageBits(description.bits);
  pixel.bitsStored = description.bits;
  pixel.highBit = description.bits - 1;
  pixel.rows = description.height;
  pixel.columns = description.width;
  pixel.pixelRepresentation =
      description.isUnsigned ? PixelRepresentation::UnsignedInteger : PixelRepresentation::TwosComplement;
  if (XRay3DCraniofacialImageDataRow* xray = XRay3D()) {
    if (description.components == 3) xray->pixelPresentation = PixelPresentation::Color;
    // The frames are of the image's type.
    auto& frameType = xray->sharedFunctionalGroups[0].xray3DFrameType[0];
    frameType.pixelPresentation = xray->pixelPresentation;
    frameType.frameType = xray->imageType;
    frameType.volumetricProperties = xray->volumetricProperties;
    frameType.volumeBasedCalculationTechnique = xray->volumeBasedCalculationTechnique;
    frameType.reconstructionIndex = 1;
  }
  if (description.components == 3)
    pixel.photometricInterpretation = PhotometricInterpretation::RGB;
  else if (description.components == 1)
    pixel.photometricInterpretation = PhotometricInterpretation::Monochrome2;
  else
    pixel.photometricInterpretation.Reset();
  FrameContainerDataType& frames = pixel.frames;
  frames.ClearFrames();
  frames.GetRows() = static_cast<unsigned int>(description.height);
  frames.GetColumns() = static_cast<unsigned int>(description.width);
  frames.GetRowStride() = rowStride;
  frames.GetBitsAllocated() = static_cast<unsigned int>(StorageBits(description.bits));
  frames.GetBitsStored() = static_cast<unsigned int>(description.bits);
  frames.GetSamplesPerPixel() = static_cast<unsigned int>(description.components);
  // Planar, because AddFrameFromImage hands over each component as a plane of its own.
  frames.GetInterlacing() = Interlacing::Planar;
  return true;
}

// Appends one frame at the end of the container, with one pixel item per component and at most
// four. If an item is refused, the result is false but the frame that was just added stays.
bool VolumeDataSet::AddFrameFromImage(const ZDBuffer2D& source) {
  ImageDataRow* image = Image();
  if (!image || source.components == 0) return false;
  FrameContainerDataType& frames = image->imagePixel.frames;
  FrameDataType* frame = frames.AddFrame(frames.GetFrameCount());
  if (!frame) return false;
  // The stride counts bytes per row, padding included: 512 rows of 1024 bytes make 524288. The
  // product is formed in 64 bits.
  const uint64_t planeBytes = static_cast<uint64_t>(source.height) * source.stride;
  for (int plane = 0; plane < source.components && plane < 4; ++plane)
    if (!frame->SetFramePixelItem(source.planes[plane], planeBytes, static_cast<uint32_t>(plane),
                                  false))
      return false;
  return true;
}

// Adds the slices in increasing z, so frame i is slice i when the container starts empty. The
// geometry is not set here and has to be in place already.
bool VolumeDataSet::AddVolumeSlices(const ZDVolume& volume) {
  for (int32_t z = 0; z < volume.depth; ++z) {
    ZDBuffer2D slice;
    if (!volume.GetSliceBuffer(slice, z) || !AddFrameFromImage(slice)) return false;
  }
  // Reached only when every slice was added; after a failure the slice members keep their former
  // values. Size and stride are equal because the slices follow each other without a gap.
  m_sliceBase = volume.voxels;
  m_sliceStride = static_cast<int>(volume.SliceBytes());
  m_sliceSize = m_sliceStride;
  return true;
}

// Size, depth and stride are taken from the first image for the whole set, so the other images
// have to share them. An empty list or a null first image is refused before the existing frames
// are cleared.
bool VolumeDataSet::AddImages(const std::vector<const ZDBuffer2D*>& images) {
  if (images.empty() || !images.front()) return false;
  if (!SetGeometry(*images.front(), static_cast<int32_t>(images.size()), images.front()->stride))
    return false;
  return AddImageFrames(images);
}

// Stops at the first null or refused image; the frames added before it remain in the container.
bool VolumeDataSet::AddImageFrames(const std::vector<const ZDBuffer2D*>& images) {
  for (const ZDBuffer2D* image : images)
    if (!image || !AddFrameFromImage(*image)) return false;
  return true;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
