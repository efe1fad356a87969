/*
 * Stores named byte blobs as a sequence with one item per name, each holding key, length and
 * bytes, and reads them back. Reading can happen in two stages: ReadCustomDataItems may collect
 * only the keys, and ReadCustomData later opens the file again and fills in the bytes of one key
 * or of all. The second stage depends on the first, because LoadCustomDataValues accepts only keys
 * that the list already holds. ReadCustomDataValue serves both stages and reconciles the recorded
 * length with the bytes found.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "dataaccess/customdata/CustomDataAttributeIds.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/elementio/DicomElementIO.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/InstanceRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// An id other than the sequence's is answered with true and nothing written, as is a list that is
// null and not marked present. With no entries the loop does not run, so no item is created.
bool DicomFileDataAdapter::WriteElement(const int32_t& id, const CustomDataListDataType& value,
                                        DicomDataElement* parent) {
  if (id != CustomDataAttributeId::Sequence) return true;
  const bool null = value.IsNull();
  if (null && !value.IsPresent()) return true;
  for (const auto& entry : value.GetItems()) {
    // An empty name is refused because the reader drops the whole list when it meets an item
    // without a key.
    if (entry.first.empty()) return false;
    const DicomElementPtr item(FindOrCreateElement(id, parent, false));
    if (!item) return false;
    // Present but without any bytes: the sequence keeps one empty item to say so.
    if (null) return true;
    StringDataType key;
    key.Assign(entry.first);
    // The length is stored beside the bytes so that a reader can tell how many of them count,
    // should the value come back longer than the blob was.
    NumberDataType<unsigned int> length;
    length = entry.second.GetSize();
    if (!WriteElement(CustomDataAttributeId::Key, key, item.get()) ||
        !WriteElement(CustomDataAttributeId::Length, length, item.get()) ||
        !WriteElement(CustomDataAttributeId::Value, entry.second, item.get()))
      return false;
  }
  return true;
}

// Both values are read into locals first, so a failed read leaves the entry untouched. If 100
// bytes are held and the length says 90, the entry gets its own buffer with a recorded size of 90;
// if the length says 120, the entry keeps its 100 bytes.
bool DicomFileDataAdapter::ReadCustomDataValue(DicomDataElement* item, PointerDataType& entry) {
  NumberDataType<unsigned int> length;
  PointerDataType bytes;
  if (!ReadElement(CustomDataAttributeId::Length, length, item) ||
      !ReadElement(CustomDataAttributeId::Value, bytes, item))
    return false;
  entry = bytes;
  // A length beyond the bytes held would let a reader of the buffer run past them; an absent
  // length records nothing, so the bytes held count.
  if (length.IsUnset() || bytes.IsNull() || length.GetValue() >= bytes.GetSize()) return true;
  // A buffer records one size for all its sharers: the shorter size needs a buffer of its own.
  auto* copy = new unsigned char[bytes.GetSize()];
  // All the bytes held are copied, though only the shorter length is recorded with the new buffer.
  std::memcpy(copy, bytes.GetData(), bytes.GetSize());
  entry.SetBufferWithSize(copy, length.GetValue());
  // The entry now has a different buffer, so the properties of the value read are set on it again.
  entry.SetIsBuffer(bytes.IsBuffer());
  entry.SetIsWords(bytes.IsWords());
  entry.SetPresent(bytes.IsPresent());
  return true;
}

// A null withValues counts as false, and then only the keys are collected. An absent sequence is a
// success that leaves the list empty and not present.
bool DicomFileDataAdapter::ReadCustomDataItems(const int32_t& id, const bool* withValues,
                                               CustomDataListDataType& value,
                                               DicomDataElement* parent) {
  if (id != CustomDataAttributeId::Sequence) return false;
  // Keys without bytes from an earlier read would otherwise stay among the keys of this one.
  value.Reset();
  value.SetPresent(false);
  const DicomElementPtr sequence(FindElement(id, parent, 0));
  if (!sequence) return true;
  value.SetPresent(true);
  const bool readValues = withValues != nullptr && *withValues;
  // The number of items is not asked for; the first index without an item ends the loop.
  for (uint32_t i = 0;; ++i) {
    const DicomElementPtr item(GetItem(sequence.get(), i));
    if (!item) return true;
    StringDataType key;
    bool ok = ReadElement(CustomDataAttributeId::Key, key, item.get());
    // An item without a key makes the whole list count as absent, including entries already read,
    // yet the read succeeds. The empty item that WriteElement leaves for a list without bytes is
    // one such case.
    if (ok && (key.IsUnset() || key.GetValue().empty())) {
      value.Reset();
      value.SetPresent(false);
      return true;
    }
    // Indexing the list creates the entry, so a key is recorded even when its bytes are not read.
    // If two items have the same key, the later one replaces the earlier.
    if (ok && readValues)
      ok = ReadCustomDataValue(item.get(), value[key.GetValue()]);
    else if (ok)
      value[key.GetValue()].Reset();
    if (!ok) {
      // After a failure the caller gets an empty list, not the part read so far.
      value.Reset();
      value.SetPresent(false);
      return false;
    }
  }
}

// Fills in bytes for keys already in the list: the given one, or all of them when the key is
// empty. A list without entries is refused, since there would be nothing to match the items
// against.
bool DicomFileDataAdapter::LoadCustomDataValues(const int32_t& id, const std::string& key,
                                                CustomDataListDataType& value,
                                                DicomDataElement* parent) {
  if (id != CustomDataAttributeId::Sequence || value.GetCount() == 0) return false;
  const auto& held = value.GetItems();
  if (!key.empty()) {
    // An unknown key is turned away before anything is reset, so the list stays as it was.
    if (held.find(key) == held.end()) return false;
    value[key].Reset();
  } else {
    // Old bytes are dropped before the file is searched, so a failure further on leaves these
    // entries empty. The keys already exist, so indexing by them adds nothing to the list during
    // the loop.
    for (const auto& entry : held) value[entry.first].Reset();
  }

  const DicomElementPtr sequence(FindElement(id, parent, 0));
  if (!sequence) return false;
  bool matched = false;
  for (uint32_t i = 0;; ++i) {
    const DicomElementPtr item(GetItem(sequence.get(), i));
    // Running out of items is a success if at least one was loaded. With keys A, B and C in the
    // list and only A and B in the file, the answer is true and C stays empty.
    if (!item) return matched;
    StringDataType itemKey;
    if (!ReadElement(CustomDataAttributeId::Key, itemKey, item.get()) || itemKey.IsUnset())
      return false;
    const std::string& name = itemKey.GetValue();
    // An item whose name is not in the list means that list and file no longer agree, so loading
    // stops. This holds for items passed on the way to a single wanted key too.
    if (name.empty() || held.find(name) == held.end()) return false;
    if (!key.empty() && name != key) continue;
    if (!ReadCustomDataValue(item.get(), value[name])) return false;
    matched = true;
    // A single key is done at its first match, and the items after it are not looked at.
    if (!key.empty()) return true;
  }
}

bool DicomFileDataAdapter::ReadCustomData(DataRow* row, const std::string& key) {
  auto* instance = dynamic_cast<InstanceDataRow*>(row);
  // The row type is tested before the file is loaded, so a wrong row causes no file access and
  // leaves nothing to close.
  if (instance == nullptr || !LoadFile()) return false;
  const bool loaded =
      LoadCustomDataValues(CustomDataAttributeId::Sequence, key, instance->customData, nullptr);
  // Released whatever the outcome: nothing reads the file after a failed load.
  const bool closed = CloseFile();
  // A failure to close also makes the result false, even if the bytes were loaded.
  return loaded && closed;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
