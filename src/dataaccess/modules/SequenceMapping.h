// What the modules add to the adapter's sequence readers and writers: a code item that is itself
// the value of a one-item sequence, an item appended for an item writer, and a sequence that a
// module holds even without items.
#pragma once

#include <cstdint>

#include "dataaccess/fileadapter/DicomFileDataAdapter.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

template <class Value>
using ItemReader = bool (*)(DicomFileDataAdapter& adapter, Value& value, DicomDataElement* item);

// Item 0 of the sequence into the value; a sequence without items leaves the value empty and
// present, a failing item leaves it empty and not present.
template <class Value>
bool ReadSequenceValue(DicomFileDataAdapter& adapter, int32_t sequenceId, Value& value,
                       DicomDataElement* parent, ItemReader<Value> readItem) {
  value.Clear();
  value.SetPresent(false);
  const DicomElementPtr sequence(adapter.FindElement(sequenceId, parent, 0));
  if (!sequence) return true;
  value.SetPresent(true);
  const DicomElementPtr item(adapter.GetItem(sequence.get(), 0));
  if (!item || readItem(adapter, value, item.get())) return true;
  value.Clear();
  value.SetPresent(false);
  return false;
}

// A new item at the end of the sequence (the sequence made when absent); null when the adapter
// cannot write.
inline DicomElementPtr AppendSequenceItem(DicomFileDataAdapter& adapter, int32_t sequenceId,
                                          DicomDataElement* parent) {
  return DicomElementPtr(adapter.FindOrCreateElement(sequenceId, parent, false));
}

inline bool WriteEmptySequence(DicomFileDataAdapter& adapter, int32_t sequenceId,
                               DicomDataElement* parent) {
  return DicomElementPtr(adapter.FindOrCreateElement(sequenceId, parent, true)) != nullptr;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
