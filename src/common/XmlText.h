// Hands outside text to TinyXML 2.6.2 so that a damaged text cannot make it read past the end.
// Every reader of outside XML (files, archives, server texts, stored documents) parses through
// these, never through TiXmlDocument::Parse or LoadFile directly.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace ZenaraDental {

// TinyXML steps over a UTF-8 sequence by the length its lead byte announces, even across the
// terminating NUL, so a text cut after a lead byte is read past its end. The copy it is given
// ends in enough NULs for any such step to land on one.
inline bool ParseXmlText(TiXmlDocument& document, const char* data, std::size_t size,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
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
