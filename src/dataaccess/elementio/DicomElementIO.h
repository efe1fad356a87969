// What the typed element readers and writers of the DICOM file adapters name in their
// declarations: every value type an element converts to and from, the composite values written
// as sequence items, and an owning handle for the elements the adapters hand out.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "dataaccess/dicom/CodecValueTypes.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "datamodel/FrameContainerDataType.h"
#include "datamodel/FunctionalGroups.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/PointerDataType.h"
#include "datamodel/References.h"
#include "datamodel/RescaleDataType.h"

namespace ZenaraDental {
namespace DataModule {

class ScImageDataRow;

namespace DataAdapterModule {
namespace DicomCodecModule {

// An element the adapter gave out; deleting it leaves the data set as it is.
using DicomElementPtr = std::unique_ptr<DicomDataElement>;

// The null test and the reset of each kind of value: single values are null while unset,
// lists while they hold no item that is not null, person names while every group is empty,
// buffers while they hold no bytes.
namespace ElementValue {

template <class T, class = void>
struct HasIsUnset : std::false_type {};
template <class T>
struct HasIsUnset<T, std::void_t<decltype(std::declval<const T&>().IsUnset())>> : std::true_type {};
template <class T, class = void>
struct HasIsNull : std::false_type {};
template <class T>
struct HasIsNull<T, std::void_t<decltype(std::declval<const T&>().IsNull())>> : std::true_type {};
template <class T, class = void>
struct HasReset : std::false_type {};
template <class T>
struct HasReset<T, std::void_t<decltype(std::declval<T&>().Reset())>> : std::true_type {};

template <class T>
bool IsNull(const T& value) {
  if constexpr (HasIsUnset<T>::value)
    return value.IsUnset();
  else if constexpr (HasIsNull<T>::value)
    return value.IsNull();
  else
    return value.IsEmpty();
}

template <class T>
void Reset(T& value) {
  if constexpr (HasReset<T>::value)
    value.Reset();
  else
    value.Clear();
}

}  // namespace ElementValue

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
