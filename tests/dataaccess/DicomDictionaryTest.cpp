/*
 * Checks the DICOM attribute dictionary from both sides: a lookup by id and one by tag have to
 * lead to the same row, and an unknown key has to lead to row 0. Lookup tests read the shared
 * instance, while tests that add, clear or refill rows work on an OwnDictionary of their own and
 * leave the shared one alone. The fill tests rely on nine parts that cover consecutive id ranges
 * and stop at the first refused row. The last tests cover the attribute itself: how it is built
 * from an id, copied and assigned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DictionaryTestSupport.h"

using namespace dictionarytest;

namespace {

TEST(DicomDictionary, HoldsEveryIdOnceWithUniqueTags) {
  OwnDictionary dictionary;
  // Both counts are needed. A row with a repeated tag would still be stored under its id, so the
  // id count would be right while the tag count fell short.
  EXPECT_EQ(dictionary.IdCount(), static_cast<std::size_t>(kRowCount));
  EXPECT_EQ(dictionary.TagCount(), static_cast<std::size_t>(kRowCount));

  const DicomDictionary& single = DicomDictionary::GetInstance();
  std::set<std::uint32_t> tags;
  for (std::int32_t id = 0; id < kRowCount; ++id) {
    const DicomAttribute& row = single.FindById(id);
    // A missing id is answered with row 0 instead of an error, so a gap in the ids shows up here
    // as a wrong id.
    ASSERT_EQ(row.GetAttributeId(), id);
    EXPECT_TRUE(tags.insert(row.GetTag()).second) << "tag of id " << id << " repeats";
    EXPECT_EQ(single.FindIdByTag(row.GetTag()), id);
    EXPECT_FALSE(row.GetName().empty()) << id;
    EXPECT_GE(row.GetVRIndex(), 0);
    // The VR and VM indexes select entries of two tables, so the valid range runs from 0 to the
    // table size minus 1.
    EXPECT_LT(row.GetVRIndex(), kVrTableSize);
    EXPECT_GE(row.GetVMIndex(), 0);
    EXPECT_LT(row.GetVMIndex(), kVmTableSize);
  }
}

// Row 0 is both a real row and the answer for whatever is not found, so callers recognise a failed
// lookup by id 0.
TEST(DicomDictionary, UnknownIdsAndTagsAnswerWithRowZero) {
  const DicomAttribute& unknown = DicomDictionary::GetAttribute(0);
  EXPECT_EQ(unknown.GetTag(), 0xFFFFFFFFu);
  EXPECT_EQ(unknown.GetName(), "Unknown");
  EXPECT_EQ(VrCode(unknown.GetVRIndex()), "UN");
  EXPECT_EQ(VmText(unknown.GetVMIndex()), "1");
  EXPECT_TRUE(unknown.IsRetired());

  // The addresses are compared, so the answer has to be the one shared row and not an equal copy.
  // Ids run from 0 to kRowCount - 1, which makes kRowCount itself the first unknown one above the
  // range.
  for (std::int32_t id : {-1, kRowCount, 9999, INT32_MIN, INT32_MAX})
    EXPECT_EQ(&DicomDictionary::GetAttribute(id), &unknown) << id;

  const DicomDictionary& dictionary = DicomDictionary::GetInstance();
  // No row; other groups of the repeating ranges; gaps between listed elements.
  for (std::uint32_t tag :
       {Tag(0x0008, 0x0002), Tag(0xFFFF, 0xFFFF), Tag(0x6002, 0x3000), Tag(0x5002, 0x3000),
        Tag(0x0018, 0x0092), Tag(0x0018, 0x0096), Tag(0x0040, 0x000C), Tag(0x0054, 0x1402),
        Tag(0x0052, 0x0000), Tag(0x0070, 0x0007), Tag(0x2010, 0x0020), Tag(0x0009, 0x1011)}) {
    // Lookup is by exact tag. Group 0x6002, element 0x3000 finds nothing although 0x6000, 0x3000
    // is row 2110; a repeating group is not mapped to its listed base group.
    EXPECT_EQ(dictionary.FindIdByTag(tag), 0) << std::hex << tag;
    EXPECT_EQ(&DicomDictionary::GetAttributeByTag(tag), &unknown) << std::hex << tag;
  }

  // An attribute built without an id, or with one the dictionary lacks, takes on the fields of row
  // 0, so it is usable but unknown.
  DicomAttribute byDefault;
  ExpectSameAttribute(byDefault, unknown);
  DicomAttribute byUnknownId(9999);
  ExpectSameAttribute(byUnknownId, unknown);
}

// Rows across the nine fill parts, with the out-of-order ids, the rows that share a name,
// the misspelt names kept as they are, and the maker's private rows.
struct RowCase {
  std::int32_t id;
  std::uint16_t group;
  std::uint16_t element;
  // Given as text because a row holds only table indexes; VrCode and VmText turn these into text
  // for the comparison.
  const char* vr;
  const char* vm;
  bool retired;
  const char* name;
};

// Ids do not follow tag order: 719 to 722 have the elements 0x9239, 0x9295, 0x9296 and 0x9240.
// Names are not unique either, as "Group Length" stands under ids 1, 1262 and 2119. Only the id
// and the full tag identify a row.
const RowCase kRows[] = {
    {1, 0x0000, 0x0000, "UL", "1", false, "Group Length"},
    {9, 0x0000, 0x0800, "US", "1", false, "Data Set Type"},
    {29, 0x0002, 0x0010, "UI", "1", false, "Transfer Syntax UID"},
    {57, 0x0008, 0x0005, "CS", "1-n", false, "Specific Character Set"},
    {80, 0x0008, 0x0040, "UN", "1", true, "Data Set Type"},
    {185, 0x0008, 0x9007, "CS", "4", false, "Frame Type"},
    {243, 0x0012, 0x0060, "LO", "1", false, "Clinical Trial Coordinating Center Name"},
    {306, 0x0018, 0x101B, "LO", "1", false, "Hardcopy Device Manfuacturer's Model Name"},
    {451, 0x0018, 0x1700, "CS", "1-3", false, "Collimator Shape"},
    {520, 0x0018, 0x6038, "UL", "1", true, "Doppler Sample Volume X Position"},
    {521, 0x0018, 0x6039, "SL", "1", false, "Doppler Sample Volume X Position"},
    {719, 0x0018, 0x9239, "SQ", "1", false, "Specific Absorption Rate Sequence"},
    {720, 0x0018, 0x9295, "FD", "1", false, "Chemical Shifts Minimum Integration Limit in ppm"},
    {721, 0x0018, 0x9296, "FD", "1", false, "Chemical Shifts Maximum Integration Limit in ppm"},
    {722, 0x0018, 0x9240, "US", "1", false, "RF Echo Train Length"},
    {767, 0x0018, 0x9430, "US", "2", false, "Position of Isocenter Projection"},
    {779, 0x0018, 0x9531, "LO", "1", false, "Reconstruction Desccription"},
    {800, 0x0020, 0x0030, "UN", "1", true, "Image Position"},
    {908, 0x0028, 0x0030, "DS", "2", false, "Pixel Spacing"},
    {928, 0x0028, 0x0120, "XS", "1", false, "Pixel Padding Value"},
    {967, 0x0028, 0x3006, "SW", "1-n", false, "LUT Data"},
    {995, 0x0028, 0x9520, "DS", "16", false, "Image to Equipment Mapping Matrix"},
    {1210, 0x0040, 0x9212, "FD", "1-n", false, "Real World Value LUT Data"},
    {1262, 0x0050, 0x0000, "UL", "1", false, "Group Length"},
    {1491, 0x2020, 0x0010, "US", "1", false, "Image Position"},
    {1610, 0x3004, 0x0058, "DS", "2-2n", false, "DVH Data"},
    {1645, 0x3006, 0x0050, "DS", "3-3n", false, "Contour Data"},
    {1709, 0x3008, 0x00E0, "SQ", "1", false, "Treatmen tSummary Measured Dose Reference Sequence"},
    {1975, 0x300A, 0x02E2, "DS", "1-n", false, "Source to Compensator Distance"},
    {2066, 0x5000, 0x3000, "OX", "1", false, "Curve Data"},
    {2095, 0x6000, 0x0110, "UN", "1", true, "Overlay Format"},
    {2110, 0x6000, 0x3000, "OX", "1", false, "Overlay Data"},
    {2113, 0x7FE0, 0x0010, "OX", "1", false, "Pixel Data"},
    {2114, 0xFFFA, 0xFFFA, "SQ", "1", false, "Digital Signatures Sequence"},
    {2116, 0xFFFE, 0xE000, "UN", "1", false, "Item"},
    {2119, 0x0009, 0x0000, "UL", "1", false, "Group Length"},
    {2120, 0x0009, 0x0011, "LO", "1", false, "Private Creator Identifier"},
    {2142, 0x0009, 0x1136, "DS", "6", false, "JUX Tovrela Information"},
    {2151, 0x0009, 0x111E, "DS", "2", false, "Isocenter Projection Position in Decimal"},
    {2152, 0x0009, 0x111F, "DS", "9", false, "Source/Detector Tilt Matrix"},
    {2156, 0x0009, 0x11A3, "UN", "1", false, "Zedidu Custom Data Value"},
    {2157, 0x0009, 0x117B, "LO", "1", false, "Holder Type"},
    {2158, 0x0009, 0x117C, "US", "1", false, "Holder Position"},
};

TEST(DicomDictionary, RowsReadAsListed) {
  for (const RowCase& c : kRows) {
    SCOPED_TRACE(c.id);
    const DicomAttribute& row = DicomDictionary::GetAttributeByTag(Tag(c.group, c.element));
    // Finding the row by tag and by id has to give the same object, which ties the two lookups
    // together before the fields are compared.
    EXPECT_EQ(&row, &DicomDictionary::GetAttribute(c.id));
    EXPECT_EQ(row.GetAttributeId(), c.id);
    EXPECT_EQ(row.GetGroup(), c.group);
    EXPECT_EQ(row.GetElement(), c.element);
    EXPECT_EQ(VrCode(row.GetVRIndex()), c.vr);
    EXPECT_EQ(VmText(row.GetVMIndex()), c.vm);
    EXPECT_EQ(row.IsRetired(), c.retired);
    EXPECT_EQ(row.GetName(), c.name);
  }
}

TEST(DicomDictionary, AddAttributeRefusesPresentIdsAndTags) {
  OwnDictionary dictionary;
  const std::size_t rows = dictionary.IdCount();

  // A present id: nothing changes.
  EXPECT_FALSE(dictionary.AddAttribute(DicomAttribute(57, Tag(0x7777, 0x0001), "x", 4, 0, false)));
  EXPECT_EQ(dictionary.IdCount(), rows);
  EXPECT_EQ(dictionary.TagCount(), rows);
  EXPECT_EQ(dictionary.FindById(57).GetName(), "Specific Character Set");
  // The id is checked first, so a row refused for its id does not register its tag either.
  EXPECT_EQ(dictionary.FindIdByTag(Tag(0x7777, 0x0001)), 0);

  // A new id with a present tag: the row goes in under its id, the tag keeps its old id.
  EXPECT_FALSE(
      dictionary.AddAttribute(DicomAttribute(3000, Tag(0x0008, 0x0005), "y", 4, 0, false)));
  // A false result does not mean that nothing changed: the row is now stored under id 3000, while
  // a search by its tag still leads to 57. From here on the dictionary holds one id more than
  // tags.
  EXPECT_EQ(dictionary.FindById(3000).GetName(), "y");
  EXPECT_EQ(dictionary.FindIdByTag(Tag(0x0008, 0x0005)), 57);
  EXPECT_EQ(dictionary.TagCount(), rows);

  // Both keys are new, so this succeeds. Ids need not continue the existing range without a gap.
  EXPECT_TRUE(dictionary.AddAttribute(DicomAttribute(3001, Tag(0x7777, 0x0002), "z", 4, 0, false)));
  EXPECT_EQ(dictionary.FindIdByTag(Tag(0x7777, 0x0002)), 3001);
}

using FillPart = bool (DicomDictionary::*)();

// A member function of the dictionary with the half-open id range it fills: firstId is included,
// endId is not.
struct PartCase {
  FillPart part;
  std::int32_t firstId;
  std::int32_t endId;
};

// Each range starts where the one before ends, so together they cover 0 to kRowCount - 1. A row
// added to one part shifts the bounds of the parts after it.
const PartCase kParts[] = {
    {&OwnDictionary::FillPart1, 0, 244},          {&OwnDictionary::FillPart2, 244, 506},
    {&OwnDictionary::FillPart3, 506, 783},        {&OwnDictionary::FillPart4, 783, 1075},
    {&OwnDictionary::FillPart5, 1075, 1351},      {&OwnDictionary::FillPart6, 1351, 1616},
    {&OwnDictionary::FillPart7, 1616, 1741},      {&OwnDictionary::FillPart8, 1741, 1976},
    {&OwnDictionary::FillPart9, 1976, kRowCount},
};

TEST(DicomDictionary, EachFillPartAddsItsOwnRangeAndRefusesASecondRun) {
  OwnDictionary dictionary;
  for (const PartCase& c : kParts) {
    SCOPED_TRACE(c.firstId);
    // A new OwnDictionary is already filled, and the part before has left its rows, so without
    // clearing the part's first row would be refused.
    dictionary.Clear();
    EXPECT_TRUE((dictionary.*c.part)());
    // The count and the two end ids together pin the range. For part 2 this is 506 - 244 = 262
    // rows, with 244 and 505 present.
    EXPECT_EQ(dictionary.IdCount(), static_cast<std::size_t>(c.endId - c.firstId));
    EXPECT_TRUE(dictionary.HasId(c.firstId));
    EXPECT_TRUE(dictionary.HasId(c.endId - 1));
    // On a second run the part's first row is already present, so it is refused at once and the
    // count stays the same.
    EXPECT_FALSE((dictionary.*c.part)());
    EXPECT_EQ(dictionary.IdCount(), static_cast<std::size_t>(c.endId - c.firstId));
  }
}

TEST(DicomDictionary, FillPartStopsAtTheFirstRefusedRow) {
  // The blocking row takes the id of a row in the part, under a tag of its own.
  const struct {
    FillPart part;
    std::int32_t firstId;
    std::int32_t blockedId;
    std::int32_t endId;
  } cases[] = {
      {&OwnDictionary::FillPart2, 244, 300, 506},
      {&OwnDictionary::FillPart4, 783, 900, 1075},
      {&OwnDictionary::FillPart6, 1351, 1351, 1616},
      {&OwnDictionary::FillPart6, 1351, 1500, 1616},
      {&OwnDictionary::FillPart9, 1976, 1976, kRowCount},
  };
  OwnDictionary dictionary;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blockedId);
    dictionary.Clear();
    // No row of the parts under test uses this tag, so the id is the only reason for the refusal.
    ASSERT_TRUE(dictionary.AddAttribute(
        DicomAttribute(c.blockedId, Tag(0x7777, 0x0001), "blocking row", 0, 0, false)));
    EXPECT_FALSE((dictionary.*c.part)());
    // Rows added before the refusal stay; a failed part does not take them back.
    for (std::int32_t id = c.firstId; id < c.blockedId; ++id) EXPECT_TRUE(dictionary.HasId(id));
    EXPECT_EQ(dictionary.FindById(c.blockedId).GetName(), "blocking row");
    // The rows before the blocked id plus the blocking row. For 300 in part 2 this is 300 - 244 +
    // 1 = 57; when the first id is blocked, as with 1351, only the blocking row remains and the
    // result is 1.
    EXPECT_EQ(dictionary.IdCount(), static_cast<std::size_t>(c.blockedId - c.firstId + 1));
  }
}

// Id 300 lies in the second part, so the first part finishes with 243, the second gets as far as
// 299 and the later ones do not run.
TEST(DicomDictionary, FillStopsAtTheFirstFailingPart) {
  OwnDictionary dictionary;
  dictionary.Clear();
  ASSERT_TRUE(dictionary.AddAttribute(
      DicomAttribute(300, Tag(0x7777, 0x0001), "blocking row", 0, 0, false)));
  EXPECT_FALSE(dictionary.Fill());
  EXPECT_TRUE(dictionary.HasId(243));
  EXPECT_TRUE(dictionary.HasId(299));
  EXPECT_FALSE(dictionary.HasId(301));
  EXPECT_FALSE(dictionary.HasId(506));  // the third part never ran

  // A failed fill leaves a partly filled dictionary. It has to be emptied before another attempt,
  // since the rows already present would be refused.
  dictionary.Clear();
  EXPECT_TRUE(dictionary.Fill());
  EXPECT_EQ(dictionary.IdCount(), static_cast<std::size_t>(kRowCount));
}

TEST(DicomDictionary, EmptyDictionaryStillAnswersUnknown) {
  OwnDictionary dictionary;
  dictionary.Clear();
  // With no rows held, row 0 is missing as well, so the unknown answer cannot depend on what has
  // been filled in.
  const DicomAttribute& row = dictionary.FindById(5);
  EXPECT_EQ(row.GetAttributeId(), 0);
  EXPECT_EQ(row.GetName(), "Unknown");
  EXPECT_EQ(dictionary.FindIdByTag(Tag(0x0008, 0x0005)), 0);
}

TEST(DicomDictionary, ConcurrentFirstUseBuildsOneDictionary) {
  // Run in a fresh process, so that this really is the first use of the dictionary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the test program anew for this statement, so no earlier test has
  // built the dictionary there. Failed expectations inside the child would not reach the parent,
  // so the threads count mismatches and the exit code carries the result.
  EXPECT_EXIT(
      {
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
          threads.emplace_back([&go, &wrong, t] {
            while (!go) std::this_thread::yield();
            // Thread t takes ids t, t + 8, t + 16 and so on, so the eight threads share no id and
            // together cover the whole range.
            for (std::int32_t id = t; id < kRowCount; id += 8) {
              // For each thread the first pass through here may be the first use of the
              // dictionary, which is the race under test. A half-built dictionary would answer
              // with row 0 and be counted as wrong.
              const DicomAttribute& row = DicomDictionary::GetAttribute(id);
              if (row.GetAttributeId() != id ||
                  &DicomDictionary::GetAttributeByTag(row.GetTag()) != &row)
                ++wrong;
            }
          });
        go = true;
        for (std::thread& thread : threads) thread.join();
        std::exit(wrong == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DicomAttribute, SplitsTheTagAndCopiesEveryField) {
  // The high 16 bits of the tag are the group and the low 16 the element, so 0x00280010 splits
  // into 0x0028 and 0x0010.
  DicomAttribute rows(904, 0x00280010u, "Rows", 26, 0, false);
  EXPECT_EQ(rows.GetGroup(), 0x0028);
  EXPECT_EQ(rows.GetElement(), 0x0010);
  EXPECT_EQ(rows.GetTag(), 0x00280010u);

  ExpectSameAttribute(DicomAttribute(904), DicomDictionary::GetAttribute(904));
  // The attribute built by hand matches the listed row, so the constructor stores its arguments in
  // the same fields as the dictionary's rows.
  ExpectSameAttribute(DicomAttribute(904), rows);

  DicomAttribute copy(rows);
  ExpectSameAttribute(copy, rows);

  // Starts as a different row, so a field the assignment failed to copy would keep its old value
  // and show up in the comparison.
  DicomAttribute assigned(2113);
  assigned = rows;
  ExpectSameAttribute(assigned, rows);

  DicomAttribute& self = assigned;
  // Assignment clears the target's name, as the next test shows. When source and target are the
  // same object, the name would be lost if it were cleared before being copied.
  assigned = self;
  EXPECT_EQ(assigned.GetName(), "Rows");
}

TEST(DicomAttribute, AssignmentClearsTheNameThroughTheVirtualSlot) {
  // Records each call of ClearName and then passes it on to the base class. The base assignment
  // has to be brought in by name, because the derived class's own assignment would hide it and a
  // plain DicomAttribute could not be assigned.
  struct Recording : DicomAttribute {
    using DicomAttribute::DicomAttribute;
    using DicomAttribute::operator=;
    std::vector<bool> calls;
    void ClearName(bool clear) override {
      calls.push_back(clear);
      DicomAttribute::ClearName(clear);
    }
  };
  Recording target(57);
  target = DicomDictionary::GetAttribute(58);
  // Exactly one call, with true. Calls made while the base part is being constructed would not
  // reach the override, so this list holds the assignment's call alone.
  EXPECT_EQ(target.calls, std::vector<bool>{true});
  // The new name is present after the clearing, so it is copied afterwards; the other order would
  // leave it empty.
  EXPECT_EQ(target.GetName(), "Image Type");

  DicomAttribute plain(57);
  plain.ClearName(false);  // the base class clears whatever the flag says
  EXPECT_EQ(plain.GetName(), "");
}

}  // namespace
