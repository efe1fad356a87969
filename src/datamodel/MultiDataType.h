// Multi-valued attributes: an ordered map from a position (or a position-naming enumeration)
// to typed items, with the backslash-separated DICOM text form. A position without an item is
// an empty value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

// How a container treats one kind of item. The values of the core and coded kinds use their
// own operations; composite item kinds specialise this for their clearing, emptiness test,
// description and, where they have one, their text form.
template <class Item>
struct MultiItemTraits {
  static void Reset(Item& item) { item.Reset(); }
  static bool IsNull(const Item& item) { return item.IsUnset(); }
  static std::string Describe(const Item& item) { return item.Describe(); }
  static std::string ToString(const Item& item) { return item.ToString(); }
  static void SetCode(Item& item, const std::string& piece) { item.SetCode(piece); }
};

template <class T>
struct MultiItemTraits<NumberDataType<T>> {
  static void Reset(NumberDataType<T>& item) { item.Reset(); }
  static bool IsNull(const NumberDataType<T>& item) { return item.IsUnset(); }
  static std::string Describe(const NumberDataType<T>& item) {
    return item.ToString(std::ios_base::scientific);
  }
  static std::string ToString(const NumberDataType<T>& item) { return Describe(item); }
  // A piece that is no number still gives a set value, 0.
  static void SetCode(NumberDataType<T>& item, const std::string& piece) {
    if constexpr (std::is_floating_point<T>::value) {
      double number = 0.0;
      StringToDouble(piece, number);
      item = static_cast<T>(number);
    } else if constexpr (std::is_same<T, unsigned int>::value) {
      uint32_t number = 0;
      StringToUnsigned(piece, number);
      item = number;
    } else {
      static_assert(std::is_same<T, int>::value, "no text form for this number kind");
      int32_t number = 0;
      StringToInt(piece, number);
      item = number;
    }
  }
};

// Integer and enumeration keys are positions, compared and counted as unsigned numbers; text
// keys are names.
template <class Key>
struct MultiKeyLess {
  bool operator()(const Key& a, const Key& b) const {
    if constexpr (std::is_enum<Key>::value || std::is_integral<Key>::value)
      return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
    else
      return a < b;
  }
};

template <class Item, class Key>
class CoreMultiDataType {
 public:
  using ItemMap = std::map<Key, Item, MultiKeyLess<Key>>;
  using Traits = MultiItemTraits<Item>;

  CoreMultiDataType() : m_cursor(m_items.end()) {}
  // Items and present flag; the copy's cursor is at its end.
  CoreMultiDataType(const CoreMultiDataType& other)
      : m_items(other.m_items), m_cursor(m_items.end()), m_present(other.m_present) {}
  virtual ~CoreMultiDataType() { CoreMultiDataType::Reset(); }

  // Every item reset in key order, then removed; the present flag stays.
  virtual void Reset() {
    for (auto& entry : m_items) Traits::Reset(entry.second);
    m_items.clear();
    m_cursor = m_items.end();
  }

  // The item descriptions, the value at position k preceded by exactly k separators; a null
  // item gives an empty value. Named items are listed as "[name] [description]".
  virtual std::string Describe(const std::string& separator) const {
    std::string result;
    if constexpr (std::is_same<Key, std::string>::value) {
      for (const auto& entry : m_items) {
        if (!result.empty()) result += separator;
        result += "[" + entry.first + "] [";
        if (!Traits::IsNull(entry.second)) result += Traits::Describe(entry.second);
        result += "]";
      }
    } else {
      uint32_t previous = 0;
      for (const auto& entry : m_items) {
        const uint32_t position = static_cast<uint32_t>(entry.first);
        for (uint32_t i = previous; i < position; ++i) result += separator;
        if (!Traits::IsNull(entry.second)) result += Traits::Describe(entry.second);
        previous = position;
      }
    }
    return result;
  }

  // The container assignment: Reset, then a copy of every item of the other container (each
  // item keeps its own default); the present flag of this container stays.
  CoreMultiDataType& operator=(const CoreMultiDataType& other) {
    if (this == &other) return *this;
    this->Reset();
    for (const auto& entry : other.m_items) (*this)[entry.first] = entry.second;
    return *this;
  }

  // The item at the key, inserted unset when there is none.
  Item& operator[](const Key& key) { return m_items[key]; }
  // The item at the key, or one shared default item; inserts nothing.
  const Item& Get(const Key& key) const {
    const auto found = m_items.find(key);
    if (found != m_items.end()) return found->second;
    static const Item kDefault{};
    return kDefault;
  }
  void Remove(const Key& key) {
    const auto found = m_items.find(key);
    if (found == m_items.end()) return;
    Traits::Reset(found->second);
    // A walk in progress goes on with the next item instead of a dangling position.
    if (m_cursor == found) ++m_cursor;
    m_items.erase(found);
  }

