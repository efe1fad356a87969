/*
 * Checks the boxes of a report page and the report row that holds such pages. Indexing a list with
 * [] creates the entry at that index, which is how the tests build pages and boxes, and Get and
 * GetCount read them back.
 */
#include <gtest/gtest.h>

#include "datamodel/ReportRows.h"

using namespace ZenaraDental::DataModule;

TEST(ReportRows, BoxesKeepTheirKindAndAreNeverEmptyValues) {
  TextBoxDataType text;
  text.values.SetCode("10\\20\\300\\40");
  ImageBoxDataType image;
  image.values.SetCode("1");
  // Only the values are taken over. The kind belongs to the target, which was made as an image
  // box.
  image = text;
  EXPECT_EQ(image.GetBoxKind(), PageBoxKind::Image);
  EXPECT_EQ(image.values.ToString("\\"), "10\\20\\300\\40");
  EXPECT_EQ(TextBoxDataType(text).GetBoxKind(), PageBoxKind::Text);
  EXPECT_EQ(PageBoxDataType().GetBoxKind(), PageBoxKind::Plain);

  ImageBoxListDataType boxes;
  boxes[0] = image;
  boxes[2];  // a box without values is still described
  // Index 1 was never made, so it adds an empty text, and two separators stand side by side.
  EXPECT_EQ(boxes.Describe("\\"), "...\\\\...");

  ReportPageDataType page;
  EXPECT_TRUE(page.IsEmpty());
  // The box that indexing creates is enough to make the page non-empty, even without values.
  page.textBoxes[0];
  EXPECT_FALSE(page.IsEmpty());
}

TEST(ReportRows, ClearAndCopyOfAReport) {
  ZediduReportDataRow source;
  EXPECT_EQ(source.GetRowKind(), 28);
  EXPECT_EQ(source.GetRowFamily(), DataRowFamily::Report);
  EXPECT_EQ(source.pages.GetCount(), 0u);
  source.sopInstanceUID = "1.2.3";
  source.instanceNumber = 2;
  source.pages[0].imageBoxes[0].values.SetCode("0\\0\\100\\50");
  source.pages[0].textBoxes[1].values.SetCode("5");
  source.pages[1].textBoxes[0];

  ZediduReportDataRow copy;
  // This page must not survive CopyFrom, which leaves exactly the source's two pages.
  copy.pages[4];
  copy.CopyFrom(source);
  ASSERT_EQ(copy.pages.GetCount(), 2u);
  EXPECT_EQ(copy.pages.Get(0).imageBoxes.Get(0).values.ToString("\\"), "0\\0\\100\\50");
  EXPECT_EQ(copy.pages.Get(0).imageBoxes.Get(0).GetBoxKind(), PageBoxKind::Image);
  EXPECT_EQ(copy.pages.Get(0).textBoxes.Get(1).values.ToString("\\"), "5");
  EXPECT_EQ(copy.sopInstanceUID.GetValue(), "1.2.3");
  EXPECT_EQ(copy.instanceNumber.GetValue(), 2);

  // With false the pages go but the instance UID stays; with true, below, the UID and the number
  // are unset as well.
  copy.Clear(false);
  EXPECT_EQ(copy.pages.GetCount(), 0u);
  EXPECT_EQ(copy.sopInstanceUID.GetValue(), "1.2.3");
  copy.pages[0];
  copy.Clear(true);
  EXPECT_EQ(copy.pages.GetCount(), 0u);
  EXPECT_TRUE(copy.sopInstanceUID.IsUnset());
  EXPECT_TRUE(copy.instanceNumber.IsUnset());
}
