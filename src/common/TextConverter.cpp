/*
 * Converts text between named encodings with iconv, and with code of its own for three Japanese
 * sets on either side. A conversion runs in up to three stages: an own decoder to UTF-8 or EUC-JP,
 * then iconv, then an own encoder from one of those two. The constructor picks the stages, and
 * Convert runs them, handing the output of each to the next. ConvertText keeps converters per
 * thread and turns a failure into a message. A converter holds scratch strings and iconv state, so
 * two threads must not use one at the same time.
 */
#include "common/TextConverter.h"

#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <map>
#include <memory>

namespace ZenaraDental {

namespace {

// iconv_open reports failure with this value, not with null; a null m_iconv means instead that no
// iconv stage is needed.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// Changes only a to z, so the result does not depend on the locale as toupper's would.
std::string UpperAscii(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// Code points that JIS X 0201 places differently from ASCII.
constexpr uint32_t kYenSign = 0x00A5;
constexpr uint32_t kOverline = 0x203E;
constexpr uint32_t kFirstHalfwidthKatakana = 0xFF61;  // byte A1
constexpr uint32_t kLastHalfwidthKatakana = 0xFF9F;   // byte DF

// Does not check for surrogates or values past U+10FFFF; its callers pass only code points of JIS
// X 0201. U+00A5 takes the two-byte branch and gives C2 A5.
void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one code point of valid UTF-8 (the text comes out of iconv or was checked before).
uint32_t NextUtf8(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The lead byte tells how many bytes follow, and `i` ends on the next character. E2 80 BE has
  // two: 2, then 0x80, then 0x203E. The size test below keeps a cut sequence from reading past the
  // end.
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  uint32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
  ++i;
  for (; extra > 0 && i < text.size(); --extra, ++i) cp = (cp << 6) | (byte(i) & 0x3F);
  return cp;
}

// Half-width katakana lie in the same order in both codes, so an offset is enough: B1 gives FF61 +
// 10 (hex), U+FF71. Bytes 80 to A0 and E0 to FF stand for nothing and fail the text, or are
// dropped when discarding.
bool DecodeJisX0201(const std::string& text, std::string& out, bool discard) {
  out.clear();
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == 0x5C)
      AppendUtf8(kYenSign, out);
    else if (b == 0x7E)
      AppendUtf8(kOverline, out);
    else if (b < 0x80)
      out += c;
    else if (b >= 0xA1 && b <= 0xDF)
      AppendUtf8(kFirstHalfwidthKatakana + (b - 0xA1), out);
    else if (!discard)
      return false;
  }
  return true;
}

// The reverse of DecodeJisX0201. ASCII backslash and tilde are refused, or dropped when
// discarding, because their byte values mean the yen sign and the overline here.
bool EncodeJisX0201(const std::string& utf8, std::string& out, bool discard) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const uint32_t cp = NextUtf8(utf8, i);
    if (cp < 0x80 && cp != 0x5C && cp != 0x7E)
      out += static_cast<char>(cp);
    else if (cp == kYenSign)
      out += '\x5C';
    else if (cp == kOverline)
      out += '\x7E';
    else if (cp >= kFirstHalfwidthKatakana && cp <= kLastHalfwidthKatakana)
      out += static_cast<char>(0xA1 + (cp - kFirstHalfwidthKatakana));
    else if (!discard)
      return false;
  }
  return true;
}

// The 7-bit two-byte codes of JIS X 0208 (or 0212) become EUC-JP by setting the high bits;
// JIS X 0212 also takes the single shift 3 in front.
bool DecodeJisPairs(const std::string& text, bool supplementary, std::string& out, bool discard) {
  out.clear();
  if (text.size() % 2 != 0 && !discard) return false;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    // The pair 24 22 becomes A4 A2. Valid 7-bit codes run from 21 to 7E, hence the A1 to FE test
    // after the high bit is set.
    const unsigned char a = static_cast<unsigned char>(text[i]) | 0x80;
    const unsigned char b = static_cast<unsigned char>(text[i + 1]) | 0x80;
    if (a < 0xA1 || a > 0xFE || b < 0xA1 || b > 0xFE) {
      if (discard) continue;
      return false;
    }
    if (supplementary) out += '\x8F';
    out += static_cast<char>(a);
    out += static_cast<char>(b);
  }
  return true;
}

