/*
 * Checks when the rescale and functional group items count as empty, and what copying and clearing
 * do to their values and flags. Emptiness is worked out from chosen members and not from every
 * one, and for a whole group it also depends on the shared flag. Presence flags are kept apart
 * from values: clearing leaves them standing, and how far a copy carries them differs from type to
 * type.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/FunctionalGroups.h"
#include "datamodel/RescaleDataType.h"

using namespace ZenaraDental::DataModule;

TEST(Rescale, NeedsBothNumbersAndKeepsFlagsOnClear) {
  RescaleDataType rescale;
  EXPECT_TRUE(rescale.IsEmpty());
  rescale.rescaleIntercept = -1024.0;
  EXPECT_TRUE(rescale.IsEmpty());  // an intercept alone is no rescale
  rescale.rescaleSlope = 0.5;
  EXPECT_FALSE(rescale.IsEmpty());
  rescale.rescaleType.SetCode("HU");
  // The parts come in the order intercept, slope, type, with the given text between them. Numbers
  // are written with eight decimals and an exponent, so -1024 becomes -1.02400000E+03.
  EXPECT_EQ(rescale.ToString(" - "), "-1.02400000E+03 - 5.00000000E-01 - HU");

  rescale.SetPresent(true);
  EXPECT_TRUE(rescale.IsPresent());
  // Marking the rescale as present does not mark its type; each level has its own flag.
  EXPECT_FALSE(rescale.rescaleType.IsPresent());
  rescale.Clear();
  EXPECT_TRUE(rescale.IsEmpty());
  EXPECT_TRUE(rescale.rescaleType.IsUnset());
  EXPECT_TRUE(rescale.IsPresent());
  EXPECT_EQ(rescale.rescaleSlope.GetValue(), 0.0);  // the default slope is 0, not 1
}

TEST(Rescale, CopyTakesValuesFlagsAndRawCode) {
  RescaleDataType source;
  source.rescaleIntercept = 2.0;
  source.rescaleSlope = 3.0;
  source.rescaleSlope.SetPresent(true);
  source.rescaleType.SetCode("XYZ");  // unknown code, kept as read

  RescaleDataType target;
  target.rescaleIntercept = 7.0;
  // The flags are set crosswise, on the target's intercept and on the source's slope, so the
  // assignment has to clear one flag as well as set another.
  target.rescaleIntercept.SetPresent(true);
  target = source;
  EXPECT_EQ(target.rescaleIntercept.GetValue(), 2.0);
  EXPECT_FALSE(target.rescaleIntercept.IsPresent());
  EXPECT_TRUE(target.rescaleSlope.IsPresent());
  // A code outside the known set maps to Unknown, but its text is kept, so it can be written back
  // as it was read.
  EXPECT_EQ(target.rescaleType.GetValue(), ModalityLUTType::Unknown);
  EXPECT_EQ(target.rescaleType.ToString(), "XYZ");

  const RescaleDataType copy(source);
  EXPECT_EQ(copy.ToString("/"), source.ToString("/"));
}

TEST(FunctionalGroups, NewGroupIsEmptyNotPresentNotShared) {
  // The group is const, so the index at the end goes through read-only access and still has to
  // give an item that can be asked.
  const XRay3DCraniofacialFunctionalGroupsDataType group;
  EXPECT_TRUE(group.IsEmpty());
  EXPECT_FALSE(group.IsPresent());
  EXPECT_FALSE(group.IsShared());
  EXPECT_FALSE(group.pixelMeasures.IsPresent());
  EXPECT_FALSE(group.frameContent.IsPresent());
  EXPECT_FALSE(group.xray3DFrameType.IsPresent());
  EXPECT_FALSE(group.frameAnatomy[0].IsPresent());
}

TEST(FunctionalGroups, FrameContentCountsOnlyInPerFrameItems) {
  XRay3DCraniofacialFunctionalGroupsDataType perFrame;
  perFrame.frameContent[0].frameComments.SetValue("first slice");
  EXPECT_FALSE(perFrame.IsEmpty());

  XRay3DCraniofacialFunctionalGroupsDataType shared;
  // The same comment that fills a per-frame item is ignored once the item is shared, because frame
  // content describes a single frame. An orientation counts in both kinds.
  shared.SetShared(true);
  shared.frameContent[0].frameComments.SetValue("first slice");
  EXPECT_TRUE(shared.IsEmpty());
  shared.planeOrientation[0].imageOrientationPatient.SetCode("1\\0\\0\\0\\1\\0");
  EXPECT_FALSE(shared.IsEmpty());
}

TEST(FunctionalGroups, EachGroupMakesTheItemNonEmpty) {
  // One setter per group the shared item reads; each alone must make it non-empty.
  using Setter = void (*)(XRay3DCraniofacialFunctionalGroupsDataType&);
  // The lambdas capture nothing, so they convert to plain function pointers and fit into one
  // array. Frame content is left out of the table because a shared item does not look at it.
  const Setter setters[] = {
      [](XRay3DCraniofacialFunctionalGroupsDataType& g) {
        g.pixelMeasures[0].sliceThickness = 0.2;
      },
      [](XRay3DCraniofacialFunctionalGroupsDataType& g) {
        g.planePosition[0].imagePositionPatient[PositionCoordinates::Z] = 4.0;
      },
      [](XRay3DCraniofacialFunctionalGroupsDataType& g) {
        g.frameAnatomy[0].frameLaterality.SetCode("R");
      },
      [](XRay3DCraniofacialFunctionalGroupsDataType& g) {
        g.frameAnatomy[0].anatomicRegion.codeValue.SetValue("T-11170");
      },
      [](XRay3DCraniofacialFunctionalGroupsDataType& g) {
        // An intercept of 0 with a slope of 1 changes no pixel value, yet it counts as filled:
        // what matters is that both numbers are set, not what they are.
        g.pixelValueTransformation[0].rescaleIntercept = 0.0;
        g.pixelValueTransformation[0].rescaleSlope = 1.0;
      },
      [](XRay3DCraniofacialFunctionalGroupsDataType& g) {
        g.frameVOILUT[0].windows[0].center = 500.0;
        g.frameVOILUT[0].windows[0].width = 2000.0;
      },
      [](XRay3DCraniofacialFunctionalGroupsDataType& g) {
        g.xray3DFrameType[0].volumetricProperties.SetCode("VOLUME");
      },
  };
  for (std::size_t i = 0; i < sizeof(setters) / sizeof(setters[0]); ++i) {
    // A fresh group in each pass keeps one setter's data from hiding that the next one is not
    // noticed. On failure, the index gives the position in the table, so "group 3" is the anatomic
    // region.
    XRay3DCraniofacialFunctionalGroupsDataType group;
    group.SetShared(true);
    setters[i](group);
    EXPECT_FALSE(group.IsEmpty()) << "group " << i;
    group.Clear();
    EXPECT_TRUE(group.IsEmpty()) << "group " << i;
  }
}

TEST(FunctionalGroups, ItemsThatOnlyLookFilled) {
  FrameVOILUTDataType voi;
  voi.voiLutFunction.SetCode("SIGMOID");
  EXPECT_TRUE(voi.IsEmpty());
  voi.windows[0].center = 40.0;  // no width
  EXPECT_TRUE(voi.IsEmpty());
  // The first window stays incomplete, so the search has to go on past it to find the complete
  // second one.
  voi.windows[1].center = 40.0;
  voi.windows[1].width = 400.0;
  EXPECT_FALSE(voi.IsEmpty());

  FrameAnatomyDataType anatomy;
  anatomy.primaryAnatomicStructures[0].SetValue(ToothNumber::FromFdiNumber(11));
  EXPECT_TRUE(anatomy.IsEmpty());  // the teeth are not looked at

  XRay3DFrameTypeDataType frameType;
  // A reconstruction index alone does not fill the item; the frame type code does.
  frameType.reconstructionIndex = 1;
  EXPECT_TRUE(frameType.IsEmpty());
  frameType.frameType.SetCode("ORIGINAL\\PRIMARY");
  EXPECT_FALSE(frameType.IsEmpty());

  PixelMeasuresDataType measures;
  // The bare index expression is meant: it is run for its side effect of adding an entry without a
  // value.
  measures.pixelSpacing[PixelAxes::Vertical];  // an unset entry is no spacing
  EXPECT_TRUE(measures.IsEmpty());
}

TEST(FunctionalGroups, FrameAnatomyAssignmentKeepsTargetFlagAndReplacesRegion) {
  FrameAnatomyDataType source;
  source.frameLaterality.SetCode("L");
  source.anatomicRegion.codeValue.SetValue("T-11170");
  source.anatomicRegion.modifiers[0].SetValue(static_cast<AnatomicModifier::Enum>(1));
  source.primaryAnatomicStructures[0].SetValue(ToothNumber::FromFdiNumber(36));

  FrameAnatomyDataType target;
  target.SetPresent(true);
  target.anatomicRegion.codeValue.SetValue("T-D1213");
  target.anatomicRegion.modifiers[0].SetValue(static_cast<AnatomicModifier::Enum>(2));
  // The target starts with two modifiers and the source has one. Copying entry by entry without
  // shortening the list would leave this one behind, which the count of 1 rules out.
  target.anatomicRegion.modifiers[1].SetValue(static_cast<AnatomicModifier::Enum>(3));
  target = source;
  EXPECT_TRUE(target.IsPresent());
  EXPECT_EQ(target.frameLaterality.GetValue(), Laterality::Left);
  EXPECT_EQ(target.anatomicRegion.GetCodeValue(), "T-11170");
  ASSERT_EQ(target.anatomicRegion.modifiers.GetCount(), 1u);
  EXPECT_EQ(target.anatomicRegion.modifiers[0].GetCodeValue(),
            source.anatomicRegion.modifiers[0].GetCodeValue());
  EXPECT_EQ(target.primaryAnatomicStructures[0].GetValue(), ToothNumber::FromFdiNumber(36));

  // This is the other direction: a flag on the source does not reach the target either, so
  // assignment leaves the target's own flag alone both ways.
  source.SetPresent(true);
  FrameAnatomyDataType fresh;
  fresh = source;
  EXPECT_FALSE(fresh.IsPresent());
}

TEST(FunctionalGroups, GroupCopyTakesEveryFlagAndClearKeepsThem) {
  XRay3DCraniofacialFunctionalGroupsDataType source;
  source.SetPresent(true);
  source.SetShared(true);
  source.pixelMeasures.SetPresent(true);
  // The flag is set on the list and on the item inside it, to show that a copy takes the first and
  // drops the second.
  source.pixelMeasures[0].SetPresent(true);
  source.pixelMeasures[0].sliceThickness = 0.3;
  source.frameVOILUT[0].windows[0].center = 1.0;
  source.frameVOILUT[0].windows[0].width = 2.0;

  const XRay3DCraniofacialFunctionalGroupsDataType copy(source);
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_TRUE(copy.IsShared());
  EXPECT_TRUE(copy.pixelMeasures.IsPresent());
  EXPECT_FALSE(copy.pixelMeasures[0].IsPresent());  // an item's own flag never travels
  EXPECT_EQ(copy.pixelMeasures[0].sliceThickness.GetValue(), 0.3);
  EXPECT_EQ(copy.frameVOILUT[0].windows.GetCount(), 1u);

  XRay3DCraniofacialFunctionalGroupsDataType assigned;
  // The source has no frame comment, so this old one must be gone after the assignment.
  assigned.frameContent[0].frameComments.SetValue("old");
  assigned = source;
  EXPECT_TRUE(assigned.IsShared());
  EXPECT_TRUE(assigned.frameContent[0].frameComments.IsUnset());

  source.Clear();
  EXPECT_TRUE(source.IsEmpty());
  EXPECT_TRUE(source.IsPresent());
  EXPECT_TRUE(source.IsShared());
  EXPECT_TRUE(source.pixelMeasures.IsPresent());
  // The item is still there with its flag after clearing, so it was emptied in place. The list of
  // windows, in contrast, drops its entries and counts 0.
  EXPECT_TRUE(source.pixelMeasures[0].IsPresent());
  EXPECT_EQ(source.frameVOILUT[0].windows.GetCount(), 0u);
}
