#include <cctype>
#include <cstring>
#include <string>

#include "common/XmlTextShape.h"

namespace ZenaraDental {

namespace {

bool SameLetters(const std::string& text, const char* name) {
  if (text.size() != std::strlen(name)) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

// The value of the "encoding" pseudo-attribute of an XML declaration's text, empty when absent.
std::string DeclaredEncoding(const std::string& declaration) {
  const std::size_t at = declaration.find("encoding");
  if (at == std::string::npos) return std::string();
  std::size_t i = at + 8;
  while (i < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[i]))) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return "?";
  ++i;
  while (i < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[i]))) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return "?";
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string::npos) return "?";
  return declaration.substr(i + 1, close - i - 1);
}

}  // namespace

XmlTextShape MeasureWellFormedXml(const char* text, std::size_t size, std::size_t maxDepth,
                                  std::size_t maxAttributes, std::size_t maxText) {
  XmlTextShape shape;
  if (size != 0 && std::memchr(text, 0, size) != nullptr) {
    shape.unreadable = true;
    return shape;
  }
  const char* p = text;
  const char* const end = text + size;
  const auto startsWith = [&end](const char* at, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, prefix, length) == 0;
  };
  // The first `terminator` at or after `from`, or null.
  const auto find = [&end](const char* from, const char* terminator) -> const char* {
    const std::size_t length = std::strlen(terminator);
    for (const char* at = from; static_cast<std::size_t>(end - at) >= length; ++at) {
      at = static_cast<const char*>(std::memchr(at, terminator[0], static_cast<std::size_t>(end - at)));
      if (at == nullptr || static_cast<std::size_t>(end - at) < length) return nullptr;
      if (std::memcmp(at, terminator, length) == 0) return at;
    }
    return nullptr;
  };
  // Expat reads each markup as one token, and scans a token it has not seen the end of again
  // from its start whenever more of the text arrives: a markup's cost grows with its length's
  // square. A markup left open runs to the text's end, which expat scans as far before it fails.
  const auto markup = [](std::size_t& longest, const char* from, const char* to) {
    const std::size_t length = static_cast<std::size_t>(to - from);
    if (length > longest) longest = length;
  };
  if (startsWith(p, "\xEF\xBB\xBF")) p += 3;
  if (startsWith(p, "<?xml")) {
    const char* close = find(p, "?>");
    markup(shape.longestMarkup, p + 2, close != nullptr ? close : end);
    if (close == nullptr) return shape;
    const std::string encoding = DeclaredEncoding(std::string(p, close));
    if (!encoding.empty() && !SameLetters(encoding, "UTF-8") &&
        !SameLetters(encoding, "US-ASCII") && !SameLetters(encoding, "ISO-8859-1")) {
      shape.unreadable = true;
      return shape;
    }
    p = close + 2;
  }
  // A run of character data: each markup ends the text node before it. Expat hands a run on in
  // pieces: at each line end and reference, and a block (of its input, or of a conversion from
  // ISO-8859-1) at a time; a reader gathering the run copies what it has at each piece.
  const auto textRun = [&shape, maxText](const char* from, const char* to) {
    const std::size_t length = static_cast<std::size_t>(to - from);
    if (length > shape.longestText) shape.longestText = length;
    std::size_t pieces = 2 + length / 512;
    for (const char* at = from; at < to; ++at)
      if (*at == '\n' || *at == '\r' || *at == '&') ++pieces;
    shape.textWork += length * pieces;
    if (length <= maxText) return false;
    shape.overLimit = true;
    return true;
  };
  std::size_t depth = 0;
  while (p < end) {
    const char* const from = p;
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (textRun(from, p != nullptr ? p : end)) return shape;
    if (p == nullptr) break;
    const char* close = nullptr;
    if (startsWith(p, "<!--")) {
      close = find(p + 4, "-->");
      markup(shape.longestMarkup, p + 4, close != nullptr ? close : end);
      if (close == nullptr) break;
      p = close + 3;
    } else if (startsWith(p, "<![CDATA[")) {
      close = find(p + 9, "]]>");
      if (textRun(p + 9, close != nullptr ? close : end)) return shape;
      if (close == nullptr) break;
      p = close + 3;
    } else if (startsWith(p, "<?")) {
      close = find(p + 2, "?>");
      markup(shape.longestMarkup, p + 2, close != nullptr ? close : end);
      if (close == nullptr) break;
      p = close + 2;
    } else if (startsWith(p, "<!")) {
      // A document type declaration (or a fault expat stops at): its entities may hold markup.
      shape.unreadable = true;
      return shape;
    } else if (startsWith(p, "</")) {
      if (depth == 0) break;
      --depth;
      close = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
      markup(shape.longestTag, p, close != nullptr ? close + 1 : end);
      if (close == nullptr) break;
      p = close + 1;
    } else {
      // A start tag: its attributes ("=" outside quoted values) up to ">" or "/>".
      const char* const tag = p;
      if (++depth > shape.depth) shape.depth = depth;
      if (depth > maxDepth) {
        shape.overLimit = true;
        return shape;
      }
      std::size_t attributes = 0;
      bool slash = false;
      for (++p; p < end && *p != '>'; ++p) {
        if (*p == '"' || *p == '\'') {
          close = static_cast<const char*>(std::memchr(p + 1, *p, static_cast<std::size_t>(end - p - 1)));
          markup(shape.longestMarkup, p + 1, close != nullptr ? close : end);
          if (close == nullptr) {
            markup(shape.longestTag, tag, end);
            return shape;
          }
          p = close;
          slash = false;
          continue;
        }
        if (*p == '=' && ++attributes > shape.attributes) shape.attributes = attributes;
        if (attributes > maxAttributes) {
          shape.overLimit = true;
          return shape;
        }
        slash = *p == '/';
      }
      markup(shape.longestTag, tag, p < end ? p + 1 : end);
      if (p >= end) break;
      if (slash) --depth;
      ++p;
    }
  }
  return shape;
}

}  // namespace ZenaraDental
