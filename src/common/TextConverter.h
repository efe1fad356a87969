// Re-encoding of byte texts between named encodings through the C library's iconv, with the
// Japanese repertoires of DICOM that the C library does not name (JIS X 0201, JIS X 0208 in
// its 7-bit form, JIS X 0212) reached through small tables and EUC-JP.
#pragma once

#include <string>

namespace ZenaraDental {

// One open conversion from one encoding to another. Opening is the expensive part, so callers
// that convert many texts keep one; a converter is used by one thread at a time.
class TextConverter {
 public:
  // The names are those of iconv plus "JIS_X0201", "JIS_X0208" and "ISO-IR-159".
  TextConverter(const std::string& from, const std::string& to, bool transliterate = false,
                bool discardInvalid = false);
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  // False when one of the names is unknown.
  bool IsValid() const { return m_valid; }

  // Converts the whole text; false on input that is invalid or incomplete in the source
  // encoding or that the target cannot represent (then `out` holds no meaningful text).
  // Every call starts from the converter's initial shift state and ends by writing the
  // sequence that returns the target to it.
  bool Convert(const std::string& text, std::string& out);

 private:
  enum class OwnCodec { None, JisX0201, JisX0208, JisX0212 };

  OwnCodec m_fromOwn = OwnCodec::None;
  OwnCodec m_toOwn = OwnCodec::None;
  void* m_iconv = nullptr;  // null when no iconv stage is needed
  bool m_valid = false;
  bool m_discardInvalid = false;
  std::string m_decoded;  // scratch between the stages
  std::string m_middle;
};

// Converts `text` from the encoding named `from` to the one named `to`. On success `out` holds
// the result; on failure the message "Cannot convert '<text>' from '<from>'[ (invalid code)]
// to '<to>'[ (invalid code)]", the notes marking names that are not known. Converters are
// kept per thread, so repeated conversions between the same names open nothing.
bool ConvertText(const std::string& text, const std::string& from, std::string& out,
                 const std::string& to, bool transliterate = false, bool discardInvalid = false);
// The converted text, or the failure message.
std::string ConvertedText(const std::string& text, const std::string& from, const std::string& to,
                        bool transliterate = false, bool discardInvalid = false);

// Whether iconv (or this layer) knows the encoding name, in any letter case.
bool IsKnownEncoding(const std::string& name);

}  // namespace ZenaraDental
