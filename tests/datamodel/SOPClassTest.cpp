/*
 * Checks the tables of SOP classes and transfer syntaxes, which tie each enum value to a UID, a
 * description and flags, and the look-ups from value to UID and back. CodedStringDataType builds
 * on these look-ups but also keeps the text it was given, so a UID that the table lacks can be
 * written out again unchanged.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/OrganisationUID.h"
#include "datamodel/SOPClass.h"
#include "datamodel/StringUtils.h"
#include "datamodel/TransferSyntax.h"

using namespace ZenaraDental::DataModule;

namespace {

// The casts let the tests walk a table by number and also pass values outside it, such as -1 and
// 165.
SOPClass::Enum Sop(int32_t value) { return static_cast<SOPClass::Enum>(value); }
TransferSyntax::Enum Syntax(int32_t value) { return static_cast<TransferSyntax::Enum>(value); }

}  // namespace

TEST(SOPClass, EveryRowIsFoundByItsUid) {
  // The 165 rows have the values 0 to 164, so the loop covers all of them but row 0, which is the
  // result for a UID that is not found.
  ASSERT_EQ(SOPClass::Table().GetCount(), 165u);
  std::set<std::string> uids;
  for (int32_t v = 1; v < 165; ++v) {
    const EnumEntry* entry = SOPClass::GetEntry(Sop(v));
    ASSERT_NE(entry, nullptr);
    // The insert fails for a UID seen before. Two rows with one UID would leave the reverse
    // look-up below unable to return both values.
    EXPECT_TRUE(uids.insert(entry->code).second) << "duplicate UID " << entry->code;
    EXPECT_EQ(SOPClass::FromCode(entry->code), v) << entry->identifier;
    // The retired flag and the description agree for the standard's rows.
    if (v >= 2 && v <= 163) {
      EXPECT_EQ(EndsWith(entry->description, " (Retired)"), (entry->flags & SOPClass::kRetired) != 0)
          << entry->identifier;
    }
  }
  EXPECT_EQ(SOPClass::GetEntry(SOPClass::CTImageStorage)->identifier, "CTImageStorage");
  // This UID is built from the organisation's root, so the expected text is put together from the
  // same root.
  EXPECT_EQ(SOPClass::GetEntry(SOPClass::ZediduReportSOPClass)->code,
            GetOrganisationUIDRoot() + ".20.1");
}

TEST(SOPClass, ImageFlagMarksExactlyTheImageStorageClasses) {
  // The expected values are written out apart from the table, so a wrong flag in a row shows up.
  // The check runs from -1 to 165, one step beyond each end, where a value must count as
  // non-image.
  std::set<int32_t> images{1, 108, 123, 125};
  for (int32_t v = 45; v <= 66; ++v) images.insert(v);
  for (int32_t v = 82; v <= 89; ++v) images.insert(v);
  for (int32_t v = 96; v <= 106; ++v) images.insert(v);
  for (int32_t v = -1; v <= 165; ++v)
    EXPECT_EQ(SOPClass::IsNonImage(Sop(v)), images.count(v) == 0) << v;
}

TEST(SOPClass, LookUpsAndTexts) {
  EXPECT_EQ(SOPClass::FromCode("1.2.840.10008.5.1.4.1.1.13.1.2"), 87);
  // The UID has 30 characters, and the length 31 keeps the null character behind it. The match is
  // exact, so padding with a null or a blank has to be removed before the look-up.
  EXPECT_EQ(SOPClass::FromCode(std::string("1.2.840.10008.5.1.4.1.1.13.1.2\0", 31)), 0);
  EXPECT_EQ(SOPClass::FromCode("1.2.840.10008.5.1.4.1.1.13.1.2 "), 0);
  EXPECT_EQ(SOPClass::FromCode(""), 0);
  EXPECT_EQ(SOPClass::ToCode(SOPClass::UnknownImageStorage, ""), "1.2.840.10008");
  EXPECT_EQ(SOPClass::ToDescription(SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation),
            "Digital Intra-oral X-Ray Image Storage - For Presentation");
  EXPECT_EQ(SOPClass::GetEntry(Sop(165)), nullptr);
  EXPECT_EQ(SOPClass::GetEntry(Sop(-1)), nullptr);
  // GetEntry gives null outside the table, while this call falls back to row 0, so its result can
  // be used without a check.
  EXPECT_EQ(SOPClass::GetEntryOrDefault(Sop(165)).description, "Unknown SOP Class");
  EXPECT_EQ(SOPClass::GetEntryOrDefault(Sop(-1)).value, 0);
  // Unknown has a row of its own and is therefore known, yet it does not pass as a valid class.
  EXPECT_FALSE(SOPClass::IsValid(SOPClass::Unknown));
  EXPECT_TRUE(SOPClass::IsKnown(SOPClass::Unknown));
}

TEST(SOPClass, UnknownUidTravelsBackUnchanged) {
  const std::string uid = "1.2.840.10008.5.1.4.1.1.999";
  CodedStringDataType<SOPClass::Enum> value(uid);
  // The enum value is the same for an unlisted UID and for an unset one. IsUnset and the kept text
  // tell them apart.
  EXPECT_EQ(value.GetValue(), SOPClass::Unknown);
  EXPECT_FALSE(value.IsUnset());
  EXPECT_EQ(value.ToString(), uid);
  EXPECT_EQ(value.Describe(), "'" + uid + "' (Unknown SOP Class)");

  CodedStringDataType<SOPClass::Enum> unset;
  EXPECT_EQ(unset.GetValue(), SOPClass::Unknown);
  EXPECT_EQ(unset.ToString(), "");

  CodedStringDataType<SOPClass::Enum> ct("1.2.840.10008.5.1.4.1.1.2");
  EXPECT_EQ(ct.Describe(), "'1.2.840.10008.5.1.4.1.1.2' (CT Image Storage)");
}

TEST(SOPClass, FromModality) {
  struct Case {
    int32_t modality;
    SOPClass::Enum sopClass;
  };
  // Modalities without a class of their own, here 24 as well as 0 and -3, fall back to
  // UnknownImageStorage.
  const Case cases[] = {
      {1, SOPClass::ComputedRadiographyImageStorage}, {2, SOPClass::CTImageStorage},
      {3, SOPClass::MRImageStorage},                  {4, SOPClass::NuclearMedicineImageStorage},
      {5, SOPClass::UltrasoundImageStorage},          {6, SOPClass::SecondaryCaptureImageStorage},
      {16, SOPClass::XRayAngiographicImageStorage},   {0, SOPClass::UnknownImageStorage},
      {24, SOPClass::UnknownImageStorage},            {-3, SOPClass::UnknownImageStorage},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SOPClass::FromModality(static_cast<Modality::Enum>(c.modality)), c.sopClass)
        << c.modality;
}

TEST(TransferSyntax, TableAndDefault) {
  ASSERT_EQ(TransferSyntax::Table().GetCount(), 30u);
  // The values run from 0 to 29. Each UID from row 1 on must lead back to the value it came from.
  for (int32_t v = 1; v < 30; ++v)
    EXPECT_EQ(TransferSyntax::FromCode(TransferSyntax::ToCode(Syntax(v), "")), v);
  EXPECT_EQ(TransferSyntax::FromCode("1.2.840.10008.1.2.4.91"), TransferSyntax::JPEG2000ImageCompression);
  EXPECT_EQ(TransferSyntax::FromCode("1.2.840.10008.1.2.4.201"), TransferSyntax::Unknown);
  EXPECT_EQ(TransferSyntax::ToCode(TransferSyntax::Tiff, ""), GetOrganisationUIDRoot() + ".100.1");

  struct Flags {
    TransferSyntax::Enum syntax;
    bool notNative;
    bool retired;
  };
  // The deflated syntax is not native but not retired either, so neither flag can be derived from
  // the other.
  const Flags flags[] = {
      {TransferSyntax::ImplicitVRLittleEndian, false, false},
      {TransferSyntax::ExplicitVRBigEndian, false, false},
      {TransferSyntax::DeflatedExplicitVRLittleEndian, true, false},
      {TransferSyntax::JPEGLosslessNonHierarchical_Process15, true, true},
      {TransferSyntax::Tiff, true, true},
  };
  for (const Flags& f : flags) {
    const uint32_t bits = TransferSyntax::GetEntry(f.syntax)->flags;
    EXPECT_EQ((bits & TransferSyntax::kNotNative) != 0, f.notNative) << f.syntax;
    EXPECT_EQ((bits & TransferSyntax::kRetired) != 0, f.retired) << f.syntax;
  }

  // Unlike an unset SOP class, an unset transfer syntax has a default that can be used, Implicit
  // VR Little Endian, and its UID is written out as if it had been set.
  CodedStringDataType<TransferSyntax::Enum> syntax;
  EXPECT_EQ(syntax.GetValue(), TransferSyntax::ImplicitVRLittleEndian);
  EXPECT_EQ(syntax.ToString(), "1.2.840.10008.1.2");
  EXPECT_EQ(syntax.Describe(),
            "'1.2.840.10008.1.2' (Implicit VR Little Endian: Default Transfer Syntax for DICOM)");
  syntax.SetCode("1.2.840.10008.1.2.4.50");
  // A value that was set before must return to the default as well, not just a newly made one.
  syntax.Reset();
  EXPECT_EQ(syntax.GetValue(), TransferSyntax::ImplicitVRLittleEndian);
}
