/*
 * Checks the item types for 3D acquisitions and reconstructions: which fields make an item count
 * as non-empty, what assignment and Clear carry over, and how lists of such items treat empty
 * ones. Values, present flags and generated default UIDs follow different rules, so the tests look
 * at each separately.
 */
#include <gtest/gtest.h>

#include "datamodel/XRay3DValues.h"

using namespace ZenaraDental::DataModule;

TEST(XRay3DAcquisition, DetectorAloneIsEmptyAndLeftOutOfADescribedList) {
  CoreMultiDataType<XRay3DCraniofacialAcquisitionDataType, unsigned int> acquisitions;
  acquisitions[0].kvp = 90.0;
  acquisitions[1].detectorID.SetValue("FPD-7");
  acquisitions[2].acquisitionProgramUID = "1.2.3";
  EXPECT_FALSE(acquisitions[0].IsEmpty());
  EXPECT_TRUE(acquisitions[1].IsEmpty());
  EXPECT_FALSE(acquisitions[2].IsEmpty());
  // A filled item prints as "..." and an empty one as nothing, but its separators stay, so the two
  // separators in a row mark the detector-only item.
  EXPECT_EQ(acquisitions.Describe("\\"), "...\\\\...");

  acquisitions.Remove(0);
  acquisitions.Remove(2);
  // Removal does not shift positions, so the third item is still found at 2. Only the
  // detector-only item at 1 is left, and a list of nothing but empty items is null.
  EXPECT_TRUE(acquisitions.IsNull());
}

TEST(XRay3DAcquisition, ClearAndCopyKeepPresentFlagsAndDefaults) {
  XRay3DCraniofacialAcquisitionDataType source;
  source.kvp = 85.0;
  source.kvp.SetPresent(true);
  source.startAcquisitionDateTime.SetDateTimeText("20240131101500");
  source.detectorType.SetCode("SCINTILLATOR");
  source.acquisitionProgramUID = "1.2.3.4";

  XRay3DCraniofacialAcquisitionDataType target;
  target.SetPresent(true);
  // Saved now because the assignment below hides this default, and only Clear brings it back.
  const std::string targetDefaultUID = target.acquisitionProgramUID.ToString();
  target.exposureTime = 12.0;
  target = source;
  EXPECT_TRUE(target.IsPresent());  // the item's own flag is never copied
  // Assignment replaces everything: a field unset in the source becomes unset here too, and the
  // 12.0 does not survive.
  EXPECT_TRUE(target.exposureTime.IsUnset());
  EXPECT_EQ(target.kvp.GetValue(), 85.0);
  EXPECT_TRUE(target.kvp.IsPresent());
  EXPECT_EQ(target.startAcquisitionDateTime.Format(DateTimeKind::DateTime), "20240131101500");
  EXPECT_EQ(target.detectorType.GetValue(), DetectorType::Scintillator);
  EXPECT_EQ(target.acquisitionProgramUID.ToString(), "1.2.3.4");

  // A reset brings back the target's own generated default, not the source's.
  target.Clear();
  EXPECT_TRUE(target.IsEmpty());
  // Clear drops the value but keeps the present flag, which kvp took over from the source.
  EXPECT_TRUE(target.kvp.IsPresent());
  EXPECT_TRUE(target.IsPresent());
  EXPECT_EQ(target.acquisitionProgramUID.GetValue(), targetDefaultUID);

  const XRay3DCraniofacialAcquisitionDataType copy(source);
  EXPECT_FALSE(copy.IsPresent());
  EXPECT_EQ(copy.kvp.GetValue(), 85.0);
}

TEST(XRay3DReconstruction, EmptinessCopyAndList) {
  XRay3DReconstructionDataType described;
  described.reconstructionDescription.SetValue("Bone kernel");
  described.algorithmDescription.SetValue("FDK");
  described.acquisitionIndex.SetCode("1\\2");
  // Descriptions and the acquisition index do not make an item non-empty, while the algorithm type
  // below does.
  EXPECT_TRUE(described.IsEmpty());

  XRay3DReconstructionDataType typed;
  typed.algorithmType.SetCode("FILTER_BACK_PROJ");
  EXPECT_FALSE(typed.IsEmpty());
  EXPECT_EQ(typed.algorithmType.GetValue(), AlgorithmType::FilterBackProjection);

  CoreMultiDataType<XRay3DReconstructionDataType, unsigned int> list;
  // Indexing creates the item, and the flag is set first to show that the assignment leaves it
  // alone.
  list[0].SetPresent(true);
  list[0] = described;
  EXPECT_TRUE(list[0].IsPresent());
  EXPECT_EQ(list[0].acquisitionIndex.ToString("\\"), "1\\2");
  EXPECT_EQ(list[0].reconstructionDescription.GetEncodedValue(0), "Bone kernel");
  list[0].Clear();
  EXPECT_EQ(list[0].acquisitionIndex.GetCount(), 0u);
  EXPECT_TRUE(list[0].reconstructionDescription.IsUnset());
}
