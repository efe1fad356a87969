// Text values of any DICOM Specific Character Set: kept as the segments in which the text
// arrived, each tagged with its encoding, together with the set it came with, so that the
// program reads it as UTF-8 and the writers get it back as DICOM text of a target set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/StringConversionUtils.h"
#include "datamodel/CharSet.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

class WStringDataType : public StringDataType {
 public:
  WStringDataType() = default;
  WStringDataType(const std::string& utf8);
  WStringDataType(const WStringDataType& other);
  WStringDataType& operator=(const WStringDataType& other);

  // UTF-8 text, as the database, XML and catalogue adapters give it.
  void SetValue(const std::string& utf8) { SetEncodedValue(utf8, TextEncoding::Utf8); }
  // The value becomes exactly this one segment; the character set stays.
  void SetEncodedValue(const std::string& text, int32_t encoding);
  // Raw DICOM text of the given set, escape sequences included; the stored text is the raw
  // text and the segments are its decoded stretches.
  void SetDicomValue(const MultiCharSetDataType& charSet, const std::string& raw);

  // The segments converted and joined; ends before the first segment that does not convert.
  std::string GetEncodedValue(int32_t encoding) const;
  // False, with `out` untouched, when a segment does not convert or there is none.
  bool TryGetEncodedValue(std::string& out, int32_t encoding) const;

  // DICOM text for the target set, leaving out what the set cannot hold (and giving "" for a
  // single-repertoire target that cannot hold all of it). A null target gives the stored
  // text unchanged.
  std::string GetDicomValue(const MultiCharSetDataType& target) const;
  // The same, but false when some of the text could not be written in the target set, so
  // that the writer can choose another set or record the loss.
  bool TryGetDicomValue(const MultiCharSetDataType& target, std::string& out) const;

  // Both set, same stored text and same character set (not a comparison of decoded text).
  bool operator==(const WStringDataType& other) const;
  bool operator!=(const WStringDataType& other) const { return !(*this == other); }

  const EncodedStringList& GetSegments() const { return m_segments; }
  const MultiCharSetDataType& GetCharSet() const { return m_charSet; }

 protected:
  // Empties the text, the segments and the character set, so that a value read again does
  // not carry the old stretches.
  void OnReset() override;

 private:
  EncodedStringList m_segments;
  MultiCharSetDataType m_charSet;
};

// Writes the segments of a text for a target set with code extensions: each stretch goes to
// the first value of the set that can hold it (tried in G0, then in G1), and an escape
// sequence is written where the designation changes. A stretch no single value can hold is
// split character by character.
class WStringDataTypeCallbackHandler : public EncodedStringList::CallbackHandler {
 public:
  WStringDataTypeCallbackHandler(std::string& out, const MultiCharSetDataType& target);

  // Always true, so that every segment is visited.
  bool OnSegment(const EncodedString& segment) override;
  // Designates the initial G0 set again when another one is in force, as DICOM wants it at
  // the end of a value and before delimiters.
  void Finish();

  // An escape sequence was written.
  bool IsEscaped() const { return m_escaped; }
  // Every character found a set.
  bool IsComplete() const { return m_complete; }

 private:
  // The first value and part (G0 = false, G1 = true) that converts the text.
  bool FindSet(const EncodedString& text, std::size_t& value, bool& g1, std::string& bytes) const;
  void Write(std::size_t value, bool g1, const std::string& bytes);
  void WriteByCharacters(const EncodedString& segment);

  std::string& m_out;
  std::vector<CharSet::Enum> m_values;
  std::string m_g0;  // the designations in force
  std::string m_g1;
  std::string m_initialG0;
  int32_t m_g0Encoding = TextEncoding::Ascii;  // of the G0 set in force
  bool m_escaped = false;
  bool m_complete = true;
};

// How containers treat text items: described in UTF-8, written as their stored text, and read
// from UTF-8 pieces.
template <>
struct MultiItemTraits<WStringDataType> {
  static void Reset(WStringDataType& item) { item.Reset(); }
  static bool IsNull(const WStringDataType& item) { return item.IsUnset(); }
  static std::string Describe(const WStringDataType& item) {
    return item.GetEncodedValue(TextEncoding::Utf8);
  }
  static std::string ToString(const WStringDataType& item) { return item.ToString(); }
  static void SetCode(WStringDataType& item, const std::string& piece) {
    item.SetDicomValue(MultiCharSetDataType(CharSet::IsoIr192), piece);
  }
};

// Multi-valued text (and the component groups of a person name) with the same conversions
// applied to each item.
template <class Key>
class MultiCodedWStringDataType : public MultiCodedStringDataType<WStringDataType, Key> {
 public:
  using MultiCodedStringDataType<WStringDataType, Key>::SetCode;
  // The text is taken as UTF-8.
  int SetCode(const std::string& text, const std::string& separator) override {
    return SetDicomValue(MultiCharSetDataType(CharSet::IsoIr192), text, separator);
  }

  // Replaces the items by the pieces of raw DICOM text of the set (an empty piece makes no
  // item) and returns the number of pieces. A one-byte separator is found only where it is a
  // character of its own (SplitDicomText).
  int SetDicomValue(const MultiCharSetDataType& charSet, const std::string& text,
                    const std::string& separator) {
    this->Reset();
    std::vector<std::string> pieces;
    if (separator.size() == 1)
      SplitDicomText(charSet, text, separator[0], pieces);
    else
      SplitString(text, separator, pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i)
      if (!pieces[i].empty()) (*this)[static_cast<Key>(i)].SetDicomValue(charSet, pieces[i]);
    return static_cast<int>(pieces.size());
  }

  std::string GetEncodedValue(const std::string& separator, int32_t encoding) const {
    return Join(separator,
                [encoding](const WStringDataType& item) { return item.GetEncodedValue(encoding); });
  }

  std::string GetDicomValue(const MultiCharSetDataType& charSet,
                            const std::string& separator) const {
    return Join(separator,
                [&charSet](const WStringDataType& item) { return item.GetDicomValue(charSet); });
  }
  // False when some item could not be written whole in the set.
  bool TryGetDicomValue(const MultiCharSetDataType& charSet, const std::string& separator,
                        std::string& out) const {
    bool complete = true;
    out = Join(separator, [&charSet, &complete](const WStringDataType& item) {
      std::string text;
      if (!item.TryGetDicomValue(charSet, text)) complete = false;
      return text;
    });
    return complete;
  }

 private:
  // The item texts in key order, the value at position k preceded by k separators; null
  // items give an empty value.
  template <class ItemText>
  std::string Join(const std::string& separator, ItemText itemText) const {
    std::string result;
    uint32_t previous = 0;
    for (const auto& entry : this->GetItems()) {
      const uint32_t position = static_cast<uint32_t>(entry.first);
      for (uint32_t i = previous; i < position; ++i) result += separator;
      if (!entry.second.IsUnset()) result += itemText(entry.second);
      previous = position;
    }
    return result;
  }
};

}  // namespace DataModule
}  // namespace ZenaraDental
