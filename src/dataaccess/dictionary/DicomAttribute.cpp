/*
 * Builds, copies and empties one dictionary row. The two short constructors fetch a row from
 * DicomDictionary and copy it, while the dictionary builds its own rows with the six-argument
 * constructor, which looks nothing up.
 */
#include "dataaccess/dictionary/DicomAttribute.h"

#include "dataaccess/dictionary/DicomDictionary.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

DicomAttribute::DicomAttribute() : DicomAttribute(DicomDictionary::GetAttribute(0)) {}

// The shift and the mask split the tag: 0x00280010 gives group 0x0028 and element 0x0010, which
// GetTag joins again.
DicomAttribute::DicomAttribute(const std::int32_t& attributeId, const std::uint32_t& tag,
                               const std::string& name, const std::int32_t& vrIndex,
                               const std::int32_t& vmIndex, const bool& retired)
    : m_attributeId(attributeId),
      m_group(static_cast<std::uint16_t>(tag >> 16)),
      m_element(static_cast<std::uint16_t>(tag & 0xFFFFu)),
      m_name(name),
      m_vrIndex(vrIndex),
      m_vmIndex(vmIndex),
      m_retired(retired) {}

// Must not run while the dictionary is being constructed: it would re-enter the initialization of
// the static instance.
DicomAttribute::DicomAttribute(const std::int32_t& attributeId)
    : DicomAttribute(DicomDictionary::GetAttribute(attributeId)) {}

DicomAttribute::DicomAttribute(const DicomAttribute& other) = default;

DicomAttribute::~DicomAttribute() = default;

DicomAttribute& DicomAttribute::operator=(const DicomAttribute& other) {
  // Clearing first would otherwise lose the name of an attribute assigned to itself.
  if (this == &other) return *this;
  // Has to precede the copy of m_name; run afterwards, it would empty the name just taken over.
  ClearName(true);
  m_attributeId = other.m_attributeId;
  m_group = other.m_group;
  m_element = other.m_element;
  m_name = other.m_name;
  m_vrIndex = other.m_vrIndex;
  m_vmIndex = other.m_vmIndex;
  m_retired = other.m_retired;
  return *this;
}

void DicomAttribute::ClearName(bool /*clear*/) {
  m_name.clear();
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