  uint32_t GetCount() const { return static_cast<uint32_t>(m_items.size()); }
  // No item, or only null ones.
  bool IsNull() const {
    for (const auto& entry : m_items)
      if (!Traits::IsNull(entry.second)) return false;
    return true;
  }

  // The sequence walk of the writers: GetFirst once, then GetNext until it gives false.
  bool GetFirst(Item& out) {
    Traits::Reset(out);
    m_cursor = m_items.begin();
    return TakeAtCursor(out);
  }
  bool GetNext(Item& out) {
    Traits::Reset(out);
    return TakeAtCursor(out);
  }

  bool IsPresent() const { return m_present; }
  void SetPresent(bool present) { m_present = present; }

  const ItemMap& GetItems() const { return m_items; }

 private:
  bool TakeAtCursor(Item& out) {
    if (m_cursor == m_items.end()) return false;
    out = m_cursor->second;
    ++m_cursor;
    return true;
  }

  ItemMap m_items;
  typename ItemMap::iterator m_cursor;
  bool m_present = false;
};

template <class Item, class Key>
class CoreMultiCodedStringDataType : public CoreMultiDataType<Item, Key> {
 public:
  // The DICOM text of the values. A position without an item is an empty value; a null item
  // takes no position of its own: the separators before the next item count from it.
  virtual std::string ToString(const std::string& separator) const {
    using Traits = MultiItemTraits<Item>;
    std::string result;
    uint32_t previous = 0;
    for (const auto& entry : this->GetItems()) {
      const uint32_t position = static_cast<uint32_t>(entry.first);
      if (!Traits::IsNull(entry.second)) {
        for (uint32_t i = previous; i < position; ++i) result += separator;
        result += Traits::ToString(entry.second);
      }
      previous = position;
    }
    return result;
  }
};

template <class Item, class Key>
class MultiCodedStringDataType : public CoreMultiCodedStringDataType<Item, Key> {
 public:
  // Replaces the items by those of the text's pieces (an empty piece makes no item) and
  // returns the number of pieces; nothing is trimmed. The present flag stays.
  virtual int SetCode(const std::string& text, const std::string& separator) {
    this->Reset();
    std::vector<std::string> pieces;
    SplitString(text, separator, pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].empty()) continue;
      MultiItemTraits<Item>::SetCode((*this)[static_cast<Key>(i)], pieces[i]);
    }
    return static_cast<int>(pieces.size());
  }
  virtual int SetCode(const std::string& text) { return SetCode(text, "\\"); }
};

// A multi-valued double with the row and column counts of the matrix it stands for; the
// counts are not checked against the number of values.
template <class Item, int R, int C>
class MatrixDataType : public MultiCodedStringDataType<Item, unsigned int> {
 public:
  MatrixDataType() = default;
  MatrixDataType(const MatrixDataType& other) = default;

  using MultiCodedStringDataType<Item, unsigned int>::SetCode;
  int SetCode(const std::string& text) override { return this->SetCode(text, "\\"); }

  MatrixDataType& operator=(const MatrixDataType& other) {
    CoreMultiDataType<Item, unsigned int>::operator=(other);
    m_rowCount = other.m_rowCount;
    m_columnCount = other.m_columnCount;
    return *this;
  }
  MatrixDataType& operator=(const CoreMultiDataType<Item, unsigned int>& other) {
    CoreMultiDataType<Item, unsigned int>::operator=(other);
    return *this;
  }

  int GetRowCount() const { return m_rowCount; }
  int GetColumnCount() const { return m_columnCount; }

 private:
  int m_rowCount = R;
  int m_columnCount = C;
};

// A sequence attribute with a fixed number of items; the present flag tells whether the
// sequence exists in the source.
template <class Item, std::size_t N>
class FixedSizeMultiDataType {
 public:
  FixedSizeMultiDataType() = default;
  FixedSizeMultiDataType(const FixedSizeMultiDataType& other) = default;
  FixedSizeMultiDataType& operator=(const FixedSizeMultiDataType& other) = default;
  virtual ~FixedSizeMultiDataType() {
    for (Item& item : m_items) MultiItemTraits<Item>::Reset(item);
  }

  static constexpr std::size_t Size() { return N; }
  Item& operator[](std::size_t index) { return m_items[index]; }
  const Item& operator[](std::size_t index) const { return m_items[index]; }

  bool IsPresent() const { return m_present; }
  void SetPresent(bool present) { m_present = present; }

 private:
  Item m_items[N];
  bool m_present = false;
};

// A sequence that holds exactly one item, reached as item 0.
template <class Item>
class SingleSequenceItemDataType : public FixedSizeMultiDataType<Item, 1> {};

}  // namespace DataModule
}  // namespace ZenaraDental
