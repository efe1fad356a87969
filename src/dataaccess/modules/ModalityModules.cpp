// The modules of the image kinds (CT, CR, DX and intra-oral, VL, X-ray 3D craniofacial with its
// functional groups) and the presentation state module.
#include <cmath>
#include <limits>
#include <type_traits>

#include "dataaccess/modules/AttributeMapping.h"
#include "dataaccess/modules/CodeItems.h"
#include "dataaccess/modules/DicomModules.h"
#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

using namespace ModuleAttribute;
using MappingFlag::Private;
using MappingFlag::ReadOnly;
using MappingFlag::WriteOnly;

// The private blocks of the modules, each written after its creator.
enum Block : uint8_t {
  // The numbers tie a mapping row to the PrivateBlockRule with the same number. They have to
  // differ within one rule table, while CT images, X-ray 3D acquisition items and DX images can
  // each use kProgramBlock through a table of their own.
  kProgramBlock = 1,    // acquisition program (DX: with zones, panoramic and arch values)
  kSensorBlock = 2,     // DX sensor values, source projection and tilt matrix
  kHeadClampBlock = 3,  // DX head clamp ring
  kIsocenterBlock = 4,  // DX isocenter projection in decimal
  kHolderBlock = 5,     // CR plate holder, under the second creator
  kTovrelaBlock = 6,    // intra-oral sensor positioning
};

