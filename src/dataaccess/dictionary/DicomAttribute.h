// One row of the DICOM dictionary: attribute id, tag, name, VR and VM indices and retired
// flag. The data access layer's element classes derive from it.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomAttribute {
 public:
  // A copy of the row "Unknown" (id 0). Reaches the dictionary, so the dictionary's own
  // construction must never default-construct an attribute.
  DicomAttribute();
  // The tag is group << 16 | element.
  DicomAttribute(const std::int32_t& attributeId, const std::uint32_t& tag, const std::string& name,
                 const std::int32_t& vrIndex, const std::int32_t& vmIndex, const bool& retired);
  // A copy of the dictionary row of that id; the row "Unknown" for an unknown id.
  explicit DicomAttribute(const std::int32_t& attributeId);
  DicomAttribute(const DicomAttribute& other);
  virtual ~DicomAttribute();

  // Clears the name through the virtual slot first, so that a derived class can release
  // what it holds before the fields are copied.
  DicomAttribute& operator=(const DicomAttribute& other);

  // Empties the name whatever the flag says; derived classes clear only when it is true.
  virtual void ClearName(bool clear);

  std::int32_t GetAttributeId() const { return m_attributeId; }
  std::uint16_t GetGroup() const { return m_group; }
  std::uint16_t GetElement() const { return m_element; }
  std::uint32_t GetTag() const { return static_cast<std::uint32_t>(m_group) << 16 | m_element; }
  const std::string& GetName() const { return m_name; }
  std::int32_t GetVRIndex() const { return m_vrIndex; }
  std::int32_t GetVMIndex() const { return m_vmIndex; }
  bool IsRetired() const { return m_retired; }

 protected:
  std::int32_t m_attributeId;
  std::uint16_t m_group;
  std::uint16_t m_element;
  std::string m_name;
  std::int32_t m_vrIndex;
  std::int32_t m_vmIndex;
  bool m_retired;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
