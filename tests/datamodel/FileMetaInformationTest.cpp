/*
 * Checks the values that a file meta information object holds after each way of filling it. The
 * constructor for writing takes a SOP class, an instance UID and a transfer syntax and adds the
 * program's own identification by itself, while a default-built object stays unset. Assignment
 * then has to carry the unset members over as well as the filled ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/FileMetaInformation.h"
#include "datamodel/OrganisationUID.h"

using namespace ZenaraDental::DataModule;

TEST(FileMetaInformation, BuiltForWritingCarriesTheProgramsIdentification) {
  CodedStringDataType<SOPClass::Enum> sopClass("1.2.840.10008.5.1.4.1.1.2");
  // The presence flag is set before the object is built, to show that the constructor takes over
  // the flag together with the value.
  sopClass.SetPresent(true);
  UIDDataType instanceUID("1.2.3.4.5");
  const DicomFileMetaInformationDataType meta(sopClass, instanceUID,
                                              TransferSyntax::ExplicitVRLittleEndian);

  // The version is a pair of bytes, 0 and then 1, so their order matters as much as their values.
  ASSERT_EQ(meta.fileMetaInformationVersion.GetCount(), 2u);
  EXPECT_EQ(meta.fileMetaInformationVersion.Get(0).GetValue(), 0);
  EXPECT_EQ(meta.fileMetaInformationVersion.Get(1).GetValue(), 1);
  EXPECT_EQ(meta.mediaStorageSOPClass.GetValue(), SOPClass::CTImageStorage);
  EXPECT_TRUE(meta.mediaStorageSOPClass.IsPresent());
  EXPECT_EQ(meta.mediaStorageSOPClass.ToString(), "1.2.840.10008.5.1.4.1.1.2");
  EXPECT_EQ(meta.mediaStorageSOPInstanceUID.GetValue(), "1.2.3.4.5");
  EXPECT_FALSE(meta.transferSyntax.IsUnset());
  EXPECT_EQ(meta.transferSyntax.ToString(), "1.2.840.10008.1.2.1");
  EXPECT_EQ(meta.implementationVersionName.GetEncodedValue(1), "TELQO");
  EXPECT_EQ(meta.implementationClassUID.GetValue(), GetOrganisationUIDRoot() + ".50.7.0.0.0");
  // The creator UID is filled in even though no private information is there, as the count of 0
  // below shows.
  EXPECT_EQ(meta.privateInformationCreatorUID.GetValue(), meta.implementationClassUID.GetValue());
  EXPECT_TRUE(meta.sourceApplicationEntityTitle.IsUnset());
  EXPECT_EQ(meta.privateInformation.GetCount(), 0u);
}

TEST(FileMetaInformation, DefaultWritesNothingAndAssignmentReplacesEveryMember) {
  DicomFileMetaInformationDataType empty;
  EXPECT_EQ(empty.fileMetaInformationVersion.GetCount(), 0u);
  EXPECT_TRUE(empty.mediaStorageSOPClass.IsUnset());
  EXPECT_TRUE(empty.mediaStorageSOPInstanceUID.IsUnset());
  EXPECT_TRUE(empty.implementationClassUID.IsUnset());
  EXPECT_FALSE(empty.implementationClassUID.IsPresent());
  EXPECT_TRUE(empty.implementationVersionName.IsUnset());

  DicomFileMetaInformationDataType target;
  // Both members are unset in the object assigned below. If assignment merged instead of
  // replacing, the old title and the one private byte would survive it.
  target.sourceApplicationEntityTitle = "STATION";
  target.privateInformation[0] = static_cast<unsigned char>(9);

  const DicomFileMetaInformationDataType written(
      CodedStringDataType<SOPClass::Enum>(SOPClass::CTImageStorage), UIDDataType("1.2.3"),
      TransferSyntax::ImplicitVRLittleEndian);
  target = written;
  EXPECT_TRUE(target.sourceApplicationEntityTitle.IsUnset());
  EXPECT_EQ(target.privateInformation.GetCount(), 0u);
  EXPECT_EQ(target.implementationVersionName.GetEncodedValue(1), "TELQO");
  EXPECT_EQ(target.mediaStorageSOPInstanceUID.GetValue(), "1.2.3");

  // The target's own generated default survives the copy of an unset UID.
  DicomFileMetaInformationDataType unsetCopy;
  DicomFileMetaInformationDataType keeper;
  keeper.mediaStorageSOPInstanceUID.AssignDefault();
  // The default is noted before the assignment. Getting the same text again afterwards shows that
  // it belongs to the target object and is not generated anew on each call.
  const std::string keeperDefault = keeper.mediaStorageSOPInstanceUID.GetValue();
  keeper = unsetCopy;
  EXPECT_TRUE(keeper.mediaStorageSOPInstanceUID.IsUnset());
  keeper.mediaStorageSOPInstanceUID.AssignDefault();
  EXPECT_EQ(keeper.mediaStorageSOPInstanceUID.GetValue(), keeperDefault);
}
