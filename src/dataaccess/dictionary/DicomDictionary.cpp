/*
 * Answers look-ups by id and by tag from two maps filled once from the static table
 * kDictionaryRows. m_idMap holds the attributes and m_tagMap leads from a tag to an id, so a
 * look-up by tag passes through both. The constructor runs the nine fill parts, which copy their
 * ranges of rows through FillRows and AddAttribute. GetAttributeKeyword bypasses the maps and
 * reads the table directly.
 */
#include "dataaccess/dictionary/DicomDictionary.h"

#include "dataaccess/dictionary/DictionaryRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// First id of each fill part; the last entry closes the ninth part.
constexpr std::int32_t kPartFirstIds[10] = {
    0, 244, 506, 783, 1075, 1351, 1616, 1741, 1976, static_cast<std::int32_t>(kDictionaryRowCount)};

}  // namespace

const DicomDictionary& DicomDictionary::GetInstance() {
  // Function-local static: constructed once, thread-safely, on the first call; a
  // construction that throws is retried by the next call.
  static const DicomDictionary instance;
  return instance;
}

// The reference points into the static instance, whose maps do not change after construction, so
// callers may keep it while the program runs.
const DicomAttribute& DicomDictionary::GetAttribute(const std::int32_t& attributeId) {
  return GetInstance().FindById(attributeId);
}

const DicomAttribute& DicomDictionary::GetAttributeByTag(const std::uint32_t& tag) {
  const DicomDictionary& dictionary = GetInstance();
  return dictionary.FindById(dictionary.FindIdByTag(tag));
}

DicomDictionary::DicomDictionary() {
  Fill();
}

std::int32_t DicomDictionary::FindIdByTag(const std::uint32_t& tag) const {
  const auto found = m_tagMap.find(tag);
  return found != m_tagMap.end() ? found->second : 0;
}

const DicomAttribute& DicomDictionary::FindById(const std::int32_t& attributeId) const {
  auto found = m_idMap.find(attributeId);
  if (found == m_idMap.end()) found = m_idMap.find(0);
  // Only a dictionary whose fill was refused at its very first row lacks id 0; the table's
  // own "Unknown" row keeps the answer defined there too.
  if (found == m_idMap.end()) {
    const DictionaryRow& row = kDictionaryRows[0];
    // Uses the six-argument constructor because the default one would call FindById(0) and come
    // back to this static while it is being initialized. Static, because the caller receives a
    // reference.
    static const DicomAttribute unknown(row.attributeId, row.tag, row.name, row.vrIndex,
                                        row.vmIndex, row.retired);
    return unknown;
  }
  return found->second;
}

bool DicomDictionary::AddAttribute(const DicomAttribute& attribute) {
  if (!m_idMap.emplace(attribute.GetAttributeId(), attribute).second) return false;
  return m_tagMap.emplace(attribute.GetTag(), attribute.GetAttributeId()).second;
}

bool DicomDictionary::Fill() {
  return FillPart1() && FillPart2() && FillPart3() && FillPart4() && FillPart5() && FillPart6() &&
         FillPart7() && FillPart8() && FillPart9();
}

bool DicomDictionary::FillPart1() {
  // Ids 0 to 243. A part ends at the first id of the next one, so the ranges meet without gap or
  // overlap.
  return FillRows(kPartFirstIds[0], kPartFirstIds[1]);
}
bool DicomDictionary::FillPart2() {
  return FillRows(kPartFirstIds[1], kPartFirstIds[2]);
}
bool DicomDictionary::FillPart3() {
  return FillRows(kPartFirstIds[2], kPartFirstIds[3]);
}
bool DicomDictionary::FillPart4() {
  return FillRows(kPartFirstIds[3], kPartFirstIds[4]);
}
bool DicomDictionary::FillPart5() {
  return FillRows(kPartFirstIds[4], kPartFirstIds[5]);
}
bool DicomDictionary::FillPart6() {
  return FillRows(kPartFirstIds[5], kPartFirstIds[6]);
}
bool DicomDictionary::FillPart7() {
  return FillRows(kPartFirstIds[6], kPartFirstIds[7]);
}
bool DicomDictionary::FillPart8() {
  return FillRows(kPartFirstIds[7], kPartFirstIds[8]);
}
bool DicomDictionary::FillPart9() {
  // Ids 1976 to 2158; since the end is the row count, rows appended to the table fall into this
  // part.
  return FillRows(kPartFirstIds[8], kPartFirstIds[9]);
}

bool DicomDictionary::FillRows(std::int32_t firstId, std::int32_t endId) {
  for (std::int32_t id = firstId; id < endId; ++id) {
    // The row is picked by position but stored under its own attributeId. The two must agree,
    // because GetAttributeKeyword uses the id as the position.
    const DictionaryRow& row = kDictionaryRows[id];
    const DicomAttribute attribute(row.attributeId, row.tag, row.name, row.vrIndex, row.vmIndex,
                                   row.retired);
    if (!AddAttribute(attribute)) return false;
  }
  return true;
}

std::uint32_t GetAttributeTag(const std::int32_t& attributeId) {
  return DicomDictionary::GetAttribute(attributeId).GetTag();
}

const char* GetAttributeKeyword(const std::int32_t& attributeId) {
  // The id indexes a plain array below, so a negative or too large one has to be turned away here;
  // no map look-up catches it.
  if (attributeId < 0 || attributeId >= static_cast<std::int32_t>(kDictionaryRowCount))
    return "Unknown";
  return kDictionaryRows[attributeId].keyword;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
