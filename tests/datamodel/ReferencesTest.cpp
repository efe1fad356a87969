#include <gtest/gtest.h>

#include <string>

#include "datamodel/ImageZone.h"
#include "datamodel/MultiDataType.h"

using namespace ZenaraDental::DataModule;

TEST(ImageZone, IncompleteZonesAreEmptyValues) {
  CoreMultiDataType<ImageZoneDataType, unsigned int> zones;
  zones[0].position = 12;
  zones[0].width = 40;
  zones[1].position = 60;  // no width
  zones[2].position = -3;
  zones[2].width = 0;
  EXPECT_TRUE(zones[1].IsIncomplete());
  EXPECT_EQ(zones.Describe(", "), "Position: 12, Width: 40, , Position: -3, Width: 0");

  ImageZoneDataType copy;
  copy.position = 99;
  copy.position.SetPresent(true);
  copy = zones[1];
  EXPECT_EQ(copy.position.GetValue(), 60);
  EXPECT_FALSE(copy.position.IsPresent());
  EXPECT_TRUE(copy.width.IsUnset());

  zones[1].Clear();
  EXPECT_TRUE(zones[1].position.IsUnset());
  zones.Reset();
  EXPECT_TRUE(zones.IsNull());
}
