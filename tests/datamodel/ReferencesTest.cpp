/*
 * Exercises three value types: a zone given by position and width, a reference to one instance
 * with its frame numbers, and a series entry that collects such references. AddInstance decides
 * what enters the series list, and the Contains calls then search it. The tests also settle when a
 * value counts as empty, and that assignment replaces the old contents of its target instead of
 * merging with them.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/ImageZone.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/References.h"

using namespace ZenaraDental::DataModule;

TEST(ImageZone, IncompleteZonesAreEmptyValues) {
  CoreMultiDataType<ImageZoneDataType, unsigned int> zones;
  zones[0].position = 12;
  zones[0].width = 40;
  zones[1].position = 60;  // no width
  zones[2].position = -3;
  zones[2].width = 0;
  EXPECT_TRUE(zones[1].IsIncomplete());
  // Zone 1 has no width and so gives an empty text between two separators. Zone 2 is written out,
  // since -3 and 0 are values that were set.
  EXPECT_EQ(zones.Describe(", "), "Position: 12, Width: 40, , Position: -3, Width: 0");

  ImageZoneDataType copy;
  copy.position = 99;
  // The flag is raised so that the assignment has something to overwrite: it must bring over the
  // source's missing presence as well as its value 60.
  copy.position.SetPresent(true);
  copy = zones[1];
  EXPECT_EQ(copy.position.GetValue(), 60);
  EXPECT_FALSE(copy.position.IsPresent());
  EXPECT_TRUE(copy.width.IsUnset());

  zones[1].Clear();
  EXPECT_TRUE(zones[1].position.IsUnset());
  // Clear emptied a single zone, whereas Reset acts on the list itself and leaves it null.
  zones.Reset();
  EXPECT_TRUE(zones.IsNull());
}

namespace {

// Fills in a SOP class because AddInstance refuses a reference without one. The frames are one
// text with backslashes between the numbers, such as 1\2.
InstanceReferenceDataType Reference(const std::string& uid, const char* frames) {
  InstanceReferenceDataType reference;
  reference.referencedSOPClass.SetCode("1.2.840.10008.5.1.4.1.1.13.1.2");
  reference.referencedSOPInstanceUID = uid;
  reference.referencedFrameNumbers.SetCode(frames);
  return reference;
}

}  // namespace

TEST(InstanceReference, EmptinessFramesAndCopies) {
  InstanceReferenceDataType reference;
  EXPECT_TRUE(reference.IsEmpty());
  reference.referencedSOPInstanceUID = "1.2.3";
  EXPECT_FALSE(reference.IsEmpty());
  reference.SetPresent(true);
  EXPECT_TRUE(reference.IsPresent());

  reference.referencedFrameNumbers.SetCode("3\\7");
  EXPECT_TRUE(reference.ContainsFrame(3));
  EXPECT_TRUE(reference.ContainsFrame(7));
  EXPECT_FALSE(reference.ContainsFrame(0));
  EXPECT_FALSE(reference.ContainsFrame(5));

  // The SOP class keeps the UID it was read with.
  InstanceReferenceDataType source = Reference("1.2.4", "1");
  source.referencedSOPClass.SetCode("1.2.3.4.5.6");
  reference = source;
  EXPECT_EQ(reference.referencedSOPClass.ToString(), "1.2.3.4.5.6");
  EXPECT_EQ(reference.referencedSOPInstanceUID.ToString(), "1.2.4");
  // Frame 3 belonged to the old list 3\7 and must be gone, as the assignment takes over the
  // source's list with frame 1.
  EXPECT_FALSE(reference.ContainsFrame(3));
  EXPECT_TRUE(reference.ContainsFrame(1));

  reference.Clear();
  EXPECT_TRUE(reference.IsEmpty());
  EXPECT_TRUE(reference.referencedFrameNumbers.IsNull());
}

TEST(SeriesReference, AddInstance) {
  SeriesReferenceDataType series;
  EXPECT_TRUE(series.IsEmpty());

  InstanceReferenceDataType withoutClass;
  withoutClass.referencedSOPInstanceUID = "1.2.9";
  EXPECT_FALSE(withoutClass.IsEmpty());
  // An instance UID is enough to make a reference non-empty, but not enough to be added: the SOP
  // class must be set too.
  EXPECT_FALSE(series.AddInstance(withoutClass));
  EXPECT_FALSE(series.AddInstance(InstanceReferenceDataType()));

  EXPECT_TRUE(series.AddInstance(Reference("1.2.10", "1\\2")));
  // The instance UID decides what is a duplicate. Frame 5 is not merged into the held list 1\2
  // either, as the frame checks below show.
  EXPECT_FALSE(series.AddInstance(Reference("1.2.10", "5")));
  EXPECT_TRUE(series.AddInstance(Reference("1.2.11", "")));
  EXPECT_EQ(series.referencedInstances.GetCount(), 2u);
  EXPECT_FALSE(series.IsEmpty());

  EXPECT_TRUE(series.ContainsInstance(UIDDataType("1.2.11")));
  EXPECT_FALSE(series.ContainsInstance(UIDDataType("1.2.12")));
  EXPECT_FALSE(series.ContainsInstance(UIDDataType()));  // an unset UID matches nothing
  EXPECT_TRUE(series.ContainsFrame(UIDDataType("1.2.10"), 2));
  EXPECT_FALSE(series.ContainsFrame(UIDDataType("1.2.10"), 5));
  EXPECT_FALSE(series.ContainsFrame(UIDDataType("1.2.11"), 1));
  EXPECT_EQ(series.referencedInstances.Describe(" "), "WIP.... WIP....");

  // A list with a gap keeps every reference.
  series.referencedInstances.Remove(0);
  // With index 0 removed, one reference is left at index 1. Storing the new one at the index equal
  // to the count, 1, would overwrite 1.2.11.
  EXPECT_TRUE(series.AddInstance(Reference("1.2.12", "")));
  EXPECT_TRUE(series.ContainsInstance(UIDDataType("1.2.11")));
  EXPECT_TRUE(series.ContainsInstance(UIDDataType("1.2.12")));

  SeriesReferenceDataType copy;
  copy.seriesInstanceUID = "1.2.99";
  copy.AddInstance(Reference("1.2.98", ""));
  // The source's unset series UID replaces 1.2.99, and its list replaces the one that held 1.2.98.
  copy = series;
  EXPECT_EQ(copy.referencedInstances.GetCount(), 2u);
  EXPECT_FALSE(copy.ContainsInstance(UIDDataType("1.2.98")));
  EXPECT_TRUE(copy.seriesInstanceUID.IsUnset());

  copy.SetPresent(true);
  EXPECT_TRUE(copy.IsPresent());
  // Clear empties the contents but does not touch the presence flag.
  copy.Clear();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_TRUE(copy.IsPresent());
}