// Keeps only the EUC-JP characters of the wanted set: ASCII, half-width katakana and the
// other set cannot be written in it.
bool EncodeJisPairs(const std::string& euc, bool supplementary, std::string& out, bool discard) {
  out.clear();
  for (std::size_t i = 0; i < euc.size();) {
    const unsigned char lead = static_cast<unsigned char>(euc[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead == 0x8F ? 3 : 2);
    const bool wanted = supplementary ? lead == 0x8F : (lead >= 0xA1 && lead <= 0xFE);
    // A character cut off by the end of the text is shortened to what is left; the length test
    // below then rejects it, and `i` stops exactly at the end.
    if (i + length > euc.size()) length = euc.size() - i;
    if (wanted && length == (supplementary ? 3u : 2u)) {
      // Taking the last two bytes skips the 8F in front of a supplementary character: 8F B0 A1
      // gives 30 21.
      out += static_cast<char>(euc[i + length - 2] & 0x7F);
      out += static_cast<char>(euc[i + length - 1] & 0x7F);
    } else if (!discard) {
      return false;
    }
    i += length;
  }
  return true;
}

// Runs iconv over the whole text, growing the output as needed, and flushes the shift state.
bool RunIconv(iconv_t cd, const std::string& text, std::string& out, bool discard) {
  // Puts the descriptor back in its initial state, since it is reused and an earlier text may have
  // failed midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  if (text.empty()) return true;
  // Only a first guess, doubled on E2BIG; the 16 leaves room for very short texts.
  out.resize(text.size() * 2 + 16);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  std::size_t written = 0;
  bool flushing = false;
  for (;;) {
    // Computed anew each round, because resize may have moved the buffer.
    char* outPtr = &out[written];
    std::size_t outLeft = out.size() - written;
    char* const before = in;
    const std::size_t result = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                        : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Copied at once, before another call can change errno.
    const int error = errno;
    written = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;  // all input taken: return the target to its initial state
      continue;
    }
    if (error == E2BIG) {
      // iconv has moved `in` and `inLeft` past what it converted, so the next round goes on from
      // there; nothing is converted twice.
      out.resize(out.size() * 2);
      continue;
    }
    if (!discard || flushing) return false;
    // Discarding: glibc reports skipped input as EILSEQ after taking what it could.
    if (inLeft == 0) {
      flushing = true;
    } else if (in == before) {
      // No progress was made, so one input byte is skipped; without this the loop would meet the
      // same bad or cut-off sequence for ever.
      ++in;
      --inLeft;
    }
  }
  out.resize(written);
  return true;
}

const std::string kUtf8 = "UTF-8";
const std::string kEucJp = "EUC-JP";

}  // namespace

TextConverter::TextConverter(const std::string& from, const std::string& to, bool transliterate,
                             bool discardInvalid)
    : m_discardInvalid(discardInvalid) {
  const auto own = [](const std::string& name) {
    const std::string upper = UpperAscii(name);
    if (upper == "JIS_X0201") return OwnCodec::JisX0201;
    if (upper == "JIS_X0208") return OwnCodec::JisX0208;
    if (upper == "ISO-IR-159") return OwnCodec::JisX0212;
    return OwnCodec::None;
  };
  m_fromOwn = own(from);
  m_toOwn = own(to);
  // Each own codec has a middle encoding that iconv knows. From JIS_X0208 to JIS_X0201, text is
  // decoded to EUC-JP, taken by iconv to UTF-8 and then encoded.
  const std::string middleFrom = m_fromOwn == OwnCodec::None       ? from
                                 : m_fromOwn == OwnCodec::JisX0201 ? kUtf8
                                                                   : kEucJp;
  const std::string middleTo = m_toOwn == OwnCodec::None       ? to
                               : m_toOwn == OwnCodec::JisX0201 ? kUtf8
                                                               : kEucJp;
  // Text decoded by our own tables is valid already: no iconv stage when it is what the
  // target side wants.
  if (m_fromOwn != OwnCodec::None && UpperAscii(middleFrom) == UpperAscii(middleTo)) {
    m_valid = true;
    return;
  }
  std::string target = middleTo;
  // The suffixes apply only when iconv writes the final text. With an own encoder, transliteration
  // has no effect, and discarding is left to RunIconv and that encoder.
  if (m_toOwn == OwnCodec::None) {
    if (transliterate) target += "//TRANSLIT";
    if (discardInvalid) target += "//IGNORE";
  }
  const iconv_t cd = iconv_open(target.c_str(), middleFrom.c_str());
  if (cd == kNoIconv) return;
  m_iconv = cd;
  m_valid = true;
}

