// The attribute tables of the DICOM modules: each table lists, in file order, the attributes of
// one module with the member of a row (or of a sequence item) that holds each of them, and one
// loop reads or writes a whole table. The typed reader or writer of a member is picked by the
// member's value type, so an entry names only the attribute and the member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/modules/ModuleAttributeIds.h"
#include "dataaccess/modules/PrivateBlock.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace MappingFlag {
enum Enum : uint8_t {
  None = 0,
  ReadOnly = 0x01,   // never written back
  WriteOnly = 0x02,  // never read
  Private = 0x04,    // in the maker's private block of group 0009
  DateOnly = 0x08,   // a date-time pair of which only the date is written
};
}  // namespace MappingFlag

template <class Owner>
struct AttributeMapping {
  using Reader = bool (*)(DicomFileDataAdapter& adapter, Owner& owner,
                          const AttributeMapping& mapping, DicomDataElement* parent);
  using Writer = bool (*)(DicomFileDataAdapter& adapter, const Owner& owner,
                          const AttributeMapping& mapping, DicomDataElement* parent);

  int32_t id;
  // The time attribute of a date-time pair; 0 for a single attribute.
  int32_t timeId;
  uint8_t flags;
  // The private block the entry belongs to when writing (0: none); the module's block list
  // says when the block is written and under which creator.
  uint8_t block;
  Reader read;
  Writer write;
};

// A private block on writing: its creator goes before its first attribute, and the whole block
// is left out when the condition is false.
template <class Owner>
struct PrivateBlockRule {
  uint8_t block;
  const char* creator;
  bool (*condition)(const Owner& owner);
};

namespace MappingDetail {

template <auto Member>
struct MemberOf;
template <class Class, class Value, Value Class::*Member>
struct MemberOf<Member> {
  using Owner = Class;
  using Type = Value;
};

template <class Owner, auto Member>
bool ReadValue(DicomFileDataAdapter& adapter, Owner& owner, const AttributeMapping<Owner>& mapping,
               DicomDataElement* parent) {
  return adapter.ReadElement(mapping.id, owner.*Member, parent);
}

template <class Owner, auto Member>
bool WriteValue(DicomFileDataAdapter& adapter, const Owner& owner,
                const AttributeMapping<Owner>& mapping, DicomDataElement* parent) {
  return adapter.WriteElement(mapping.id, owner.*Member, parent);
}

template <class Owner, auto Member>
bool ReadDateTime(DicomFileDataAdapter& adapter, Owner& owner,
                  const AttributeMapping<Owner>& mapping, DicomDataElement* parent) {
  return adapter.ReadDateAndTime(mapping.id, mapping.timeId, owner.*Member, parent);
}

// One value, written once per attribute of the pair: the codec formats the date part into the
// DA attribute and the time part into the TM one.
template <class Owner, auto Member>
bool WriteDateTime(DicomFileDataAdapter& adapter, const Owner& owner,
                   const AttributeMapping<Owner>& mapping, DicomDataElement* parent) {
  if (!adapter.WriteElement(mapping.id, owner.*Member, parent)) return false;
  if ((mapping.flags & MappingFlag::DateOnly) != 0) return true;
  return adapter.WriteElement(mapping.timeId, owner.*Member, parent);
}

}  // namespace MappingDetail

// The attribute `id` held by `Member`, read and written with the typed reader and writer of the
// member's type. `Owner` is the class the table is for (a derived row may map a base member).
template <auto Member, class Owner = typename MappingDetail::MemberOf<Member>::Owner>
constexpr AttributeMapping<Owner> Map(int32_t id, uint8_t flags = MappingFlag::None,
                                      uint8_t block = 0) {
  return {id,
          0,
          flags,
          block,
          &MappingDetail::ReadValue<Owner, Member>,
          &MappingDetail::WriteValue<Owner, Member>};
}

// A date attribute and its time attribute held in one date-time value.
template <auto Member, class Owner = typename MappingDetail::MemberOf<Member>::Owner>
constexpr AttributeMapping<Owner> MapDateTime(int32_t dateId, int32_t timeId,
                                              uint8_t flags = MappingFlag::None) {
  return {dateId,
          timeId,
          flags,
          0,
          &MappingDetail::ReadDateTime<Owner, Member>,
          &MappingDetail::WriteDateTime<Owner, Member>};
}

