/*
 * Pins the behaviour of the instance, image and presentation state rows that other code relies on:
 * the order of their members, the state of a new row, and the results of CopyFrom and Dispose. The
 * member lists are macros, expanded here into names and compared with a literal list. The copy
 * tests fill a source, put leftovers into a target where that matters, copy, and then read the
 * target. Because the rows are layered, a copy or a full disposal of an image row has to reach the
 * instance members as well as its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/InstanceRows.h"
#include "datamodel/OrganisationUID.h"

using namespace ZenaraDental::DataModule;

namespace {

// Applied to a member list, this gives each name as a string followed by a comma. The list
// therefore expands straight into a braced initializer, where the comma after the last name is
// allowed.
#define ZD_TEST_MEMBER_NAME(type, name) #name,

}  // namespace

// Vector equality covers order as well as content, so a member that is added, removed, renamed or
// moved fails here until the expected list is changed with it.
TEST(InstanceRows, MemberOrders) {
  const std::vector<std::string> instance = {ZD_INSTANCE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)};
  EXPECT_EQ(instance,
            (std::vector<std::string>{"sopClass", "sopInstanceUID", "specificCharacterSet",
                                      "instanceCreationDate", "instanceNumber", "customData",
                                      "filePath", "fileMetaInformation", "referencedFileID",
                                      "transferStatus", "extraNumber", "extraText"}));
  const std::vector<std::string> image = {ZD_IMAGE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)};
  EXPECT_EQ(image, (std::vector<std::string>{"patientOrientation",
                                             "contentDate",
                                             "imageType",
                                             "acquisitionNumber",
                                             "acquisitionDate",
                                             "sourceImageSequence",
                                             "imagesInAcquisition",
                                             "imageComments",
                                             "qualityControlImage",
                                             "burnedInAnnotation",
                                             "lossyImageCompression",
                                             "lossyImageCompressionRatio",
                                             "lossyImageCompressionMethod",
                                             "iconImage",
                                             "presentationLUTShape",
                                             "numberOfFrames",
                                             "imagePixel",
                                             "privateCreator",
                                             "imageFilterType",
                                             "imageFilterParameters",
                                             "imageVisualizationLUT",
                                             "imageBrightness",
                                             "imageContrast",
                                             "imageGamma",
                                             "imageInverseVideo"}));
  const std::vector<std::string> presentation = {
      ZD_PRESENTATION_STATE_ROW_MEMBERS(ZD_TEST_MEMBER_NAME)};
  EXPECT_EQ(presentation, (std::vector<std::string>{"presentationCreationDate", "contentLabel",
                                                    "contentDescription", "contentCreatorName"}));
}

// Unset does not mean empty in these rows: several members answer with a default while IsUnset is
// still true, and a few count as set from the start. Code that tests IsUnset depends on which
// members belong to which group.
TEST(InstanceRows, NewRowsStartAsTheAdaptersExpect) {
  InstanceDataRow instance;
  EXPECT_EQ(instance.GetRowKind(), DataRowKind::Instance);
  EXPECT_EQ(instance.GetRowFamily(), DataRowFamily::Instance);
  EXPECT_TRUE(instance.sopInstanceUID.IsUnset());
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. The UID is unset, yet GetValue already returns a generated one under the organisation's
  // root.
  EXPECT_EQ(instance.sopInstanceUID.GetValue().rfind(GetOrganisationUIDRoot() + ".2.", 0), 0u);
  ASSERT_EQ(instance.specificCharacterSet.GetCount(), 1u);
  EXPECT_EQ(instance.specificCharacterSet.GetFirst(), CharSet::DefaultRepertoire);
  // The default character set is a real first item that counts as set, unlike the UID above, which
  // only offers a default.
  EXPECT_FALSE(instance.specificCharacterSet.Get(0).IsUnset());
  EXPECT_EQ(instance.transferStatus.GetValue(), TransferStatus::New);
  EXPECT_FALSE(instance.transferStatus.IsUnset());
  EXPECT_TRUE(instance.sopClass.IsUnset());

  ImageDataRow image;
  EXPECT_EQ(image.GetRowKind(), DataRowKind::Image);
  EXPECT_EQ(image.GetRowFamily(), DataRowFamily::Image);
  // Two spellings of "no" occur among the flags: these two write "00", while the quality control
  // and annotation flags write "NO". A change of flag type would alter the written text.
  EXPECT_EQ(image.lossyImageCompression.ToString(), "00");
  EXPECT_EQ(image.imageInverseVideo.ToString(), "00");
  EXPECT_EQ(image.qualityControlImage.ToString(), "NO");
  EXPECT_EQ(image.burnedInAnnotation.ToString(), "NO");
  EXPECT_TRUE(image.lossyImageCompression.IsUnset());
  // Both members hold pixel descriptions; the icon mark, given at construction, is what tells them
  // apart.
  EXPECT_TRUE(image.iconImage.IsIcon());
  EXPECT_FALSE(image.imagePixel.IsIcon());

  GrayscalePresentationStateDataRow grayscale;
  EXPECT_EQ(grayscale.GetRowKind(), DataRowKind::GrayscalePresentationState);
  EXPECT_EQ(grayscale.GetRowFamily(), DataRowFamily::PresentationState);
}

TEST(InstanceRows, ImageCopyRunsEveryLevelAndKeepsTheIconFlags) {
  ImageDataRow source;
  source.sopClass.SetCode("1.2.840.10008.5.1.4.1.1.2");
  source.sopInstanceUID = "1.2.3.4";
  source.filePath = "/data/ct/0001.dcm";
  source.fileMetaInformation.sourceApplicationEntityTitle = "CT1";
  source.customData["key"].SetFromString("value");
  source.lossyImageCompression = true;
  source.imageType.SetCode("ORIGINAL\\PRIMARY\\AXIAL");
  source.imagePixel.rows = 512;
  // The arrays made with new[] here and for the frame below are handed over; the test keeps no
  // pointer to delete them with.
  source.imagePixel.pixelData.SetBufferWithSize(new unsigned char[16], 16);
  FrameDataType* frame = source.imagePixel.frames.AddFrame(0);
  ASSERT_NE(frame, nullptr);
  frame->SetFramePixelItem(new unsigned char[4], 4, 0, true);
  source.iconImage.rows = 64;

  ImageDataRow target;
  // These two values exist only in the target. CopyFrom has to replace the whole state and not
  // merge, so both must be unset afterwards because the source never set them.
  target.imageComments.SetValue("stale");
  target.instanceNumber = 9;
  target.CopyFrom(source);
  EXPECT_EQ(target.sopClass.ToString(), "1.2.840.10008.5.1.4.1.1.2");
  EXPECT_EQ(target.sopInstanceUID.GetValue(), "1.2.3.4");
  EXPECT_EQ(target.filePath.GetValue(), "/data/ct/0001.dcm");
  EXPECT_EQ(target.fileMetaInformation.sourceApplicationEntityTitle.GetValue(), "CT1");
  EXPECT_EQ(target.customData.Get("key").ToString(), "value");
  // The flag was set to true in the source, so it now writes "01" in place of the default "00".
  EXPECT_EQ(target.lossyImageCompression.ToString(), "01");
  EXPECT_EQ(target.imageType.ToString("\\"), "ORIGINAL\\PRIMARY\\AXIAL");
  EXPECT_EQ(target.imagePixel.rows.GetValue(), 512);
  EXPECT_EQ(target.imagePixel.frames.GetFrameCount(), 1u);
  EXPECT_EQ(target.imagePixel.frames.GetFrame(0)->GetFramePixelItem(0),
            frame->GetFramePixelItem(0));
  EXPECT_EQ(target.iconImage.rows.GetValue(), 64);
  EXPECT_TRUE(target.iconImage.IsIcon());
  EXPECT_FALSE(target.imagePixel.IsIcon());
  EXPECT_TRUE(target.imageComments.IsUnset());
  EXPECT_TRUE(target.instanceNumber.IsUnset());
  EXPECT_EQ(target.transferStatus.GetValue(), TransferStatus::New);

  // Disposal with true reaches the instance level; the rows stay usable.
  target.Dispose(true);
  EXPECT_TRUE(target.imagePixel.rows.IsUnset());
  EXPECT_TRUE(target.imagePixel.HasNoPixelData());
  EXPECT_TRUE(target.sopClass.IsUnset());
  EXPECT_TRUE(target.filePath.IsUnset());
  // Disposal clears the icon's contents but not its mark, so a disposed row can be filled again
  // without the icon turning into an ordinary pixel member.
  EXPECT_TRUE(target.iconImage.IsIcon());
}

TEST(InstanceRows, PresentationStatesCopyTheirReferencesAndTheBaseRefusesEveryReference) {
  GrayscalePresentationStateDataRow source;
  source.contentLabel = "LABEL";
  source.sopInstanceUID = "1.2.9";
  source.referencedSeriesSequence[0].seriesInstanceUID = "1.2.5";
  // Indexing creates the missing entries on the way, so this line and the one before build one
  // series "1.2.5" holding one instance "1.2.6". The target must then report exactly one series.
  source.referencedSeriesSequence[0].referencedInstances[0].referencedSOPInstanceUID = "1.2.6";

  GrayscalePresentationStateDataRow target;
  target.CopyFrom(source);
  EXPECT_EQ(target.contentLabel.GetValue(), "LABEL");
  EXPECT_EQ(target.sopInstanceUID.GetValue(), "1.2.9");
  ASSERT_EQ(target.referencedSeriesSequence.GetCount(), 1u);
  EXPECT_EQ(target.referencedSeriesSequence.Get(0).seriesInstanceUID.GetValue(), "1.2.5");

  // The base class has the whole reference interface but stores nothing: adding returns false in
  // each form, by UID or by row, with a frame list, a single frame or no frame. The queries answer
  // false as well, so callers must check the result of an add.
  PresentationStateDataRow base;
  const UIDDataType series("1.2.5");
  const UIDDataType image("1.2.6");
  FrameNumberListDataType frames;
  frames[0] = 1u;
  ImageDataRow row;
  EXPECT_FALSE(base.AddReferencedImage(series, image, SOPClass::CTImageStorage, frames));
  EXPECT_FALSE(base.AddReferencedFrame(series, image, SOPClass::CTImageStorage, 1));
  EXPECT_FALSE(base.AddReferencedImage(series, image, SOPClass::CTImageStorage));
  EXPECT_FALSE(base.AddReferencedImageRow(&row, frames));
  EXPECT_FALSE(base.AddReferencedImageRowFrame(&row, 1));
  EXPECT_FALSE(base.AddReferencedImageRow(&row));
  EXPECT_FALSE(base.ReferencesFrame(image, 1));
  EXPECT_FALSE(base.ReferencesInstance(image));
  EXPECT_FALSE(base.ReferencesRowFrame(&row, 1));
  EXPECT_FALSE(base.ReferencesRow(&row));
}
