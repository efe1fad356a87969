/*
 * Checks how a presentation state row collects references to images, grouped by series, and how it
 * answers whether an image, a frame or a data set row is referenced. References come in either
 * through UIDs given directly or through an instance row, whose series then supplies the series
 * UID. Both ways fill the same referencedSeriesSequence, which the tests read back by index, in
 * the order in which the series were first named.
 */
#include <gtest/gtest.h>

#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;

namespace {

const SOPClass::Enum kCt = SOPClass::CTImageStorage;

std::string SeriesUIDAt(const GrayscalePresentationStateDataRow& state, unsigned int index) {
  return state.referencedSeriesSequence.Get(index).seriesInstanceUID.GetValue();
}

uint32_t InstancesAt(const GrayscalePresentationStateDataRow& state, unsigned int index) {
  return state.referencedSeriesSequence.Get(index).referencedInstances.GetCount();
}

}  // namespace

TEST(PresentationStateReferences, ImagesAreReferencedOnceEach) {
  GrayscalePresentationStateDataRow state;
  const UIDDataType series("1.2.1");
  const UIDDataType image("1.2.1.1");
  EXPECT_FALSE(state.ReferencesInstance(image));
  EXPECT_TRUE(state.AddReferencedImage(series, image, kCt));
  EXPECT_TRUE(state.ReferencesInstance(image));
  // The same image a second time returns false and leaves the instance count at 1.
  EXPECT_FALSE(state.AddReferencedImage(series, image, kCt));
  EXPECT_EQ(InstancesAt(state, 0), 1u);
  const InstanceReferenceDataType& reference =
      state.referencedSeriesSequence.Get(0).referencedInstances.Get(0);
  // The class went in as an enum value and comes out here as the UID of CT Image Storage.
  EXPECT_EQ(reference.referencedSOPClass.ToString(), "1.2.840.10008.5.1.4.1.1.2");

  // An unset instance UID adds nothing, but the first call still made the series entry.
  GrayscalePresentationStateDataRow empty;
  EXPECT_FALSE(empty.AddReferencedImage(series, UIDDataType(), kCt));
  ASSERT_EQ(empty.referencedSeriesSequence.GetCount(), 1u);
  EXPECT_EQ(SeriesUIDAt(empty, 0), "1.2.1");
  EXPECT_EQ(InstancesAt(empty, 0), 0u);
}

TEST(PresentationStateReferences, AFurtherSeriesGetsAnEntryOfItsOwn) {
  GrayscalePresentationStateDataRow state;
  ASSERT_TRUE(state.AddReferencedImage(UIDDataType("1.2.1"), UIDDataType("1.2.1.1"), kCt));
  ASSERT_TRUE(state.AddReferencedImage(UIDDataType("1.2.2"), UIDDataType("1.2.2.1"), kCt));
  // Coming back to 1.2.1 after 1.2.2 must find entry 0 again instead of appending a third entry,
  // so the instance counts end as 2 and 1.
  ASSERT_TRUE(state.AddReferencedImage(UIDDataType("1.2.1"), UIDDataType("1.2.1.2"), kCt));
  ASSERT_EQ(state.referencedSeriesSequence.GetCount(), 2u);
  EXPECT_EQ(SeriesUIDAt(state, 0), "1.2.1");
  EXPECT_EQ(InstancesAt(state, 0), 2u);
  EXPECT_EQ(SeriesUIDAt(state, 1), "1.2.2");
  EXPECT_EQ(InstancesAt(state, 1), 1u);
  EXPECT_TRUE(state.referencedSeriesSequence.Get(0).ContainsInstance(UIDDataType("1.2.1.1")));
}

TEST(PresentationStateReferences, FramesAndRowsOfAPatientDataSet) {
  GrayscalePresentationStateDataRow state;
  const UIDDataType image("1.2.1.7");
  // Only frame 5 is named, so the question for frame 6 of the same image is answered with false.
  ASSERT_TRUE(state.AddReferencedFrame(UIDDataType("1.2.1"), image, kCt, 5));
  EXPECT_TRUE(state.ReferencesFrame(image, 5));
  EXPECT_FALSE(state.ReferencesFrame(image, 6));

  PatientDataSet dataSet;
  PatientDataRow* patient = dataSet.NewPatientRow();
  StudyDataRow* study = dataSet.NewStudyRow();
  SeriesDataRow* series = dataSet.NewSeriesRow(kCt);
  series->seriesInstanceUID = "1.3.1";
  InstanceDataRow* slice = dataSet.NewInstanceRow(kCt);
  slice->sopInstanceUID = "1.3.1.1";
  // Rows are linked from the top down, because each further call names the parent row that must
  // already be there.
  ASSERT_TRUE(dataSet.AddPatient(patient, false));
  ASSERT_TRUE(dataSet.AddStudy(patient, study, false));
  ASSERT_TRUE(dataSet.AddSeries(study, series, false));
  EXPECT_FALSE(state.AddReferencedImageRow(slice));  // not held yet: no series to name
  ASSERT_TRUE(dataSet.AddInstance(series, slice, false));

  FrameNumberListDataType frames;
  frames[0] = 2u;
  frames[1] = 3u;
  // The series UID 1.3.1 is taken from the series that now holds the slice, which makes entry 1
  // behind the 1.2.1 entry from above.
  EXPECT_TRUE(state.AddReferencedImageRow(slice, frames));
  EXPECT_TRUE(state.ReferencesRow(slice));
  EXPECT_TRUE(state.ReferencesRowFrame(slice, 3));
  EXPECT_FALSE(state.ReferencesRowFrame(slice, 4));
  EXPECT_FALSE(state.ReferencesRow(nullptr));
  ASSERT_EQ(state.referencedSeriesSequence.GetCount(), 2u);
  EXPECT_EQ(SeriesUIDAt(state, 1), "1.3.1");

  InstanceDataRow* other = dataSet.NewInstanceRow(kCt);
  other->sopInstanceUID = "1.3.1.2";
  ASSERT_TRUE(dataSet.AddInstance(series, other, false));
  // This image lies in the same series, so it joins entry 1, whose count rises from 1 to 2.
  EXPECT_TRUE(state.AddReferencedImageRowFrame(other, 1));
  EXPECT_TRUE(state.ReferencesFrame(other->sopInstanceUID, 1));
  EXPECT_EQ(InstancesAt(state, 1), 2u);
}