namespace MappingDetail {

template <class T>
struct IsSingleItem : std::false_type {};
template <class Item>
struct IsSingleItem<SingleSequenceItemDataType<Item>> : std::true_type {};

// A sequence held by a list member (one entry per item) or by a one-item member.
template <class Owner, auto Member, auto ReadItem>
bool ReadSequenceMember(DicomFileDataAdapter& adapter, Owner& owner,
                        const AttributeMapping<Owner>& mapping, DicomDataElement* parent) {
  auto& value = owner.*Member;
  if constexpr (IsSingleItem<std::decay_t<decltype(value)>>::value)
    return adapter.ReadSequenceItem(mapping.id, value, parent, ReadItem);
  else
    return adapter.ReadSequence(mapping.id, value, parent, ReadItem);
}

template <class Owner, auto Member, auto WriteItem>
bool WriteSequenceMember(DicomFileDataAdapter& adapter, const Owner& owner,
                         const AttributeMapping<Owner>& mapping, DicomDataElement* parent) {
  const auto& value = owner.*Member;
  if constexpr (IsSingleItem<std::decay_t<decltype(value)>>::value)
    return adapter.WriteSequenceItem(mapping.id, value, parent, WriteItem);
  else
    return adapter.WriteSequence(mapping.id, value, parent, WriteItem);
}

// A member read and written by a function of its value type.
template <class Owner, auto Member, auto Read>
bool ReadThrough(DicomFileDataAdapter& adapter, Owner& owner, const AttributeMapping<Owner>&,
                 DicomDataElement* parent) {
  return Read(adapter, owner.*Member, parent);
}

template <class Owner, auto Member, auto Write>
bool WriteThrough(DicomFileDataAdapter& adapter, const Owner& owner, const AttributeMapping<Owner>&,
                  DicomDataElement* parent) {
  return Write(adapter, owner.*Member, parent);
}

// The sequence functions of a mapping; none for a null item function (a sequence read or
// written only). The discarded branch is never instantiated.
template <class Owner, auto Member, auto ReadItem>
constexpr typename AttributeMapping<Owner>::Reader SequenceReader() {
  if constexpr (std::is_null_pointer_v<decltype(ReadItem)>)
    return nullptr;
  else
    return &ReadSequenceMember<Owner, Member, ReadItem>;
}

template <class Owner, auto Member, auto WriteItem>
constexpr typename AttributeMapping<Owner>::Writer SequenceWriter() {
  if constexpr (std::is_null_pointer_v<decltype(WriteItem)>)
    return nullptr;
  else
    return &WriteSequenceMember<Owner, Member, WriteItem>;
}

}  // namespace MappingDetail

// The sequence `id` whose items the member holds, each item read and written by the item
// functions; a null function leaves the sequence unread or unwritten.
template <auto Member, auto ReadItem, auto WriteItem,
          class Owner = typename MappingDetail::MemberOf<Member>::Owner>
constexpr AttributeMapping<Owner> MapSequence(int32_t id, uint8_t flags = MappingFlag::None) {
  return {id,
          0,
          flags,
          0,
          MappingDetail::SequenceReader<Owner, Member, ReadItem>(),
          MappingDetail::SequenceWriter<Owner, Member, WriteItem>()};
}

// The attribute `id` held by `Member` and read and written by functions of the member's type
// that know the attribute themselves.
template <auto Member, auto Read, auto Write,
          class Owner = typename MappingDetail::MemberOf<Member>::Owner>
constexpr AttributeMapping<Owner> MapThrough(int32_t id, uint8_t flags = MappingFlag::None) {
  return {id,
          0,
          flags,
          0,
          &MappingDetail::ReadThrough<Owner, Member, Read>,
          &MappingDetail::WriteThrough<Owner, Member, Write>};
}

// The attribute `id` read into `Member` by the typed reader of its type and written by a writer
// of its own (a value also written under another attribute or only under a condition).
template <auto Member, class Owner = typename MappingDetail::MemberOf<Member>::Owner>
constexpr AttributeMapping<Owner> MapWrittenWith(int32_t id,
                                                 typename AttributeMapping<Owner>::Writer write,
                                                 uint8_t flags = MappingFlag::None,
                                                 uint8_t block = 0) {
  return {id, 0, flags, block, &MappingDetail::ReadValue<Owner, Member>, write};
}

