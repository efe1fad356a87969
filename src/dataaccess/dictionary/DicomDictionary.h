// The single DICOM dictionary of the program: 2,159 attributes found by attribute id or by
// tag. Built and filled on first use, read-only afterwards and safe to read from any thread.
// Every look-up has an answer: an unknown id or tag gives the row "Unknown" (id 0).
#pragma once

#include <cstdint>
#include <map>

#include "dataaccess/MeyersSingleton.h"
#include "dataaccess/dictionary/DicomAttribute.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomDictionary : public ZenaraDental::MeyersSingleton<DicomDictionary> {
 public:
  DicomDictionary(const DicomDictionary&) = delete;
  DicomDictionary& operator=(const DicomDictionary&) = delete;

  static const DicomDictionary& GetInstance();
  static const DicomAttribute& GetAttribute(const std::int32_t& attributeId);
  static const DicomAttribute& GetAttributeByTag(const std::uint32_t& tag);

  // 0 for a tag without a row.
  std::int32_t FindIdByTag(const std::uint32_t& tag) const;
  // The row of id 0 for an id without a row.
  const DicomAttribute& FindById(const std::int32_t& attributeId) const;

 protected:
  // Fills the dictionary; a refused row stops the fill silently.
  DicomDictionary();

  // False when the id is present (nothing changes) or the tag is present (the row stays
  // under its id, the tag keeps its earlier id).
  bool AddAttribute(const DicomAttribute& attribute);
  // Runs the nine parts in order and stops at the first that fails.
  bool Fill();
  bool FillPart1();
  bool FillPart2();
  bool FillPart3();
  bool FillPart4();
  bool FillPart5();
  bool FillPart6();
  bool FillPart7();
  bool FillPart8();
  bool FillPart9();

  std::map<std::int32_t, DicomAttribute> m_idMap;
  std::map<std::uint32_t, std::int32_t> m_tagMap;

 private:
  // Adds the table rows of ids [firstId, endId) in order; false at the first refusal.
  bool FillRows(std::int32_t firstId, std::int32_t endId);
};

// group << 16 | element of the row of that id.
std::uint32_t GetAttributeTag(const std::int32_t& attributeId);
// The DICOM keyword of the row ("Unknown" for id 0 and for ids outside 0 to 2158).
const char* GetAttributeKeyword(const std::int32_t& attributeId);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
