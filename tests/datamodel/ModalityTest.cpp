/*
 * Checks two code tables, that of the modalities and that of the transfer states, by turning text
 * into values and values back into text. Both keep unknown text so that it can be written again,
 * but they match differently: modality codes must agree exactly, while transfer states ignore
 * letter case. Values outside the tables are tried too, along with the lookups that build on these
 * numbers, the SOP class of a modality and the group of a transfer state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CodedCases.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/Modality.h"
#include "datamodel/SOPClass.h"
#include "datamodel/StringUtils.h"
#include "datamodel/TransferStatus.h"

using namespace ZenaraDental::DataModule;
using zdtest::CheckCodes;

namespace {

// The casts let the tests pass plain loop numbers and values that have no enumerator, such as 54
// or -1.
Modality::Enum Mod(int32_t value) {
  return static_cast<Modality::Enum>(value);
}
TransferStatus::Enum Status(int32_t value) {
  return static_cast<TransferStatus::Enum>(value);
}

}  // namespace

TEST(Modality, EveryCodeReadsBackToItsRow) {
  // The 54 entries are the Unknown row with value 0 plus the codes 1 to 53 walked below.
  ASSERT_EQ(Modality::Table().GetCount(), 54u);
  std::set<std::string> codes;
  for (int32_t v = 1; v <= 53; ++v) {
    const std::string code = Modality::ToCode(Mod(v), "raw");
    // A second insert of the same text reports false, so two modalities sharing a code fail here.
    // Reading such a code back could give only one of them.
    EXPECT_TRUE(codes.insert(code).second) << code;
    EXPECT_EQ(Modality::FromCode(code), v) << code;
    EXPECT_EQ(code, Modality::GetEntry(Mod(v))->identifier);
  }
  // The retired codes are read like the others.
  for (const char* retired :
       {"DS", "CF", "DF", "VF", "AS", "CS", "EC", "LP", "FA", "CP", "DM", "FS", "MA", "MS"}) {
    EXPECT_TRUE(EndsWith(Modality::ToDescription(Modality::FromCode(retired)), "(retired)"))
        << retired;
  }
}

TEST(Modality, CodesAndDescriptions) {
  // Each case holds the text read, the expected value, the text written back and the description.
  CheckCodes<Modality::Enum>({
      {"CT", 2, "CT", "Computed Tomography"},
      {"IO", 26, "IO", "Intra_oral Radiography"},
      {"PX", 27, "PX", "Panoramic X-Ray"},
      {"XA", 16, "XA", "X-Ray Angiography"},
      {"RTRECORD", 22, "RTRECORD", "RT Treatment Record"},
      {"MS", 53, "MS", "Magnetic resonance spectroscopy (retired)"},
      // Exact matching: lower case and padding are unknown, and the text is written back.
      {"io", 0, "io", "Unknown Modality"},
      {"px", 0, "px", "Unknown Modality"},
      {"CT ", 0, "CT ", "Unknown Modality"},
      {"??", 0, "??", "Unknown Modality"},
      {"CBCT", 0, "CBCT", "Unknown Modality"},
      {"", 0, "", "Unknown Modality"},
  });
}

TEST(Modality, ValuesOutsideTheTable) {
  for (int32_t v : {54, 100, -1}) {
    EXPECT_FALSE(Modality::IsKnown(Mod(v))) << v;
    EXPECT_EQ(Modality::Describe(Mod(v), "XX"), "'XX' (Unknown Modality)") << v;
  }
  EXPECT_TRUE(Modality::IsKnown(Modality::Unknown));
  // Unknown has a row in the table and so is known, but it is not a valid modality; the two
  // questions are not interchangeable.
  EXPECT_FALSE(Modality::IsValid(Modality::Unknown));
  CodedStringDataType<Modality::Enum> never;
  EXPECT_EQ(never.GetValue(), Modality::Unknown);
  EXPECT_EQ(never.ToString(), "");
  // The image SOP class of a modality goes through the same numbers.
  EXPECT_EQ(SOPClass::FromModality(Modality::CT), SOPClass::CTImageStorage);
  EXPECT_EQ(SOPClass::FromModality(Modality::XA), SOPClass::XRayAngiographicImageStorage);
  // A modality without an image class of its own gives the unknown image class, here for PX.
  EXPECT_EQ(SOPClass::FromModality(Modality::PX), SOPClass::UnknownImageStorage);
}

TEST(TransferStatus, CodesAreReadWithoutLetterCase) {
  // A match in other letter case is written back in the table's spelling: "IN PROGRESS" gives 2
  // and then "In progress".
  CheckCodes<TransferStatus::Enum>({
      {"New", 1, "New", "New"},
      {"In progress", 2, "In progress", "In progress"},
      {"IN PROGRESS", 2, "In progress", "In progress"},
      {"suspended", 3, "Suspended", "Suspended"},
      {"Canceled", 4, "Canceled", "Canceled"},
      {"success", 5, "Success", "Done with success"},
      {"Warning", 6, "Warning", "Done with warning"},
      {"error", 7, "Error", "Not done due to error"},
      // "Unknown" and everything unlisted keep the text as read.
      {"Unknown", 0, "Unknown", "Unknown"},
      {"unknown", 0, "unknown", "Unknown"},
      {"Cancelled", 0, "Cancelled", "Unknown"},
      {"Error ", 0, "Error ", "Unknown"},
  });
  EXPECT_EQ(CodedStringDataType<TransferStatus::Enum>(TransferStatus::InProgress).Describe(),
            "'In progress' (In progress)");
}

TEST(TransferStatus, DefaultOutsideValuesAndGroups) {
  CodedStringDataType<TransferStatus::Enum> status("Error");
  status.Reset();
  // Reset returns to New, value 1, and not to Unknown with value 0.
  EXPECT_EQ(status.GetValue(), TransferStatus::New);
  EXPECT_EQ(status.ToString(), "New");

  // 8 is the first number past the table, and it has neither a code nor a description to show.
  status = Status(8);
  EXPECT_EQ(status.ToString(), "");
  EXPECT_EQ(status.Describe(), "'' ()");

  // The index is the status: 1 to 3 (New, In progress, Suspended) form group 1, 4 to 7 (Canceled
  // to Error) group 2, and Unknown or anything outside gives 0.
  const int32_t groups[] = {0, 1, 1, 1, 2, 2, 2, 2, 0, 0};
  for (int32_t v = 0; v < 10; ++v) EXPECT_EQ(GetTransferStatusGroup(Status(v)), groups[v]) << v;
  EXPECT_EQ(GetTransferStatusGroup(Status(-1)), 0);
}