// An attribute with a reader and a writer of its own (sequences, converted values).
template <class Owner>
constexpr AttributeMapping<Owner> MapWith(int32_t id, typename AttributeMapping<Owner>::Reader read,
                                          typename AttributeMapping<Owner>::Writer write,
                                          uint8_t flags = MappingFlag::None, uint8_t block = 0) {
  return {id, 0, flags, block, read, write};
}

// Reads the table in order and stops at the first reader that fails. Private entries are read
// only when the parent's private creator is the maker's or absent: another maker's block under
// the same tags means something else.
template <class Owner, std::size_t N>
bool ReadMappings(DicomFileDataAdapter& adapter, Owner& owner,
                  const AttributeMapping<Owner> (&table)[N], DicomDataElement* parent) {
  PrivateBlockCheck makers(adapter, parent);
  for (const AttributeMapping<Owner>& mapping : table) {
    if ((mapping.flags & MappingFlag::WriteOnly) != 0 || mapping.read == nullptr) continue;
    if ((mapping.flags & MappingFlag::Private) != 0 && !makers.IsMakers()) continue;
    if (!mapping.read(adapter, owner, mapping, parent)) return false;
  }
  return true;
}

namespace MappingDetail {

template <class Owner, std::size_t N>
bool WriteMappings(DicomFileDataAdapter& adapter, const Owner& owner,
                   const AttributeMapping<Owner> (&table)[N], DicomDataElement* parent,
                   const PrivateBlockRule<Owner>* rules, std::size_t ruleCount) {
  uint8_t currentBlock = 0;
  bool writeBlock = true;
  for (const AttributeMapping<Owner>& mapping : table) {
    if ((mapping.flags & MappingFlag::ReadOnly) != 0 || mapping.write == nullptr) continue;
    if (mapping.block != currentBlock) {
      currentBlock = mapping.block;
      writeBlock = true;
      for (std::size_t i = 0; i < ruleCount && currentBlock != 0; ++i) {
        if (rules[i].block != currentBlock) continue;
        writeBlock = rules[i].condition(owner);
        if (writeBlock && !WritePrivateCreator(adapter, rules[i].creator, parent)) return false;
        break;
      }
    }
    if (!writeBlock) continue;
    if (!mapping.write(adapter, owner, mapping, parent)) return false;
  }
  return true;
}

}  // namespace MappingDetail

// Writes the table in order and stops at the first writer that fails.
template <class Owner, std::size_t N>
bool WriteMappings(DicomFileDataAdapter& adapter, const Owner& owner,
                   const AttributeMapping<Owner> (&table)[N], DicomDataElement* parent) {
  return MappingDetail::WriteMappings<Owner>(adapter, owner, table, parent, nullptr, 0);
}

namespace MappingDetail {

template <class Mapping>
struct MappingOwner;
template <class Owner>
struct MappingOwner<const AttributeMapping<Owner>> {
  using Type = Owner;
};

template <const auto& Table>
using TableOwner =
    typename MappingOwner<std::remove_extent_t<std::remove_reference_t<decltype(Table)>>>::Type;

}  // namespace MappingDetail

// The item functions of a sequence whose items one table describes.
template <const auto& Table>
bool ReadTableItem(DicomFileDataAdapter& adapter, MappingDetail::TableOwner<Table>& item,
                   DicomDataElement* parent) {
  return ReadMappings(adapter, item, Table, parent);
}

template <const auto& Table>
bool WriteTableItem(DicomFileDataAdapter& adapter, const MappingDetail::TableOwner<Table>& item,
                    DicomDataElement* parent) {
  return WriteMappings(adapter, item, Table, parent);
}

// The same for a table with private blocks: each block is written whole, after its creator, or
// left out whole when its rule's condition is false.
template <class Owner, std::size_t N, std::size_t R>
bool WriteMappings(DicomFileDataAdapter& adapter, const Owner& owner,
                   const AttributeMapping<Owner> (&table)[N], DicomDataElement* parent,
                   const PrivateBlockRule<Owner> (&rules)[R]) {
  return MappingDetail::WriteMappings(adapter, owner, table, parent, rules, R);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
