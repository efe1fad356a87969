// Hands outside text to TinyXML 2.6.2 so that a damaged text cannot make it read past the end.
// Every reader of outside XML (files, archives, server texts, stored documents) parses through
// these, never through TiXmlDocument::Parse or LoadFile directly.
#pragma once

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace ZenaraDental {

// TinyXML parses each element by recursion, so a text nesting tens of thousands of elements
// exhausts the stack. Texts nested deeper than this are refused before it sees them; the
// program's own documents nest fewer than 10 levels.
constexpr std::size_t kMaxXmlNesting = 256;

// The deepest element nesting of the text as TinyXML would meet it, or a number above
// `stopAbove` as soon as it is passed. Comments, CDATA sections, declarations and other "<!"
// and "<?" markup nest nothing; quoted attribute values may hold any character. Where the text
// is damaged the count errs towards deeper.
inline std::size_t XmlNestingDepth(const char* data, std::size_t size, std::size_t stopAbove) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  const auto startsWith = [&](std::size_t at, const char* text) {
    const std::size_t length = std::char_traits<char>::length(text);
    return size - at >= length && std::char_traits<char>::compare(data + at, text, length) == 0;
  };
  const auto skipPast = [&](std::size_t at, const char* end) {
    const std::size_t length = std::char_traits<char>::length(end);
    for (; at < size; ++at)
      if (startsWith(at, end)) return at + length;
    return size;
  };
  std::size_t at = 0;
  while (at < size && deepest <= stopAbove) {
    if (data[at] != '<') {
      ++at;
    } else if (startsWith(at, "<!--")) {
      at = skipPast(at + 4, "-->");
    } else if (startsWith(at, "<![CDATA[")) {
      at = skipPast(at + 9, "]]>");
    } else if (startsWith(at, "<!") || startsWith(at, "<?")) {
      at = skipPast(at + 2, ">");
    } else if (startsWith(at, "</")) {
      if (depth > 0) --depth;
      at = skipPast(at + 2, ">");
    } else {
      // A start tag: its attributes, up to ">" (or "/>", which closes it at once).
      ++at;
      bool closed = false;
      bool afterEquals = false;
      while (at < size && data[at] != '>') {
        const char c = data[at];
        if (afterEquals && (c == '"' || c == '\'')) {
          const char* end = static_cast<const char*>(std::memchr(data + at + 1, c, size - at - 1));
          at = end != nullptr ? static_cast<std::size_t>(end - data) + 1 : size;
          afterEquals = false;
          continue;
        }
        if (c == '=') afterEquals = true;
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') afterEquals = false;
        closed = c == '/' && at + 1 < size && data[at + 1] == '>';
        if (closed) break;
        ++at;
      }
      if (!closed) deepest = std::max(deepest, ++depth);
      at = skipPast(at, ">");
    }
  }
  return deepest;
}

// TinyXML steps over a UTF-8 sequence by the length its lead byte announces, even across the
// terminating NUL, so a text cut after a lead byte is read past its end. The copy it is given
// ends in enough NULs for any such step to land on one. A text nested deeper than
// kMaxXmlNesting is refused as a parsing error without being parsed.
inline bool ParseXmlText(TiXmlDocument& document, const char* data, std::size_t size,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
  if (XmlNestingDepth(data, size, kMaxXmlNesting) > kMaxXmlNesting) {
    document.Clear();
    document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
    return false;
  }
  constexpr std::size_t kLongestSequence = 4;
  std::string padded;
  padded.reserve(size + kLongestSequence);
  if (size != 0) padded.assign(data, size);
  padded.append(kLongestSequence, '\0');
  document.Parse(padded.c_str(), nullptr, encoding);
  return !document.Error();
}

inline bool ParseXmlText(TiXmlDocument& document, const std::string& text,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
  return ParseXmlText(document, text.data(), text.size(), encoding);
}

// TiXmlDocument::LoadFile through the guard: the file's line ends made "\n" as LoadFile does.
inline bool LoadXmlFile(TiXmlDocument& document, const std::string& path,
                        TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, encoding);
    return false;
  }
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      text += raw[i];
    } else {
      text += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
  }
  document.SetValue(path);
  return ParseXmlText(document, text, encoding);
}

}  // namespace ZenaraDental
