// Values and rows with many members keep them in one list macro of X(type, name) entries, from
// which the declarations, the resets and the copies are all generated: a member added to the
// list is declared, reset and copied, and the three can never drift apart. A type with a comma
// goes through an alias first.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

namespace MemberListDetail {

template <class T, class = void>
struct HasPlainReset : std::false_type {};
template <class T>
struct HasPlainReset<T, std::void_t<decltype(std::declval<T&>().Reset())>> : std::true_type {};

}  // namespace MemberListDetail

// A fixed sequence resets each of its items the way a list of them would; its present flag
// stays.
template <class Item, std::size_t N>
void ResetSequenceItems(FixedSizeMultiDataType<Item, N>& sequence) {
  for (std::size_t i = 0; i < N; ++i) MultiItemTraits<Item>::Reset(sequence[i]);
}

namespace MemberListDetail {

template <class T, class = void>
struct HasClear : std::false_type {};
template <class T>
struct HasClear<T, std::void_t<decltype(std::declval<T&>().Clear())>> : std::true_type {};

}  // namespace MemberListDetail

// Single values and lists have Reset(); code items, pixel frames and composite values have
// Clear() (a code item's Clear is its full reset); fixed sequences have neither.
template <class T>
void ResetMember(T& member) {
  if constexpr (MemberListDetail::HasPlainReset<T>::value)
    member.Reset();
  else if constexpr (MemberListDetail::HasClear<T>::value)
    member.Clear();
  else
    ResetSequenceItems(member);
}

// How lists treat a composite item (a class with Clear and IsEmpty): cleared on reset, null
// while empty, and only marked in a described list.
template <class Item>
struct CompositeItemTraits {
  static void Reset(Item& item) { item.Clear(); }
  static bool IsNull(const Item& item) { return item.IsEmpty(); }
  static std::string Describe(const Item&) { return "..."; }
};

}  // namespace DataModule
}  // namespace ZenaraDental

#define ZD_DECLARE_MEMBER(type, name) type name;
#define ZD_RESET_MEMBER(type, name) ::ZenaraDental::DataModule::ResetMember(name);
#define ZD_COPY_MEMBER(type, name) name = other.name;

// The copy constructor, destructor, Clear and assignment of a composite value from its member
// list; the extra statements copy what the list does not hold.
// clang-format off
#define ZD_DEFINE_COMPOSITE_VALUE(Class, LIST, ...)   \
  Class::Class(const Class& other) { *this = other; } \
  Class::~Class() { Clear(); }                        \
  void Class::Clear() { LIST(ZD_RESET_MEMBER) }       \
  Class& Class::operator=(const Class& other) {       \
    if (this == &other) return *this;                 \
    Clear();                                          \
    LIST(ZD_COPY_MEMBER)                              \
    __VA_ARGS__                                       \
    return *this;                                     \
  }
// clang-format on
