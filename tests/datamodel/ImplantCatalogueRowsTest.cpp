/*
 * Checks the manufacturer and brand rows of the implant catalogue: their kind and family numbers,
 * the identifier a new row creates for itself, and the state that each form of Dispose leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RowTestSupport.h"
#include "datamodel/ImplantCatalogueRows.h"

using namespace ZenaraDental::DataModule;

TEST(ImplantCatalogueRows, KindsFamiliesAndOwnIdentifiers) {
  ImplantManufacturerDataRow first;
  ImplantManufacturerDataRow second;
  EXPECT_EQ(first.GetRowKind(), 30);
  EXPECT_EQ(first.GetRowFamily(), 12);
  EXPECT_FALSE(first.identifier.IsUnset());
  EXPECT_FALSE(second.identifier.IsUnset());
  EXPECT_NE(first.identifier.GetValue(), second.identifier.GetValue());
  // Manufacturer identifiers contain ".1000." and brand identifiers ".1001.", so the text alone
  // tells the two apart.
  EXPECT_NE(first.identifier.GetValue().find(".1000."), std::string::npos);
  EXPECT_TRUE(first.name.IsUnset());

  ImplantBrandDataRow brand;
  EXPECT_EQ(brand.GetRowKind(), 29);
  EXPECT_EQ(brand.GetRowFamily(), 11);
  EXPECT_NE(brand.identifier.GetValue().find(".1001."), std::string::npos);
  EXPECT_TRUE(brand.red.IsUnset());
}

TEST(ImplantCatalogueRows, DisposeResetsEveryMemberAndOnlyAFullOneReleasesTheAttachment) {
  ImplantBrandDataRow brand;
  bool deleted = false;
  brand.SetAttachedObject(std::make_unique<dmtest::DeletionMarker>(deleted));
  brand.name.SetValue("Straight");
  brand.red = 200;
  brand.blue = 10;
  brand.model.SetValue("Bone level");

  brand.Dispose(false);
  EXPECT_TRUE(brand.name.IsUnset());
  EXPECT_TRUE(brand.red.IsUnset());
  // An unset number still reads as 0, so only IsUnset separates a reset colour from a stored zero.
  EXPECT_EQ(brand.red.GetValue(), 0);
  EXPECT_TRUE(brand.model.IsUnset());
  EXPECT_TRUE(brand.identifier.IsUnset());
  EXPECT_FALSE(deleted);

  brand.Dispose(true);
  EXPECT_TRUE(deleted);
}