TextConverter::~TextConverter() {
  if (m_iconv != nullptr) iconv_close(static_cast<iconv_t>(m_iconv));
}

// `input` points to the text the next stage reads: the caller's, then m_decoded, then m_middle.
// `out` must not be the same string as `text`, because a stage may clear its output before reading
// its input.
bool TextConverter::Convert(const std::string& text, std::string& out) {
  if (!m_valid) return false;
  const std::string* input = &text;
  switch (m_fromOwn) {
    case OwnCodec::JisX0201:
      if (!DecodeJisX0201(text, m_decoded, m_discardInvalid)) return false;
      input = &m_decoded;
      break;
    case OwnCodec::JisX0208:
    case OwnCodec::JisX0212:
      if (!DecodeJisPairs(text, m_fromOwn == OwnCodec::JisX0212, m_decoded, m_discardInvalid))
        return false;
      input = &m_decoded;
      break;
    case OwnCodec::None:
      break;
  }
  if (m_toOwn == OwnCodec::None) {
    // Happens only after an own decoder whose result is already in the target encoding, as from
    // JIS_X0201 to UTF-8.
    if (m_iconv == nullptr) {
      out = *input;
      return true;
    }
    return RunIconv(static_cast<iconv_t>(m_iconv), *input, out, m_discardInvalid);
  }
  if (m_iconv != nullptr) {
    if (!RunIconv(static_cast<iconv_t>(m_iconv), *input, m_middle, m_discardInvalid)) return false;
    input = &m_middle;
  }
  if (m_toOwn == OwnCodec::JisX0201) return EncodeJisX0201(*input, out, m_discardInvalid);
  return EncodeJisPairs(*input, m_toOwn == OwnCodec::JisX0212, out, m_discardInvalid);
}

namespace {

// A few open converters per thread: the gallery's loader threads decode in parallel, and an
// iconv handle must not be shared.
TextConverter& CachedConverter(const std::string& from, const std::string& to, bool transliterate,
                               bool discardInvalid) {
  constexpr std::size_t kMaxConverters = 32;
  thread_local std::map<std::string, std::unique_ptr<TextConverter>> converters;
  // Newlines keep the parts of the key apart, and the options belong to it because they change how
  // iconv is opened: "UTF-8\nASCII\n--" has neither option.
  std::string key = from;
  key += '\n';
  key += to;
  key += transliterate ? "\nT" : "\n-";
  key += discardInvalid ? 'D' : '-';
  auto found = converters.find(key);
  if (found != converters.end()) return *found->second;
  // A full cache is emptied whole, which destroys the converters handed out before. A returned
  // reference is therefore good only until the next call on the same thread.
  if (converters.size() >= kMaxConverters) converters.clear();
  auto converter = std::make_unique<TextConverter>(from, to, transliterate, discardInvalid);
  TextConverter& result = *converter;
  converters.emplace(std::move(key), std::move(converter));
  return result;
}

}  // namespace

bool ConvertText(const std::string& text, const std::string& from, std::string& out,
                 const std::string& to, bool transliterate, bool discardInvalid) {
  TextConverter& converter = CachedConverter(from, to, transliterate, discardInvalid);
  if (converter.Convert(text, out)) return true;
  // On failure the message takes the place of the converted text. The names are probed only now,
  // to tell an unknown encoding from text that does not fit.
  out = "Cannot convert '" + text + "' from '" + from + "'" +
        (IsKnownEncoding(from) ? "" : " (invalid code)") + " to '" + to + "'" +
        (IsKnownEncoding(to) ? "" : " (invalid code)");
  return false;
}

std::string ConvertedText(const std::string& text, const std::string& from, const std::string& to,
                        bool transliterate, bool discardInvalid) {
  std::string out;
  // The success flag is dropped, so after a failure the returned string is ConvertText's message.
  ConvertText(text, from, out, to, transliterate, discardInvalid);
  return out;
}

bool IsKnownEncoding(const std::string& name) {
  // Suffixes such as //TRANSLIT are options, not names.
  if (name.empty() || name.find('/') != std::string::npos) return false;
  // Opens a converter just for the test, outside the cache, so that probing a name cannot empty
  // it.
  TextConverter probe(name, kUtf8);
  return probe.IsValid();
}

}  // namespace ZenaraDental