// A double as an integer attribute: truncated toward zero and kept within the integer range.
int TruncateToInt(double value) {
  // Truncation drops the fraction on either side of zero: 7.9 gives 7 and -7.9 gives -7, where a
  // floor would give -8.
  const double truncated = std::trunc(value);
  // The negated comparison matters for NaN: comparing it gives false, so NaN ends here as the
  // integer minimum. Written as `<=`, the test would let NaN through to the cast, which is
  // undefined for a value that an int can't hold.
  if (!(truncated > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  // The upper bound works the same way: 3e9 or positive infinity becomes the integer maximum, so
  // the cast below sees nothing but values inside the range.
  if (!(truncated < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(truncated);
}

// X-Ray Tube Current in uA as the milliampere integer of X-ray Tube Current (0018,1151).
bool WriteTubeCurrentInmA(DicomFileDataAdapter& adapter, const NumberDataType<double>& microamps,
                          DicomDataElement* parent) {
  // The fraction goes first, then the integer division drops the remainder: 12500.7 uA becomes
  // 12500 and then 12 mA. A current below 1000 uA is written as 0 mA.
  const NumberDataType<int> milliamps(TruncateToInt(microamps.GetValue()) / 1000);
  return adapter.WriteElement(XRayTubeCurrent, milliamps, parent);
}

// X-Ray Tube Current in uA; files that give only X-ray Tube Current (mA) read it in
// microamperes.
template <class Row>
bool ReadTubeCurrent(DicomFileDataAdapter& adapter, Row& row, const AttributeMapping<Row>& mapping,
                     DicomDataElement* parent) {
  // Both reads below fill this one member of the row, so it holds milliamperes for a moment when
  // the second attribute is used.
  NumberDataType<double>& microamps = row.xRayTubeCurrentInuA;
  // A false return means that the read failed and ends the module. An attribute that gave no value
  // shows as an unset number after a successful read, which is what leads to the fallback.
  if (!adapter.ReadElement(mapping.id, microamps, parent)) return false;
  if (!microamps.IsUnset()) return true;
  if (!adapter.ReadElement(XRayTubeCurrent, microamps, parent)) return false;
  // The value just read is in milliamperes, so 8 becomes 8000. The test keeps a current that
  // neither attribute supplied unset instead of turning it into a number.
  if (!microamps.IsUnset()) microamps = microamps.GetValue() * 1000.0;
  return true;
}

// A set tube current as milliamperes, followed by the microampere attribute when `InMicroamps`.
template <class Row, bool InMicroamps>
bool WriteTubeCurrent(DicomFileDataAdapter& adapter, const Row& row,
                      const AttributeMapping<Row>& mapping, DicomDataElement* parent) {
  // An unset current counts as success and leaves out both attributes, so no 0 mA is written for
  // an unknown current.
  if (row.xRayTubeCurrentInuA.IsUnset()) return true;
  if (!WriteTubeCurrentInmA(adapter, row.xRayTubeCurrentInuA, parent)) return false;
  // CT uses this writer with `InMicroamps` true and gets both attributes. CR uses it with false,
  // and the short circuit then returns true without writing the mapped attribute, so a CR current
  // comes back through the milliampere fallback of ReadTubeCurrent, in whole milliamperes.
  return !InMicroamps || adapter.WriteElement(mapping.id, row.xRayTubeCurrentInuA, parent);
}

// The attribute and the reader with its fallback are fixed here, and the table chooses the writer:
// CT and CR pass WriteTubeCurrent, while DX passes the plain value writer and so gets no separate
// milliampere attribute.
template <class Row>
constexpr AttributeMapping<Row> MapTubeCurrent(typename AttributeMapping<Row>::Writer write) {
  return MapWith<Row>(XRayTubeCurrentInuA, &ReadTubeCurrent<Row>, write);
}

// The anatomic sequences of every image kind, by the member that holds them.
template <auto Member>
constexpr auto MapRegion() {
  return MapThrough<Member, &ReadAnatomicRegion, &WriteAnatomicRegion>(AnatomicRegionSequence);
}

template <auto Member>
constexpr auto MapTeeth() {
  return MapThrough<Member, &ReadTeeth, &WriteTeeth>(PrimaryAnatomicStructureSequence);
}

// The row parameter has no name because the result doesn't depend on it: the sequence goes out
// without items. It stays in the signature so that the function fits the writer pointer of a
// mapping.
template <class Row>
bool WriteAcquisitionContext(DicomFileDataAdapter& adapter, const Row&,
                             const AttributeMapping<Row>& mapping, DicomDataElement* parent) {
  return adapter.WriteEmptySequence(mapping.id, parent);
}

// There is no reader to call, so the null pointer and WriteOnly belong together. DX and VL take
// the empty sequence from this mapping; the X-ray 3D module writes its own at the end of
// WriteXRay3DImageModule.
template <class Row>
constexpr AttributeMapping<Row> MapAcquisitionContext() {
  return MapWith<Row>(AcquisitionContextSequence, nullptr, &WriteAcquisitionContext<Row>,
                      WriteOnly);
}

// The program number alone decides. A row with a program UID, zones or arch values but no number
// doesn't meet the condition of the program block.
template <class Row>
bool HasProgramNumber(const Row& row) {
  return !row.acquisitionProgramNumber.IsUnset();
}

// The acquisition program (the maker's private block) and the detector, with which a CT image
// and an X-ray 3D acquisition item both end.
template <class Owner>
const AttributeMapping<Owner> kProgramAndDetector[] = {
    Map<&Owner::acquisitionProgramNumber, Owner>(Zedidu_ProgramNumber, Private, kProgramBlock),
    Map<&Owner::acquisitionProgramUID, Owner>(Zedidu_ProgramUID, Private, kProgramBlock),
    Map<&Owner::detectorType, Owner>(DetectorType),
    Map<&Owner::detectorID, Owner>(DetectorID),
    Map<&Owner::detectorManufacturerName, Owner>(DetectorManufacturerName),
    Map<&Owner::detectorManufacturerModelName, Owner>(DetectorManufacturerModelName),
    Map<&Owner::dateOfLastDetectorCalibration, Owner>(DateOfLastDetectorCalibration),
};

// CT images and X-ray 3D acquisition items share this single rule. DX repeats it in kDxBlocks,
// because its table has more blocks to describe.
template <class Owner>
const PrivateBlockRule<Owner> kProgramBlockRule[] = {
    {kProgramBlock, kMakersPrivateCreator, &HasProgramNumber<Owner>},
};

// Taking the table as an array reference lets the compiler deduce its length. `Owner` must have
// the program and detector members named in kProgramAndDetector, or the instantiation fails to
// compile.
template <class Owner, std::size_t N>
bool ReadWithProgramAndDetector(DicomFileDataAdapter& adapter, Owner& owner,
                                const AttributeMapping<Owner> (&table)[N],
                                DicomDataElement* parent) {
  // The module's own table comes first and the shared one is skipped when it fails, so after a
  // false return the owner may be filled in part.
  return ReadMappings(adapter, owner, table, parent) &&
         ReadMappings(adapter, owner, kProgramAndDetector<Owner>, parent);
}

// The block rules go with the second call alone. Private rows that need a creator therefore belong
// in kProgramAndDetector and not in `table`; the CT and acquisition tables passed here have none.
template <class Owner, std::size_t N>
bool WriteWithProgramAndDetector(DicomFileDataAdapter& adapter, const Owner& owner,
                                 const AttributeMapping<Owner> (&table)[N],
                                 DicomDataElement* parent) {
  return WriteMappings(adapter, owner, table, parent) &&
         WriteMappings(adapter, owner, kProgramAndDetector<Owner>, parent,
                       kProgramBlockRule<Owner>);
}

// ---- CT

const AttributeMapping<CtImageDataRow> kCtImageModule[] = {
    Map<&CtImageDataRow::pixelSpacing>(PixelSpacing),
    Map<&CtImageDataRow::imageOrientationPatient>(ImageOrientationPatient),
    Map<&CtImageDataRow::imagePositionPatient>(ImagePositionPatient),
    Map<&CtImageDataRow::sliceThickness>(SliceThickness),
    Map<&CtImageDataRow::sliceLocation>(SliceLocation),
    Map<&CtImageDataRow::kvp>(KVP),
    Map<&CtImageDataRow::exposureTime>(ExposureTime),
    Map<&CtImageDataRow::imageAreaDoseProduct>(ImageAndFluoroscopyAreaDoseProduct),
    MapTubeCurrent<CtImageDataRow>(&WriteTubeCurrent<CtImageDataRow, true>),
    MapRegion<&CtImageDataRow::anatomicRegion>(),
    MapTeeth<&CtImageDataRow::teeth>(),
    Map<&CtImageDataRow::imageToEquipmentMappingMatrix>(ImageToEquipmentMappingMatrix),
};

// ---- CR

const AttributeMapping<CrImageDataRow> kCrImageModule[] = {
    Map<&CrImageDataRow::imagerPixelSpacing>(ImagerPixelSpacing),
    Map<&CrImageDataRow::kvp>(KVP),
    Map<&CrImageDataRow::exposureTime>(ExposureTime),
    MapTubeCurrent<CrImageDataRow>(&WriteTubeCurrent<CrImageDataRow, false>),
    MapRegion<&CrImageDataRow::anatomicRegion>(),
    MapTeeth<&CrImageDataRow::teeth>(),
    Map<&CrImageDataRow::pixelSpacing>(PixelSpacing),
    Map<&CrImageDataRow::pixelSpacingCalibrationType>(PixelSpacingCalibrationType),
    Map<&CrImageDataRow::pixelSpacingCalibrationDescription>(PixelSpacingCalibrationDescription),
    Map<&CrImageDataRow::holderType>(Yuxo_HolderType, Private, kHolderBlock),
    Map<&CrImageDataRow::holderPosition>(Yuxo_HolderPosition, Private, kHolderBlock),
    Map<&CrImageDataRow::imageEnhancedLUT>(Zedidu_Ovisa6EnhancedLUT, Private | ReadOnly),
    Map<&CrImageDataRow::imagePanoContrastMode>(Zedidu_Ovisa6PanoContrastMode, Private | ReadOnly),
};

// A PrivateBlockRule takes its condition as a function of the row, so a block that doesn't depend
// on the row needs a function that ignores it.
bool Always(const CrImageDataRow&) {
  return true;
}

// A CR image always carries the holder block's creator, also without holder values.
const PrivateBlockRule<CrImageDataRow> kCrBlocks[] = {
    {kHolderBlock, kHolderPrivateCreator, &Always},
};

// ---- DX and intra-oral

bool WriteExposureTimes(DicomFileDataAdapter& adapter, const DxImageDataRow& row,
                        const AttributeMapping<DxImageDataRow>& mapping, DicomDataElement* parent) {
  // One value fills two attributes: 125 ms goes to Exposure Time and again to the mapped
  // attribute. ReadDxImageModule turns to the first when the mapped one gave nothing.
  return adapter.WriteElement(ExposureTime, row.exposureTimeInMs, parent) &&
         adapter.WriteElement(mapping.id, row.exposureTimeInMs, parent);
}

// The number of zones goes ahead of the zone list and is taken from the list itself, so the two
// agree: three zones give the count 3 and then the three values.
bool WriteImageZones(DicomFileDataAdapter& adapter, const DxImageDataRow& row,
                     const AttributeMapping<DxImageDataRow>& mapping, DicomDataElement* parent) {
  const uint32_t count = row.imageZones.GetCount();
  // Without zones neither attribute is written, so a count of 0 is never put in the file.
  if (count == 0) return true;
  const NumberDataType<int> zoneCount(static_cast<int>(count));
  return adapter.WriteElement(Zedidu_NumberOfImageZones, zoneCount, parent) &&
         adapter.WriteElement(mapping.id, row.imageZones, parent);
}

// The decimal isocenter projection, then the standard integer one it stands for.
bool WriteIsocenterProjection(DicomFileDataAdapter& adapter, const DxImageDataRow& row,
                              const AttributeMapping<DxImageDataRow>& mapping,
                              DicomDataElement* parent) {
  // The mapped private attribute keeps the full decimal value. It goes first, and a failure here
  // leaves the integer attribute unwritten too.
  if (!adapter.WriteElement(mapping.id, row.isocenterProjectionPosition, parent)) return false;
  IntListDataType position;
  for (unsigned int i = 0; i < 2; ++i) {
    const NumberDataType<double>& decimal = row.isocenterProjectionPosition.Get(i);
    // Each coordinate is handled separately, so an unset one isn't turned into 0. A value of 12.7
    // is written as 12; a reader that has just the integer gets 12.5 from ReadIsocenterFallback,
    // the pixel centre and not the exact position.
    if (!decimal.IsUnset()) position[i] = TruncateToInt(decimal.GetValue());
  }
  return adapter.WriteElement(PositionOfIsocenterProjection, position, parent);
}

// Plain DX and intra-oral images both go through this table; the intra-oral rows follow from
// kIntraOralModule. Exposure time, zones and isocenter have writers of their own because each puts
// out a second attribute beside the mapped one. A row added with a private block needs a rule with
// that number in kDxBlocks, and the condition there should cover the new value.
const AttributeMapping<DxImageDataRow> kDxImageModule[] = {
    Map<&DxImageDataRow::imageLaterality>(ImageLaterality),
    MapRegion<&DxImageDataRow::anatomicRegion>(),
    Map<&DxImageDataRow::pixelIntensityRelationship>(PixelIntensityRelationship),
    Map<&DxImageDataRow::pixelIntensityRelationshipSign>(PixelIntensityRelationshipSign),
    Map<&DxImageDataRow::calibrationImage>(CalibrationImage),
    Map<&DxImageDataRow::acquisitionDeviceProcessingCode>(AcquisitionDeviceProcessingCode),
    Map<&DxImageDataRow::positionerType>(PositionerType),
    Map<&DxImageDataRow::positionerPrimaryAngle>(PositionerPrimaryAngle),
    Map<&DxImageDataRow::positionerSecondaryAngle>(PositionerSecondaryAngle),
    Map<&DxImageDataRow::kvp>(KVP),
    MapWrittenWith<&DxImageDataRow::exposureTimeInMs>(ExposureTimeInms, &WriteExposureTimes),
    Map<&DxImageDataRow::imageAreaDoseProduct>(ImageAndFluoroscopyAreaDoseProduct),
    MapTubeCurrent<DxImageDataRow>(
        &MappingDetail::WriteValue<DxImageDataRow, &DxImageDataRow::xRayTubeCurrentInuA>),
    Map<&DxImageDataRow::relativeXRayExposure>(RelativeXRayExposure),
    Map<&DxImageDataRow::collimatorShape>(CollimatorShape),
    Map<&DxImageDataRow::collimatorLeftVerticalEdge>(CollimatorLeftVerticalEdge),
    Map<&DxImageDataRow::collimatorRightVerticalEdge>(CollimatorRightVerticalEdge),
    Map<&DxImageDataRow::collimatorUpperHorizontalEdge>(CollimatorUpperHorizontalEdge),
    Map<&DxImageDataRow::collimatorLowerHorizontalEdge>(CollimatorLowerHorizontalEdge),
    Map<&DxImageDataRow::centerOfCircularCollimator>(CenterOfCircularCollimator),
    Map<&DxImageDataRow::radiusOfCircularCollimator>(RadiusOfCircularCollimator),
    Map<&DxImageDataRow::verticesOfThePolygonalCollimator>(VerticesOfThePolygonalCollimator),
    Map<&DxImageDataRow::acquisitionProgramNumber>(Zedidu_ProgramNumber, Private, kProgramBlock),
    Map<&DxImageDataRow::acquisitionProgramUID>(Zedidu_ProgramUID, Private, kProgramBlock),
    MapWrittenWith<&DxImageDataRow::imageZones>(Zedidu_ImageZones, &WriteImageZones, Private,
                                                kProgramBlock),
    Map<&DxImageDataRow::panoramicImageType>(Zedidu_PanoramicImageType, Private, kProgramBlock),
    Map<&DxImageDataRow::panoramicAcquisitionMode>(Zedidu_PanoramicAcquisitionMode, Private,
                                                   kProgramBlock),
    Map<&DxImageDataRow::dentalArchType>(Zedidu_DentalArchType, Private, kProgramBlock),
    Map<&DxImageDataRow::dentalArchSize>(Zedidu_DentalArchSize, Private, kProgramBlock),
    Map<&DxImageDataRow::dentalArchShape>(Zedidu_DentalArchShape, Private, kProgramBlock),
    Map<&DxImageDataRow::imageLayerPosition>(Zedidu_ImageLayerPosition, Private, kProgramBlock),
    Map<&DxImageDataRow::trajectoryVersion>(Zedidu_TrajectoryVersion, Private, kProgramBlock),
    Map<&DxImageDataRow::sensorVDarkValue>(Zedidu_DarkValue, Private, kSensorBlock),
    Map<&DxImageDataRow::sensorVSatValue>(Zedidu_SaturationValue, Private, kSensorBlock),
    Map<&DxImageDataRow::positionOfSourceProjection>(Zedidu_PositionOfSourceProjection, Private,
                                                     kSensorBlock),
    Map<&DxImageDataRow::sourceDetectorTiltMatrix>(Zedidu_SourceDetectorTiltMatrix, Private,
                                                   kSensorBlock),
    Map<&DxImageDataRow::distanceSourceToIsocenter>(DistanceSourceToIsocenter),
    Map<&DxImageDataRow::distanceSourceToDetector>(DistanceSourceToDetector),
    Map<&DxImageDataRow::headClampRingPosition>(Zedidu_HeadClampRingPosition, Private,
                                                kHeadClampBlock),
    Map<&DxImageDataRow::imageToEquipmentMappingMatrix>(ImageToEquipmentMappingMatrix),
    MapWrittenWith<&DxImageDataRow::isocenterProjectionPosition>(
        Zedidu_PositionOfIsocenterProjection, &WriteIsocenterProjection, Private, kIsocenterBlock),
    Map<&DxImageDataRow::positionerIsocenterDetectorRotationAngle>(
        PositionerIsocenterDetectorRotationAngle),
    Map<&DxImageDataRow::imagePanoContrastMode>(Zedidu_Ovisa6PanoContrastMode, Private | ReadOnly),
    MapAcquisitionContext<DxImageDataRow>(),
};

// One of the four values is enough to call for the block. The conditions mirror the kSensorBlock
// rows of kDxImageModule: numbers are tested with IsUnset, lists with IsNull. A new row in that
// block needs its test here, or a file with that value alone would not meet the condition.
bool HasSensorValues(const DxImageDataRow& row) {
  return !row.sensorVDarkValue.IsUnset() || !row.sensorVSatValue.IsUnset() ||
         !row.positionOfSourceProjection.IsNull() || !row.sourceDetectorTiltMatrix.IsNull();
}

// The ring position is the sole value mapped to its block, so the block depends on it alone.
bool HasHeadClampRing(const DxImageDataRow& row) {
  return !row.headClampRingPosition.IsNull();
}

// This looks at the decimal list as a whole, so a list with one coordinate set can still call for
// the block; WriteIsocenterProjection deals with the coordinates one by one.
bool HasIsocenterProjection(const DxImageDataRow& row) {
  return !row.isocenterProjectionPosition.IsNull();
}

// Each block number used in kDxImageModule has its rule here. All four share one creator but have
// separate conditions, so a row with sensor values and no head clamp ring calls for the sensor
// block without the ring's. The contrast mode row names no block because it is read and not
// written.
const PrivateBlockRule<DxImageDataRow> kDxBlocks[] = {
    {kProgramBlock, kMakersPrivateCreator, &HasProgramNumber<DxImageDataRow>},
    {kSensorBlock, kMakersPrivateCreator, &HasSensorValues},
    {kHeadClampBlock, kMakersPrivateCreator, &HasHeadClampRing},
    {kIsocenterBlock, kMakersPrivateCreator, &HasIsocenterProjection},
};

// Files without the decimal isocenter give the integer one; its pixel centre is half a pixel on.
bool ReadIsocenterFallback(DicomFileDataAdapter& adapter, DxImageDataRow& row) {
  // The table must have been read before this runs: a decimal position found there wins, and the
  // integer attribute isn't looked at.
  if (!row.isocenterProjectionPosition.IsNull()) return true;
  IntListDataType position;
  if (!adapter.ReadElement(PositionOfIsocenterProjection, position, nullptr)) return false;
  for (unsigned int i = 0; i < 2; ++i) {
    const NumberDataType<int>& value = position.Get(i);
    // A coordinate missing from the integer attribute stays unset instead of becoming 0.5. A
    // stored 511 becomes 511.5, the middle of pixel 511.
    if (!value.IsUnset())
      row.isocenterProjectionPosition[i] = static_cast<double>(value.GetValue()) + 0.5;
  }
  return true;
}

// These rows come on top of kDxImageModule for intra-oral rows. The teeth are mapped here and not
// in the DX table, so a plain DX image carries an anatomic region but no teeth sequence.
const AttributeMapping<IoImageDataRow> kIntraOralModule[] = {
    MapTeeth<&IoImageDataRow::teeth>(),
    Map<&IoImageDataRow::tovrelaInformation>(Zedidu_JuxTovrelaInformation, Private, kTovrelaBlock),
    Map<&IoImageDataRow::imageEnhancedLUT>(Zedidu_Ovisa6EnhancedLUT, Private | ReadOnly),
};

// The six values are one record; anything else is not written.
bool HasTovrelaRecord(const IoImageDataRow& row) {
  return row.tovrelaInformation.GetCount() == JuxTovrelaInformation::kValueCount;
}

// The condition takes an IoImageDataRow, so the rule can't stand in kDxBlocks. It goes with the
// second write pass of WriteDxImageModule.
const PrivateBlockRule<IoImageDataRow> kIntraOralBlocks[] = {
    {kTovrelaBlock, kMakersPrivateCreator, &HasTovrelaRecord},
};

// ---- VL

const AttributeMapping<VlImageDataRow> kVlImageModule[] = {
    MapRegion<&VlImageDataRow::anatomicRegion>(),
    MapTeeth<&VlImageDataRow::teeth>(),
    MapAcquisitionContext<VlImageDataRow>(),
};

// ---- X-ray 3D craniofacial

using Reconstruction = XRay3DReconstructionDataType;
using Acquisition = XRay3DCraniofacialAcquisitionDataType;
using FunctionalGroups = XRay3DCraniofacialFunctionalGroupsDataType;
using XRay3DRow = XRay3DCraniofacialImageDataRow;

// ReadTableItem and WriteTableItem take this table as a template argument by reference, which
// needs an object with static storage. The same holds for the item tables of the functional groups
// below.
const AttributeMapping<Reconstruction> kReconstructionItem[] = {
    Map<&Reconstruction::reconstructionDescription>(ReconstructionDescription),
    Map<&Reconstruction::applicationName>(ApplicationName),
    Map<&Reconstruction::applicationVersion>(ApplicationVersion),
    Map<&Reconstruction::applicationManufacturer>(ApplicationManufacturer),
    Map<&Reconstruction::algorithmType>(AlgorithmType),
    Map<&Reconstruction::algorithmDescription>(AlgorithmDescription),
    Map<&Reconstruction::acquisitionIndex>(AcquisitionIndex),
};

// The tube current is mapped directly to the milliampere attribute here, without the microampere
// conversion that the CT, CR and DX rows use. Program and detector follow from kProgramAndDetector
// through ReadAcquisition and WriteAcquisition.
const AttributeMapping<Acquisition> kAcquisitionItem[] = {
    Map<&Acquisition::kvp>(KVP),
    Map<&Acquisition::xRayTubeCurrent>(XRayTubeCurrentInmA),
    Map<&Acquisition::exposureTime>(ExposureTimeInms),
    Map<&Acquisition::imageAreaDoseProduct>(ImageAndFluoroscopyAreaDoseProduct),
    Map<&Acquisition::startAcquisitionDateTime>(StartAcquisitionDateTime),
    Map<&Acquisition::acquisitionNumber>(AcquisitionNumber),
};

// An acquisition item is spread over two tables, while ReadTableItem handles one, so the sequence
// needs this reader. `parent` is the sequence item, which keeps the attributes of one acquisition
// apart from those of the next.
bool ReadAcquisition(DicomFileDataAdapter& adapter, Acquisition& item, DicomDataElement* parent) {
  return ReadWithProgramAndDetector(adapter, item, kAcquisitionItem, parent);
}

// WriteXRay3DImageModule passes this to WriteSequence itself; the row in kXRay3DImageModule is
// read-only and has no writer.
bool WriteAcquisition(DicomFileDataAdapter& adapter, const Acquisition& item,
                      DicomDataElement* parent) {
  return WriteWithProgramAndDetector(adapter, item, kAcquisitionItem, parent);
}

// The items of the functional groups.
const AttributeMapping<FrameContentDataType> kFrameContentItem[] = {
    Map<&FrameContentDataType::frameComments>(FrameComments),
};

// This table serves reading alone, since kAdapterWritesItem sends the writing of pixel measures to
// the adapter. A row added here would be read, but the adapter's own writer decides what goes out.
// Plane position, plane orientation and frame type work the same way.
const AttributeMapping<PixelMeasuresDataType> kPixelMeasuresItem[] = {
    Map<&PixelMeasuresDataType::pixelSpacing>(PixelSpacing),
    Map<&PixelMeasuresDataType::sliceThickness>(SliceThickness),
};

const AttributeMapping<PlanePositionDataType> kPlanePositionItem[] = {
    Map<&PlanePositionDataType::imagePositionPatient>(ImagePositionPatient),
};

const AttributeMapping<PlaneOrientationDataType> kPlaneOrientationItem[] = {
    Map<&PlaneOrientationDataType::imageOrientationPatient>(ImageOrientationPatient),
};

// Laterality, region and teeth of the frame are nested in this one item. It is written from this
// table, so a new row takes effect in both directions.
const AttributeMapping<FrameAnatomyDataType> kFrameAnatomyItem[] = {
    Map<&FrameAnatomyDataType::frameLaterality>(FrameLaterality),
    MapRegion<&FrameAnatomyDataType::anatomicRegion>(),
    MapTeeth<&FrameAnatomyDataType::primaryAnatomicStructures>(),
};

// ReadXRay3DImageModule copies the windows and the function from the shared item of this kind into
// the image pixel values of the row.
const AttributeMapping<FrameVOILUTDataType> kFrameVoiLutItem[] = {
    MapThrough<&FrameVOILUTDataType::windows, &ReadWindows, &WriteWindows>(WindowCenter),
    Map<&FrameVOILUTDataType::voiLutFunction>(VOILUTFunction),
};

// Pixel presentation, volumetric properties and calculation technique also stand at the top level
// of the image through kXRay3DImageModule. The two places are mapped to separate members, and
// nothing here keeps them equal.
const AttributeMapping<XRay3DFrameTypeDataType> kFrameTypeItem[] = {
    Map<&XRay3DFrameTypeDataType::frameType>(FrameType),
    Map<&XRay3DFrameTypeDataType::pixelPresentation>(PixelPresentation),
    Map<&XRay3DFrameTypeDataType::volumetricProperties>(VolumetricProperties),
    Map<&XRay3DFrameTypeDataType::volumeBasedCalculationTechnique>(VolumeBasedCalculationTechnique),
    Map<&XRay3DFrameTypeDataType::reconstructionIndex>(ReconstructionIndex),
};

// One functional group of an item: its sequence, the member that holds it and the item table.
struct GroupSequence {
  int32_t sequenceId;
  bool shared;    // in the shared item
  bool perFrame;  // in a per-frame item
  // Both functions take the whole set of groups: which member they work on is fixed in the
  // function itself, so ReadFunctionalGroup and WriteFunctionalGroup can call entries of different
  // item types in one loop.
  bool (*read)(DicomFileDataAdapter&, FunctionalGroups&, DicomDataElement*);
  bool (*write)(DicomFileDataAdapter&, const FunctionalGroups&, DicomDataElement*);
};

// Sequence, member and table are template arguments, so each instance has the plain signature that
// GroupSequence::read stores, with no state to carry along.
template <int32_t SequenceId, class Item,
          SingleSequenceItemDataType<Item> FunctionalGroups::*Member, const auto& Table>
bool ReadGroupSequence(DicomFileDataAdapter& adapter, FunctionalGroups& groups,
                       DicomDataElement* parent) {
  return adapter.ReadSequenceItem(SequenceId, groups.*Member, parent, &ReadTableItem<Table>);
}

// The items the adapter has a one-item sequence writer of its own for; the others are written
// from their table.
template <class Item>
constexpr bool kAdapterWritesItem = std::is_same<Item, PixelMeasuresDataType>::value ||
                                    std::is_same<Item, PlanePositionDataType>::value ||
                                    std::is_same<Item, PlaneOrientationDataType>::value ||
                                    std::is_same<Item, XRay3DFrameTypeDataType>::value;

template <int32_t SequenceId, class Item,
          SingleSequenceItemDataType<Item> FunctionalGroups::*Member, const auto& Table>
bool WriteGroupSequence(DicomFileDataAdapter& adapter, const FunctionalGroups& groups,
                        DicomDataElement* parent) {
  // The branch is chosen at compile time and the other one is not instantiated. An item type
  // without an adapter writer thus compiles, and a type gets one only by being listed in
  // kAdapterWritesItem.
  if constexpr (kAdapterWritesItem<Item>)
    return adapter.WriteElement(SequenceId, groups.*Member, parent);
  else
    return adapter.WriteSequenceItem(SequenceId, groups.*Member, parent, &WriteTableItem<Table>);
}

// Pixel Value Transformation: the rescale item, read and written by the adapter.
bool ReadRescaleGroup(DicomFileDataAdapter& adapter, FunctionalGroups& groups,
                      DicomDataElement* parent) {
  return adapter.ReadElement(PixelValueTransformationSequence, groups.pixelValueTransformation,
                             parent);
}

// This group has no item table, so it can't be built with Group; kFunctionalGroups names the two
// rescale functions directly.
bool WriteRescaleGroup(DicomFileDataAdapter& adapter, const FunctionalGroups& groups,
                       DicomDataElement* parent) {
  return adapter.WriteElement(PixelValueTransformationSequence, groups.pixelValueTransformation,
                              parent);
}

// Reader and writer are made from the same arguments, so an entry can't read one sequence or
// member and write another.
template <int32_t SequenceId, class Item,
          SingleSequenceItemDataType<Item> FunctionalGroups::*Member, const auto& Table>
constexpr GroupSequence Group(bool shared, bool perFrame) {
  return {SequenceId, shared, perFrame, &ReadGroupSequence<SequenceId, Item, Member, Table>,
          &WriteGroupSequence<SequenceId, Item, Member, Table>};
}

// In item order; a shared item holds the groups marked shared, a per-frame item the others.
const GroupSequence kFunctionalGroups[] = {
    Group<PixelMeasuresSequence, PixelMeasuresDataType, &FunctionalGroups::pixelMeasures,
          kPixelMeasuresItem>(true, true),
    Group<FrameContentSequence, FrameContentDataType, &FunctionalGroups::frameContent,
          kFrameContentItem>(false, true),
    Group<PlanePositionSequence, PlanePositionDataType, &FunctionalGroups::planePosition,
          kPlanePositionItem>(true, true),
    Group<PlaneOrientationSequence, PlaneOrientationDataType, &FunctionalGroups::planeOrientation,
          kPlaneOrientationItem>(true, true),
    Group<FrameAnatomySequence, FrameAnatomyDataType, &FunctionalGroups::frameAnatomy,
          kFrameAnatomyItem>(true, false),
    Group<FrameVOILUTSequence, FrameVOILUTDataType, &FunctionalGroups::frameVOILUT,
          kFrameVoiLutItem>(true, false),
    {PixelValueTransformationSequence, true, true, &ReadRescaleGroup, &WriteRescaleGroup},
    Group<XRay3DFrameTypeSequence, XRay3DFrameTypeDataType, &FunctionalGroups::xray3DFrameType,
          kFrameTypeItem>(true, false),
};

// The item's own flag decides, so it has to be set before the groups are read or written. Pixel
// measures, plane position, plane orientation and pixel value transformation fit both kinds of
// item. Frame content is for per-frame items alone; frame anatomy, frame VOI LUT and frame type
// are for the shared one.
bool IsGroupOf(const GroupSequence& group, const FunctionalGroups& item) {
  return item.IsShared() ? group.shared : group.perFrame;
}

// The per-frame groups and the acquisitions are written after the top-level windows and
// rescale have made way for the functional groups (WriteXRay3DImageModule).
const AttributeMapping<XRay3DRow> kXRay3DImageModule[] = {
    Map<&XRay3DRow::imageToEquipmentMappingMatrix>(ImageToEquipmentMappingMatrix),
    Map<&XRay3DRow::equipmentCoordinateSystemIdentification>(
        EquipmentCoordinateSystemIdentification),
    Map<&XRay3DRow::pixelPresentation>(PixelPresentation),
    Map<&XRay3DRow::volumetricProperties>(VolumetricProperties),
    Map<&XRay3DRow::volumeBasedCalculationTechnique>(VolumeBasedCalculationTechnique),
    Map<&XRay3DRow::contentQualification>(ContentQualification),
    MapSequence<&XRay3DRow::xRay3DReconstructions, &ReadTableItem<kReconstructionItem>,
                &WriteTableItem<kReconstructionItem>>(XRay3DReconstructionSequence),
    MapSequence<&XRay3DRow::sharedFunctionalGroups, &ReadFunctionalGroup, &WriteFunctionalGroup>(
        SharedFunctionalGroupsSequence),
    MapSequence<&XRay3DRow::perFrameFunctionalGroups, &ReadFunctionalGroup, nullptr>(
        PerFrameFunctionalGroupsSequence, ReadOnly),
    Map<&XRay3DRow::representativeFrameNumber>(RepresentativeFrameNumber),
    MapSequence<&XRay3DRow::xRay3DAcquisitions, &ReadAcquisition, nullptr>(
        XRay3DAcquisitionSequence, ReadOnly),
};

// ---- Presentation state

const AttributeMapping<PresentationStateDataRow> kPresentationStateModule[] = {
    MapDateTime<&PresentationStateDataRow::presentationCreationDate>(PresentationCreationDate,
                                                                     PresentationCreationTime),
    Map<&PresentationStateDataRow::contentLabel>(ContentLabel),
    Map<&PresentationStateDataRow::contentDescription>(ContentDescription),
    Map<&PresentationStateDataRow::contentCreatorName>(ContentCreatorName),
};

}  // namespace

// The null parent addresses the top level of the data set, while acquisition items pass their
// sequence item to the same helper.
bool ReadCtImageModule(DicomFileDataAdapter& adapter, CtImageDataRow& row) {
  return ReadWithProgramAndDetector(adapter, row, kCtImageModule, nullptr);
}

// The tube current goes out in both units here, and the program values go through the private
// block rule that follows the program number.
bool WriteCtImageModule(DicomFileDataAdapter& adapter, const CtImageDataRow& row) {
  return WriteWithProgramAndDetector(adapter, row, kCtImageModule, nullptr);
}

bool ReadCrImageModule(DicomFileDataAdapter& adapter, CrImageDataRow& row) {
  if (!ReadMappings(adapter, row, kCrImageModule, nullptr)) return false;
  // The maker's pixel spacing works on the same member that the table fills from Pixel Spacing, so
  // it has to come second; in the other order the table's read would run over its result.
  return ReadMakersPixelSpacing(adapter, row.pixelSpacing);
}

// The enhanced LUT and contrast mode rows of the table are read-only, so values read from a file
// are not written back by this call.
bool WriteCrImageModule(DicomFileDataAdapter& adapter, const CrImageDataRow& row) {
  return WriteMappings(adapter, row, kCrImageModule, nullptr, kCrBlocks);
}

bool ReadDxImageModule(DicomFileDataAdapter& adapter, DxImageDataRow& row) {
  if (!ReadMappings(adapter, row, kDxImageModule, nullptr)) return false;
  // WriteExposureTimes stores the same time in both attributes, but a file may have just Exposure
  // Time. It is read only when the mapped attribute left the member unset, so a value already
  // found isn't replaced.
  if (row.exposureTimeInMs.IsUnset() &&
      !adapter.ReadElement(ExposureTime, row.exposureTimeInMs, nullptr))
    return false;
  if (!ReadIsocenterFallback(adapter, row)) return false;
  // The row kind is what makes the downcast below valid. A plain DX row is complete at this point.
  if (row.GetRowKind() != DataRowKind::IoImage) return true;
  return ReadMappings(adapter, static_cast<IoImageDataRow&>(row), kIntraOralModule, nullptr);
}

bool WriteDxImageModule(DicomFileDataAdapter& adapter, const DxImageDataRow& row) {
  // The DX values come first for both kinds of row, with the four DX block rules; an intra-oral
  // row then goes through a second pass with its own table and rule.
  if (!WriteMappings(adapter, row, kDxImageModule, nullptr, kDxBlocks)) return false;
  if (row.GetRowKind() != DataRowKind::IoImage) return true;
  return WriteMappings(adapter, static_cast<const IoImageDataRow&>(row), kIntraOralModule, nullptr,
                       kIntraOralBlocks);
}

bool ReadVlImageModule(DicomFileDataAdapter& adapter, VlImageDataRow& row) {
  return ReadMappings(adapter, row, kVlImageModule, nullptr);
}

// Reading and writing differ in one point: the table's acquisition context is write-only, so a
// written file gets the empty sequence although the row holds nothing for it.
bool WriteVlImageModule(DicomFileDataAdapter& adapter, const VlImageDataRow& row) {
  return WriteMappings(adapter, row, kVlImageModule, nullptr);
}

bool ReadXRay3DImageModule(DicomFileDataAdapter& adapter, XRay3DCraniofacialImageDataRow& row) {
  if (!ReadMappings(adapter, row, kXRay3DImageModule, nullptr)) return false;
  // The shared groups describe every frame: their window and rescale are the image's.
  const FunctionalGroups& shared = row.sharedFunctionalGroups[0];
  // With nothing in the shared item, the window and rescale that the row already has are left as
  // they are.
  if (shared.IsEmpty()) return true;
  const FrameVOILUTDataType& frameVoiLut = shared.frameVOILUT[0];
  if (!frameVoiLut.IsEmpty()) {
    // Windows and function are copied separately, so a shared item with windows but no function
    // keeps the function the row already had.
    if (!frameVoiLut.windows.IsNull()) row.imagePixel.voiLut.windows = frameVoiLut.windows;
    if (!frameVoiLut.voiLutFunction.IsUnset())
      row.imagePixel.voiLut.voiLutFunction = frameVoiLut.voiLutFunction;
  }
  // The rescale is assigned whenever the shared item holds anything, so it takes the place of the
  // one the row had before.
  row.imagePixel.modalityLut.rescale = shared.pixelValueTransformation[0];
  return true;
}

bool WriteXRay3DImageModule(DicomFileDataAdapter& adapter,
                            const XRay3DCraniofacialImageDataRow& row) {
  // This has to run after the image pixel module, whose top-level window and rescale are removed
  // below. The table writes the reconstructions and the shared groups; the per-frame groups and
  // acquisitions are read-only there and follow further down.
  if (!WriteMappings(adapter, row, kXRay3DImageModule, nullptr)) return false;
  // The functional groups carry the window and rescale of this class: the top-level copies
  // that the image pixel module wrote go.
  if (!row.imagePixel.voiLut.IsEmpty()) {
    // The three window attributes go together, since a width or function left without its centre
    // would be incomplete. The condition is the row's VOI LUT, so nothing is removed for a row
    // without one.
    adapter.RemoveElement(WindowCenter);
    adapter.RemoveElement(WindowWidth);
    adapter.RemoveElement(VOILUTFunction);
  }
  // The rescale is tested apart from the window, because a row can have either without the other.
  if (!row.imagePixel.modalityLut.IsEmpty()) {
    adapter.RemoveElement(RescaleIntercept);
    adapter.RemoveElement(RescaleSlope);
    adapter.RemoveElement(RescaleType);
  }
  // The number of frames, not the number of stored entries, sets how many items are written. With
  // 3 frames and entries for 0 and 2, three items result, the middle one from `noGroups`; an entry
  // at index 3 or above is left out. An unset or negative count gives no items.
  const int32_t frameCount = row.numberOfFrames.IsUnset() ? 0 : row.numberOfFrames.GetValue();
  const FunctionalGroups noGroups;
  for (int32_t i = 0; i < frameCount; ++i) {
    const DicomElementPtr item(adapter.FindOrCreateRootElement(PerFrameFunctionalGroupsSequence));
    // A missing item fails the whole write; the items of earlier frames have been written by then.
    if (!item) return false;
    const auto& entries = row.perFrameFunctionalGroups.GetItems();
    // Entries are keyed by the zero-based frame index. The lookup uses `find` so that a frame
    // without an entry is noticed and its place is kept, which keeps later items matched to their
    // frames.
    const auto entry = entries.find(static_cast<unsigned int>(i));
    if (!WriteFunctionalGroup(adapter, entry != entries.end() ? entry->second : noGroups,
                              item.get()))
      return false;
  }
  // The acquisitions come before the empty acquisition context, and a failure in them leaves the
  // latter unwritten.
  return adapter.WriteSequence(XRay3DAcquisitionSequence, row.xRay3DAcquisitions, nullptr,
                               &WriteAcquisition) &&
         adapter.WriteEmptySequence(AcquisitionContextSequence, nullptr);
}

bool ReadFunctionalGroup(DicomFileDataAdapter& adapter, FunctionalGroups& item,
                         DicomDataElement* parent) {
  // An item that is used again must not keep groups from an earlier read. The loop below asks for
  // the shared flag after this call, so it relies on the flag outlasting Clear.
  item.Clear();
  for (const GroupSequence& group : kFunctionalGroups) {
    if (!IsGroupOf(group, item)) continue;
    if (!group.read(adapter, item, parent)) {
      // After a failed group the ones already read are dropped and the item is marked as not
      // present, so the caller doesn't get half an item that looks complete.
      item.Clear();
      item.SetPresent(false);
      return false;
    }
  }
  return true;
}

bool ReadFunctionalGroups(DicomFileDataAdapter& adapter, SharedFunctionalGroupsDataType& shared,
                          PerFrameFunctionalGroupsDataType& perFrame) {
  // ReadFunctionalGroup picks its groups by this flag, so it must be set before the sequence is
  // read. Without it the shared item would be read as a per-frame one, with no frame anatomy, VOI
  // LUT or frame type.
  shared[0].SetShared(true);
  if (!adapter.BeginRead()) return false;
  // The result is kept instead of returned at once, so that a failed read still reaches EndRead.
  // When the shared item fails, the per-frame sequence isn't read.
  const bool read = adapter.ReadSequenceItem(SharedFunctionalGroupsSequence, shared, nullptr,
                                             &ReadFunctionalGroup) &&
                    adapter.ReadSequence(PerFrameFunctionalGroupsSequence, perFrame, nullptr,
                                         &ReadFunctionalGroup);
  // EndRead stands on the left so that it runs even when `read` is false; with the operands
  // swapped, the short circuit would leave the read open.
  return adapter.EndRead() && read;
}

// Writing walks the same table as ReadFunctionalGroup, so both cover the same groups in the same
// order. The first failure ends the loop, and groups written before it stay in the item.
bool WriteFunctionalGroup(DicomFileDataAdapter& adapter, const FunctionalGroups& item,
                          DicomDataElement* parent) {
  // A group whose item holds nothing is written only when it is marked present (read from a file
  // that had it, or required empty by the writer): an empty sequence beside the same sequence of
  // the other kind of item is refused by readers.
  for (const GroupSequence& group : kFunctionalGroups)
    if (IsGroupOf(group, item) && !group.write(adapter, item, parent)) return false;
  return true;
}

bool ReadPresentationStateModule(DicomFileDataAdapter& adapter, PresentationStateDataRow& row,
                                 int32_t optionA) {
  if (!ReadMappings(adapter, row, kPresentationStateModule, nullptr)) return false;
  // Series references and custom data are read for the grayscale kind alone; other rows end with
  // the common attributes. The test also makes the downcast below valid.
  if (row.GetRowKind() != DataRowKind::GrayscalePresentationState) return true;
  auto& grayscale = static_cast<GrayscalePresentationStateDataRow&>(row);
  if (!adapter.ReadSequence(ReferencedSeriesSequence, grayscale.referencedSeriesSequence, nullptr,
                            &ReadSeriesReference))
    return false;
  // The custom data items are read with or without the option; the flag only tells the adapter
  // whether their values are wanted. It is passed by address and lives no longer than this call.
  const bool withValues = (optionA & DicomFillOption::CustomData) != 0;
  return adapter.ReadCustomDataItems(Zedidu_CustomDataSequence, &withValues, row.customData,
                                     nullptr);
}

bool WritePresentationStateModule(DicomFileDataAdapter& adapter,
                                  const PresentationStateDataRow& row) {
  if (!WriteMappings(adapter, row, kPresentationStateModule, nullptr)) return false;
  // As in reading, the other kinds stop here, so custom data set on such a row is not written by
  // this function.
  if (row.GetRowKind() != DataRowKind::GrayscalePresentationState) return true;
  const auto& grayscale = static_cast<const GrayscalePresentationStateDataRow&>(row);
  if (!adapter.WriteSequence(ReferencedSeriesSequence, grayscale.referencedSeriesSequence, nullptr,
                             &WriteSeriesReference))
    return false;
  // A list without items that isn't marked present leaves out both the sequence and its creator.
  // An empty list marked present goes on, so a sequence that was there without items is kept.
  if (row.customData.GetCount() == 0 && !row.customData.IsPresent()) return true;
  // The creator goes first because a private element belongs to the block that its creator
  // reserves. If that fails, the sequence isn't written.
  return WritePrivateCreator(adapter, kMakersPrivateCreator, nullptr) &&
         adapter.WriteElement(Zedidu_CustomDataSequence, row.customData, nullptr);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
