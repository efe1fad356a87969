// The memory adapter's codec: one slot per value type, compiled here once.
#include "ElementWriterTestAdapter.h"

#include <algorithm>
#include <type_traits>

namespace zdtest {

// Backs each typed Get and Set of the codec with the in-memory node of its element. Set goes
// through Store, which files a copy under the value's type, and Get goes through Stored, which
// looks up that same type. Frames take their own path and pile up in a list. An element without a
// node ignores writes and reads as empty.
MemoryNode* MemoryCodec::Node() const {
  return m_element.GetNode();
}

template <class T>
DicomDataElementCodec& MemoryCodec::Store(const T& value) {
  MemoryNode* node = Node();
  if (node == nullptr) return *this;
  // A second Set of the same type replaces the first, while values of other types stay beside it.
  node->values[std::type_index(typeid(T))] = std::make_shared<T>(value);
  node->characterSet = m_element.GetCharacterSet();
  return *this;
}

DicomDataElementCodec& MemoryCodec::Set(const FrameDataType& frame) {
  MemoryNode* node = Node();
  if (node == nullptr) return *this;
  MemoryFrame stored;
  stored.number = frame.GetNumber();
  const FrameContainerDataType* container = frame.GetContainer();
  // A frame that belongs to no container counts as not encapsulated.
  stored.encapsulated = container != nullptr && container->GetEncapsulated().GetValue();
  const unsigned char* bytes = frame.GetFramePixelItem(0);
  if (bytes != nullptr)
    stored.bytes.assign(reinterpret_cast<const char*>(bytes), frame.GetFramePixelItemSize(0));
  node->frames.push_back(stored);
  return *this;
}

template <class T>
T MemoryCodec::Stored() const {
  MemoryNode* node = Node();
  if (node == nullptr) return EmptyCodecValue<T>();
  const auto found = node->values.find(std::type_index(typeid(T)));
  if (found == node->values.end()) return EmptyCodecValue<T>();
  // The cast from void is sound because Store files a value only under the type it was made with.
  const T& value = *static_cast<const T*>(found->second.get());
  if constexpr (std::is_same<T, PointerDataType>::value) {
    // A reader takes over the bytes it is given: hand out a copy of its own.
    PointerDataType copy;
    if (!value.IsNull()) {
      auto* bytes = new unsigned char[value.GetSize()];
      std::copy(value.GetData(), value.GetData() + value.GetSize(), bytes);
      copy.SetBufferWithSize(bytes, value.GetSize());
    }
    copy.SetIsWords(value.IsWords());
    return copy;
  } else {
    return value;
  }
}

#define ZD_MEMORY_SLOTS(Type)                                   \
  Type MemoryCodec::Get(CodecTag<Type>) const {                 \
    return Stored<Type>();                                      \
  }                                                             \
  DicomDataElementCodec& MemoryCodec::Set(const Type& value) {  \
    return Store<Type>(value);                                  \
  }
ZD_CODEC_VALUE_TYPES(ZD_MEMORY_SLOTS)
#undef ZD_MEMORY_SLOTS

}  // namespace zdtest
