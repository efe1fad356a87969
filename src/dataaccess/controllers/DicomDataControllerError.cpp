/*
 * Turns one finding of a data controller into a single line of log text. The severity and kind go
 * to the base class through Init, while the attribute id and the text stay here. ToString joins
 * them with the caller's separator, looking up the attribute's tag and keyword by its id at that
 * moment.
 */
#include "dataaccess/controllers/DicomDataControllerError.h"

#include <cstdio>

#include "dataaccess/dictionary/DicomDictionary.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

DicomDataControllerError::DicomDataControllerError(int32_t severity, int32_t kind,
                                                   int32_t attributeId, const std::string& text)
    : m_attributeId(attributeId), m_text(text) {
  Init(severity, kind);
}

std::string DicomDataControllerError::ToString(const std::string& separator) const {
  // The tag carries the group number in its upper 16 bits and the element number in its lower 16,
  // so 0x00289520 becomes (0028,9520).
  const uint32_t tag = GetAttributeTag(m_attributeId);
  // The formatted tag takes 11 characters and a terminating zero, since neither 16-bit half can
  // exceed four hex digits.
  char tagText[16];
  std::snprintf(tagText, sizeof tagText, "(%04x,%04x)", static_cast<unsigned>(tag >> 16),
                static_cast<unsigned>(tag & 0xFFFFu));
  std::string result = GetSeverityText(GetSeverity()) + separator + tagText + separator +
                       GetAttributeKeyword(m_attributeId) + separator + GetCodeText(GetCode()) +
                       separator;
  if (!m_text.empty()) result += "\"" + m_text + "\"";
  return result;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
