// Shared helpers of the dictionary tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"

namespace dictionarytest {

using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

// Lets tests fill a dictionary of their own and compare its rows field by field. A test runs the
// exposed fill operations on an OwnDictionary, checks the sizes of its two maps and compares
// attributes with ExpectSameAttribute. VrCode and VmText turn an index outside its table into a
// marker text, so a bad row shows as a text mismatch instead of a read past the table.
constexpr std::int32_t kRowCount = 2159;

// A dictionary of its own, beside the program's single one, with the fill operations
// open to the tests.
class OwnDictionary : public DicomDictionary {
 public:
  using DicomDictionary::AddAttribute;
  using DicomDictionary::Fill;
  using DicomDictionary::FillPart1;
  using DicomDictionary::FillPart2;
  using DicomDictionary::FillPart3;
  using DicomDictionary::FillPart4;
  using DicomDictionary::FillPart5;
  using DicomDictionary::FillPart6;
  using DicomDictionary::FillPart7;
  using DicomDictionary::FillPart8;
  using DicomDictionary::FillPart9;

  // Both maps go together, so the id count and the tag count start from zero again.
  void Clear() {
    m_idMap.clear();
    m_tagMap.clear();
  }
  std::size_t IdCount() const { return m_idMap.size(); }
  std::size_t TagCount() const { return m_tagMap.size(); }
  bool HasId(std::int32_t id) const { return m_idMap.count(id) != 0; }
};

// The group takes the upper 16 bits: 0x0028 and 0x0010 give 0x00280010. Widening comes before the
// shift.
inline std::uint32_t Tag(std::uint16_t group, std::uint16_t element) {
  return static_cast<std::uint32_t>(group) << 16 | element;
}

inline std::string VrCode(std::int32_t vrIndex) {
  return vrIndex >= 0 && vrIndex < kVrTableSize ? VrTable[vrIndex].code : "<bad VR index>";
}

inline std::string VmText(std::int32_t vmIndex) {
  return vmIndex >= 0 && vmIndex < kVmTableSize ? VmTable[vmIndex].text : "<bad VM index>";
}

// All seven fields, so that a failure names the field that differs.
inline void ExpectSameAttribute(const DicomAttribute& actual, const DicomAttribute& expected) {
  EXPECT_EQ(actual.GetAttributeId(), expected.GetAttributeId());
  EXPECT_EQ(actual.GetGroup(), expected.GetGroup());
  EXPECT_EQ(actual.GetElement(), expected.GetElement());
  EXPECT_EQ(actual.GetName(), expected.GetName());
  EXPECT_EQ(actual.GetVRIndex(), expected.GetVRIndex());
  EXPECT_EQ(actual.GetVMIndex(), expected.GetVMIndex());
  EXPECT_EQ(actual.IsRetired(), expected.IsRetired());
}

}  // namespace dictionarytest
