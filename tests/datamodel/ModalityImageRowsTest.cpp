/*
 * Covers the image rows of the single modalities and the functional groups of the 3D X-ray row.
 * The first two tests fix the member order, the row kinds and the defaults; the others fill a
 * source row, copy it to a target and check one member or more from the levels involved. The
 * intra-oral row shows the layering best: its own members sit on the DX members, those on the
 * general image members, and those on the instance members. CopyFrom takes all of these levels,
 * whereas Dispose takes one level or the whole chain depending on its argument.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RowTestSupport.h"
#include "datamodel/FunctionalGroups.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/XRay3DValues.h"

using namespace ZenaraDental::DataModule;

namespace {

// Keeps only the name of each (type, name) pair, quoted and followed by a comma, so that a member
// macro can stand inside the braces of a vector. The type is dropped, which means a changed type
// is not noticed by the order test.
#define ZD_TEST_MEMBER_NAME(type, name) #name,

}  // namespace

// The lists are the order in which the adapters and the writers walk the members.
TEST(ModalityImageRows, MemberOrders) {
  // One case pairs the expansion of a macro with the order written out by hand. Keeping both as
  // vectors lets a single loop compare lists of different lengths.
  struct Case {
    std::vector<std::string> listed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{ZD_DX_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"imageLaterality",
        "anatomicRegion",
        "pixelIntensityRelationship",
        "pixelIntensityRelationshipSign",
        "calibrationImage",
        "acquisitionDeviceProcessingCode",
        "positionerType",
        "positionerPrimaryAngle",
        "positionerSecondaryAngle",
        "kvp",
        "exposureTimeInMs",
        "imageAreaDoseProduct",
        "xRayTubeCurrentInuA",
        "relativeXRayExposure",
        "collimatorShape",
        "collimatorLeftVerticalEdge",
        "collimatorRightVerticalEdge",
        "collimatorUpperHorizontalEdge",
        "collimatorLowerHorizontalEdge",
        "centerOfCircularCollimator",
        "radiusOfCircularCollimator",
        "verticesOfThePolygonalCollimator",
        "acquisitionProgramNumber",
        "acquisitionProgramUID",
        "imageZones",
        "panoramicImageType",
        "panoramicAcquisitionMode",
        "dentalArchType",
        "dentalArchSize",
        "dentalArchShape",
        "imageLayerPosition",
        "trajectoryVersion",
        "sensorVDarkValue",
        "sensorVSatValue",
        "positionOfSourceProjection",
        "sourceDetectorTiltMatrix",
        "distanceSourceToIsocenter",
        "distanceSourceToDetector",
        "headClampRingPosition",
        "imageToEquipmentMappingMatrix",
        "isocenterProjectionPosition",
        "positionerIsocenterDetectorRotationAngle",
        "imagePanoContrastMode"}},
      {{ZD_IO_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"teeth", "tovrelaInformation", "imageEnhancedLUT"}},
      {{ZD_CT_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"pixelSpacing", "imageOrientationPatient", "imagePositionPatient", "sliceThickness",
        "sliceLocation", "kvp", "exposureTime", "imageAreaDoseProduct", "xRayTubeCurrentInuA",
        "anatomicRegion", "teeth", "imageToEquipmentMappingMatrix", "acquisitionProgramNumber",
        "acquisitionProgramUID", "detectorType", "detectorID", "detectorManufacturerName",
        "detectorManufacturerModelName", "dateOfLastDetectorCalibration"}},
      {{ZD_CR_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"imagerPixelSpacing", "kvp", "exposureTime", "xRayTubeCurrentInuA", "anatomicRegion",
        "teeth", "pixelSpacing", "pixelSpacingCalibrationType",
        "pixelSpacingCalibrationDescription", "holderType", "holderPosition", "imageEnhancedLUT",
        "imagePanoContrastMode"}},
      {{ZD_SC_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)}, {"dateOfSecondaryCapture"}},
      {{ZD_VL_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)}, {"anatomicRegion", "teeth"}},
      {{ZD_XRAY3D_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"imageToEquipmentMappingMatrix", "equipmentCoordinateSystemIdentification",
        "pixelPresentation", "volumetricProperties", "volumeBasedCalculationTechnique",
        "contentQualification", "xRay3DReconstructions", "sharedFunctionalGroups",
        "perFrameFunctionalGroups", "representativeFrameNumber", "xRay3DAcquisitions"}},
      {{ZD_FUNCTIONAL_GROUPS_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"pixelMeasures", "frameContent", "planePosition", "planeOrientation", "frameAnatomy",
        "pixelValueTransformation", "frameVOILUT", "xray3DFrameType"}},
      {{ZD_FRAME_ANATOMY_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"frameLaterality", "anatomicRegion", "primaryAnatomicStructures"}},
      {{ZD_XRAY3D_FRAME_TYPE_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"frameType", "pixelPresentation", "volumetricProperties", "volumeBasedCalculationTechnique",
        "reconstructionIndex"}},
      {{ZD_XRAY3D_ACQUISITION_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"kvp", "exposureTime", "xRayTubeCurrent", "imageAreaDoseProduct",
        "startAcquisitionDateTime", "acquisitionNumber", "acquisitionProgramNumber",
        "acquisitionProgramUID", "detectorType", "detectorID", "detectorManufacturerName",
        "detectorManufacturerModelName", "dateOfLastDetectorCalibration"}},
      {{ZD_XRAY3D_RECONSTRUCTION_MEMBERS(ZD_TEST_MEMBER_NAME)},
       {"reconstructionDescription", "applicationName", "applicationVersion",
        "applicationManufacturer", "algorithmType", "algorithmDescription", "acquisitionIndex"}},
  };
  // No trace names the failing list, but the assertion prints both vectors, and their contents
  // show which row it was.
  for (const Case& c : cases) EXPECT_EQ(c.listed, c.expected);
}

TEST(ModalityImageRows, NewRowsCarryTheirKindsAndDefaults) {
  struct Case {
    // Held through the general image type, so the kind that comes back has to be the one of the
    // concrete row and not that of the base.
    std::unique_ptr<ImageDataRow> row;
    int32_t kind;
  };
  // The kinds are written as plain numbers on purpose of the check: comparing with the enumerators
  // would still pass if these were renumbered. The CR row has 20 and follows the VL row with 19.
  Case cases[] = {
      {std::make_unique<DxImageDataRow>(), 15},
      {std::make_unique<IoImageDataRow>(), 16},
      {std::make_unique<CtImageDataRow>(), 17},
      {std::make_unique<ScImageDataRow>(), 18},
      {std::make_unique<VlImageDataRow>(), 19},
      {std::make_unique<CrImageDataRow>(), 20},
      {std::make_unique<XRay3DCraniofacialImageDataRow>(), 21},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.row->GetRowKind(), c.kind);
    EXPECT_EQ(c.row->GetRowFamily(), DataRowFamily::Image);
    EXPECT_TRUE(c.row->iconImage.IsIcon());  // the image level was built
  }

  const DxImageDataRow dx;
  EXPECT_TRUE(dx.acquisitionProgramUID.IsUnset());
  // Both rows offer a generated acquisition program UID while the member is unset, but of
  // different types: 5 for the DX row and 1 for the CT row.
  EXPECT_TRUE(dmtest::HasUIDType(dx.acquisitionProgramUID, 5));
  EXPECT_TRUE(dx.calibrationImage.IsUnset());
  EXPECT_EQ(dx.calibrationImage.ToString(), "NO");
  const CtImageDataRow ct;
  EXPECT_TRUE(ct.acquisitionProgramUID.IsUnset());
  EXPECT_TRUE(dmtest::HasUIDType(ct.acquisitionProgramUID, 1));
  // The temporary on the right is a second CT row. Its default differs from the first, so the UID
  // is generated for each row and is not a shared constant.
  EXPECT_NE(ct.acquisitionProgramUID.GetValue(), CtImageDataRow().acquisitionProgramUID.GetValue());

  const XRay3DCraniofacialImageDataRow volume;
  // The shared groups have a usable element 0 from the start, already marked as shared, although
  // the sequence is not present. The per-frame groups start without elements and grow by index.
  EXPECT_TRUE(volume.sharedFunctionalGroups[0].IsShared());
  EXPECT_FALSE(volume.sharedFunctionalGroups.IsPresent());
  EXPECT_EQ(volume.perFrameFunctionalGroups.GetCount(), 0u);
}

TEST(ModalityImageRows, IntraOralCopyTakesEveryLevel) {
  IoImageDataRow source;
  // The values below are spread over the levels: teeth, the six-value information and the LUT
  // number belong to the intra-oral row, the panoramic type, calibration flag, program UID and
  // zones to the DX level, the comments and pixels to the image level, and the rest to the
  // instance level. A level left out of the copy shows up as a failed check.
  source.teeth[0].SetValue(ToothNumber::FromFdiNumber(46));
  source.tovrelaInformation.SetCode("1\\2\\3\\4\\5\\6");
  source.imageEnhancedLUT = 3;
  source.panoramicImageType.SetCode("NOT-A-CODE");  // kept as read
  source.calibrationImage = true;
  source.acquisitionProgramUID = "1.2.840.99";
  source.imageZones[0].position = 10;
  source.imageZones[0].width = 20;
  source.imageComments.SetValue("upper molar");
  source.imagePixel.columns = 1200;
  source.sopInstanceUID = "1.2.3.4.5";
  source.instanceNumber = 7;
  // The present flag is kept apart from the value, so it is set separately and checked separately
  // after the copy.
  source.instanceNumber.SetPresent(true);

  IoImageDataRow target;
  const std::string targetDefaultUID = target.acquisitionProgramUID.GetValue();
  target.kvp = 60.0;  // set in the target only: the copy leaves it unset
  // Despite its text, this value does not survive: the source has no extra text, and the copy
  // carries that unset state over, down at the instance level.
  target.extraText.SetValue("kept?");
  target.CopyFrom(source);

  EXPECT_EQ(target.teeth[0].GetValue(), ToothNumber::FromFdiNumber(46));
  EXPECT_EQ(target.tovrelaInformation.GetCount(), JuxTovrelaInformation::kValueCount);
  EXPECT_EQ(target.imageEnhancedLUT.GetValue(), 3);
  // An unlisted code passes through the copy as text, so what was read can be written again
  // unchanged.
  EXPECT_EQ(target.panoramicImageType.ToString(), "NOT-A-CODE");
  EXPECT_EQ(target.calibrationImage.ToString(), "YES");
  EXPECT_EQ(target.acquisitionProgramUID.GetValue(), "1.2.840.99");
  // The description lists just the two fields that were set, position 10 and width 20; other
  // fields of the zone leave no trace.
  EXPECT_EQ(target.imageZones.Describe(";"), "Position: 10, Width: 20");
  EXPECT_TRUE(target.kvp.IsUnset());
  EXPECT_EQ(target.imageComments.GetEncodedValue(1), "upper molar");
  EXPECT_EQ(target.imagePixel.columns.GetValue(), 1200);
  EXPECT_EQ(target.sopInstanceUID.GetValue(), "1.2.3.4.5");
  EXPECT_TRUE(target.instanceNumber.IsPresent());
  EXPECT_TRUE(target.extraText.IsUnset());
  EXPECT_EQ(target.GetRowKind(), DataRowKind::IoImage);

  // The defaults are the target's own.
  target.acquisitionProgramUID.Reset();
  EXPECT_EQ(target.acquisitionProgramUID.GetValue(), targetDefaultUID);
}

// The row gets values at four levels: three intra-oral members, then kvp from the DX level, the
// gamma from the image level and the number from the instance level. Dispose(false) clears the
// first three and leaves 70.0, 5 and 4 in place. Dispose(true) goes on through the levels below
// and also deletes the attached object.
TEST(ModalityImageRows, DisposeResetsOneLevelOrTheWholeChain) {
  IoImageDataRow row;
  bool deleted = false;
  // The marker is owned by the row and reports its deletion through the local flag, which
  // therefore has to be declared before it and outlive it.
  row.SetAttachedObject(std::make_unique<dmtest::DeletionMarker>(deleted));
  row.teeth[0].SetValue(ToothNumber::FromFdiNumber(11));
  row.tovrelaInformation[JuxTovrelaInformation::Value0] = 1.5;
  row.imageEnhancedLUT = 2;
  row.kvp = 70.0;
  row.imageGamma = 5;
  row.instanceNumber = 4;

  row.Dispose(false);
  EXPECT_EQ(row.teeth.GetCount(), 0u);
  EXPECT_EQ(row.tovrelaInformation.GetCount(), 0u);
  EXPECT_TRUE(row.imageEnhancedLUT.IsUnset());
  EXPECT_EQ(row.kvp.GetValue(), 70.0);
  EXPECT_EQ(row.imageGamma.GetValue(), 5);
  EXPECT_EQ(row.instanceNumber.GetValue(), 4);
  // The attachment does not belong to the intra-oral level, so it must outlast a disposal of that
  // level alone.
  EXPECT_FALSE(deleted);

  row.Dispose(true);
  EXPECT_TRUE(row.kvp.IsUnset());
  EXPECT_TRUE(row.imageGamma.IsUnset());
  EXPECT_TRUE(row.instanceNumber.IsUnset());
  EXPECT_TRUE(deleted);
}

TEST(ModalityImageRows, VolumeCopyTakesTheFunctionalGroupsAndKeepsTheSharedMark) {
  XRay3DCraniofacialImageDataRow source;
  // Each index creates its element when needed, so one expression builds the shared group and the
  // pixel measures inside it. The reference then fills that stored element, not a copy.
  PixelMeasuresDataType& measures = source.sharedFunctionalGroups[0].pixelMeasures[0];
  measures.pixelSpacing.SetCode("0.2\\0.2");
  measures.sliceThickness = 0.2;
  source.sharedFunctionalGroups.SetPresent(true);
  source.sharedFunctionalGroups[0].pixelValueTransformation[0].rescaleIntercept = -1000.0;
  source.sharedFunctionalGroups[0].pixelValueTransformation[0].rescaleSlope = 1.0;
  // Creates frames 0, 1 and 2 with x and y at 0 and z at 0, 0.2 and 0.4. The text for frame 1 is
  // "0\0\0.200000", since to_string writes six decimals.
  for (unsigned int frame = 0; frame < 3; ++frame)
    source.perFrameFunctionalGroups[frame].planePosition[0].imagePositionPatient.SetCode(
        "0\\0\\" + std::to_string(frame * 0.2));
  source.xRay3DAcquisitions[0].kvp = 90.0;
  source.xRay3DReconstructions[0].applicationName.SetValue("Recon");
  source.volumetricProperties.SetCode("VOLUME");
  // Sixteen numbers, row after row, forming the 4 by 4 identity matrix; the count of 16 and the
  // row count of 4 are checked on the copy.
  source.imageToEquipmentMappingMatrix.SetCode("1\\0\\0\\0\\0\\1\\0\\0\\0\\0\\1\\0\\0\\0\\0\\1");

  XRay3DCraniofacialImageDataRow target;
  // A leftover at index 5, beyond the source's last frame. If the copy only overwrote matching
  // indices, this one would remain and the count below would not be 3.
  target.perFrameFunctionalGroups[5].frameContent[0].frameComments.SetValue("stale");
  target.CopyFrom(source);
  EXPECT_TRUE(target.sharedFunctionalGroups.IsPresent());
  // The mark distinguishes the shared groups from the per-frame ones, which must stay unmarked
  // after the copy, as frame 2 shows below.
  EXPECT_TRUE(target.sharedFunctionalGroups[0].IsShared());
  EXPECT_EQ(target.sharedFunctionalGroups[0].pixelMeasures[0].sliceThickness.GetValue(), 0.2);
  EXPECT_FALSE(target.sharedFunctionalGroups[0].pixelValueTransformation[0].IsEmpty());
  ASSERT_EQ(target.perFrameFunctionalGroups.GetCount(), 3u);
  EXPECT_FALSE(target.perFrameFunctionalGroups.Get(2).IsShared());
  EXPECT_EQ(target.perFrameFunctionalGroups.Get(2).planePosition[0].imagePositionPatient.GetCount(),
            3u);
  EXPECT_EQ(target.xRay3DAcquisitions.Get(0).kvp.GetValue(), 90.0);
  EXPECT_FALSE(target.xRay3DReconstructions.Get(0).IsEmpty());
  EXPECT_EQ(target.volumetricProperties.GetValue(), VolumetricProperties::Volume);
  EXPECT_EQ(target.imageToEquipmentMappingMatrix.GetCount(), 16u);
  EXPECT_EQ(target.imageToEquipmentMappingMatrix.GetRowCount(), 4);

  target.Dispose(false);
  // Emptying the shared groups keeps their role: the element is empty, but its mark and the
  // present flag of the sequence remain. The per-frame groups lose their elements altogether.
  EXPECT_TRUE(target.sharedFunctionalGroups[0].IsEmpty());
  EXPECT_TRUE(target.sharedFunctionalGroups[0].IsShared());
  EXPECT_TRUE(target.sharedFunctionalGroups.IsPresent());
  EXPECT_EQ(target.perFrameFunctionalGroups.GetCount(), 0u);
  EXPECT_EQ(target.xRay3DAcquisitions.GetCount(), 0u);
}

TEST(ModalityImageRows, CtCopyTakesTheSliceGeometry) {
  CtImageDataRow source;
  source.pixelSpacing.SetCode("0.4\\0.5");
  source.imageOrientationPatient.SetCode("1\\0\\0\\0\\1\\0");
  source.imagePositionPatient.SetCode("-100\\-100\\12.5");
  source.sliceThickness = 0.4;
  source.dateOfLastDetectorCalibration.Parse("20230115", DateTimeKind::Date);
  source.imagePixel.bitsStored = 12;

  CtImageDataRow target;
  target.CopyFrom(source);
  EXPECT_EQ(target.pixelSpacing.ToString("\\"), source.pixelSpacing.ToString("\\"));
  // Coordinates are reached by enumerator: the third value of "-100\-100\12.5" is Z, hence 12.5.
  EXPECT_EQ(target.imagePositionPatient.Get(PositionCoordinates::Z).GetValue(), 12.5);
  // The six cosines are the row direction 1, 0, 0 followed by the column direction 0, 1, 0.
  // ColumnY is the fifth of them, which is 1.
  EXPECT_EQ(target.imageOrientationPatient.Get(DirectionCosines::ColumnY).GetValue(), 1.0);
  // Parsing and formatting use the same date kind, so the eight digits must come back unchanged
  // after the copy.
  EXPECT_EQ(target.dateOfLastDetectorCalibration.Format(DateTimeKind::Date), "20230115");
  EXPECT_EQ(target.imagePixel.bitsStored.GetValue(), 12);
}
