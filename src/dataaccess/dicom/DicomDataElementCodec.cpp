#include "dataaccess/dicom/DicomDataElementCodec.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

#define ZD_COUNT_CODEC_TYPE(Type) +1
constexpr int kValueTypeCount = 0 ZD_CODEC_VALUE_TYPES(ZD_COUNT_CODEC_TYPE);
#undef ZD_COUNT_CODEC_TYPE
static_assert(kValueTypeCount == 63, "one Get and one Set per value type of the data model");

// Entry i of an unsigned-indexed list becomes the entry of the axis whose number is i.
template <class Axes, class List>
Axes ByAxes(const List& list) {
  using Key = typename Axes::ItemMap::key_type;
  Axes axes;
  for (const auto& entry : list.GetItems()) axes[static_cast<Key>(entry.first)] = entry.second;
  return axes;
}

// What a Get gives in every codec that does not replace it: nothing, except for the lists by
// axis, which are the codec's own unsigned-indexed lists put on their axes.
template <class T>
struct BaseGet {
  static T From(const DicomDataElementCodec&) { return EmptyCodecValue<T>(); }
};
template <class Axes, class List>
struct AxesGet {
  static Axes From(const DicomDataElementCodec& codec) { return ByAxes<Axes>(codec.Get<List>()); }
};
template <>
struct BaseGet<CodecValue::DirectionCosinesList>
    : AxesGet<CodecValue::DirectionCosinesList, CodecValue::DoubleList> {};
template <>
struct BaseGet<CodecValue::PositionCoordinatesList>
    : AxesGet<CodecValue::PositionCoordinatesList, CodecValue::DoubleList> {};
template <>
struct BaseGet<CodecValue::PixelAxesDoubleList>
    : AxesGet<CodecValue::PixelAxesDoubleList, CodecValue::DoubleList> {};
template <>
struct BaseGet<CodecValue::JuxTovrelaInformationList>
    : AxesGet<CodecValue::JuxTovrelaInformationList, CodecValue::DoubleList> {};
template <>
struct BaseGet<CodecValue::PixelAxesIntList>
    : AxesGet<CodecValue::PixelAxesIntList, CodecValue::IntList> {};

}  // namespace

template <>
BooleanDataType EmptyCodecValue<BooleanDataType>() {
  return BooleanDataType(BooleanDataType::TrueFalse);
}

#define ZD_DEFINE_CODEC_SLOTS(Type)                                \
  Type DicomDataElementCodec::Get(CodecTag<Type>) const {          \
    return BaseGet<Type>::From(*this);                             \
  }                                                                \
  DicomDataElementCodec& DicomDataElementCodec::Set(const Type&) { \
    return *this;                                                  \
  }
ZD_CODEC_VALUE_TYPES(ZD_DEFINE_CODEC_SLOTS)
#undef ZD_DEFINE_CODEC_SLOTS

DicomDataElementCodec& DicomDataElementCodec::Set(const FrameDataType&) {
  return *this;
}

std::string DicomDataElementCodec::GetText() const {
  return std::string();
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
