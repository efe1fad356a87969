#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(rescale.ToString(" - "), "-1.02400000E+03 - 5.00000000E-01 - HU");

  rescale.SetPresent(true);
  EXPECT_TRUE(rescale.IsPresent());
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
  target.rescaleIntercept.SetPresent(true);
  target = source;
  EXPECT_EQ(target.rescaleIntercept.GetValue(), 2.0);
  EXPECT_FALSE(target.rescaleIntercept.IsPresent());
  EXPECT_TRUE(target.rescaleSlope.IsPresent());
  EXPECT_EQ(target.rescaleType.GetValue(), ModalityLUTType::Unknown);
  EXPECT_EQ(target.rescaleType.ToString(), "XYZ");

  const RescaleDataType copy(source);
  EXPECT_EQ(copy.ToString("/"), source.ToString("/"));
}
