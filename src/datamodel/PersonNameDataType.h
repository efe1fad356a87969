// Person names (DICOM PN): an alphabetic, an ideographic and a phonetic group of components,
// each component a text of any Specific Character Set.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CharSet.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The position of a component in a group, in DICOM's order.
namespace PersonNameComponent {
enum Enum : int32_t { FamilyName = 0, GivenName = 1, MiddleName = 2, NamePrefix = 3, NameSuffix = 4 };
}

class PersonNameDataType {
 public:
  using Group = MultiCodedWStringDataType<PersonNameComponent::Enum>;

  PersonNameDataType() = default;
  PersonNameDataType(const PersonNameDataType& other);
  PersonNameDataType& operator=(const PersonNameDataType& other);
  virtual ~PersonNameDataType();

  // Empties the three groups.
  void Clear();
  // All three groups null.
  bool IsEmpty() const;

  bool IsPresent() const { return m_present; }
  void SetPresent(bool present) { m_present = present; }

  // 1 the ideographic group, 2 the phonetic group, anything else the alphabetic group.
  Group& GetGroup(int32_t group);
  const Group& GetGroup(int32_t group) const;

  // The alphabetic group's text of the component, or an empty value when it has none.
  const WStringDataType& GetComponent(PersonNameComponent::Enum component) const;
  // The alphabetic group's text of the component, created when missing.
  WStringDataType& Component(PersonNameComponent::Enum component);

  // The groups in `encoding`, components joined by one separator and groups by the other;
  // separators at the end are left out.
  std::string ToString(const std::string& componentSeparator, const std::string& groupSeparator,
                       int32_t encoding) const;

  // Raw PN text of the set: "=" between the groups and "^" between the components, found
  // only where they stand as characters of their own.
  void SetDicomValue(const MultiCharSetDataType& charSet, const std::string& raw);

  // PN text for the set, the alphabetic group in the set's single-byte repertoire; groups
  // equal to an earlier one are left out. Leaves out what the set cannot hold.
  std::string GetDicomValue(const MultiCharSetDataType& charSet) const;
  // The same, but false when some of the name could not be written in the set, so that the
  // writer can choose another set or record the loss.
  bool TryGetDicomValue(const MultiCharSetDataType& charSet, std::string& out) const;

 private:
  void ParseDicomValue(const MultiCharSetDataType& charSet, const std::string& text);

  bool m_present = false;
  Group m_alphabetic;
  Group m_ideographic;
  Group m_phonetic;
};

// Person names as container items (the multi-valued PN attributes).
template <>
struct MultiItemTraits<PersonNameDataType> {
  static void Reset(PersonNameDataType& item) { item.Clear(); }
  static bool IsNull(const PersonNameDataType& item) { return item.IsEmpty(); }
  static std::string Describe(const PersonNameDataType& item) {
    return item.ToString("^", "=", TextEncoding::Utf8);
  }
};

}  // namespace DataModule
}  // namespace ZenaraDental
