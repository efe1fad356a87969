// Hands outside text to TinyXML 2.6.2 so that a damaged text cannot make it read past the end.
// Every reader of outside XML (files, archives, server texts, stored documents) parses through
// these, never through TiXmlDocument::Parse or LoadFile directly.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "common/RegularFile.h"
#include "common/XmlTextShape.h"

namespace ZenaraDental {

// TinyXML steps over a UTF-8 sequence by the length its lead byte announces, even across the
// terminating NUL, so a text cut after a lead byte is read past its end. The copy it is given
// ends in enough NULs for any such step to land on one. The text is measured as TinyXML will
// read that very copy (MeasureXmlText), and refused as a parsing error without being parsed when
// it passes a limit.
inline bool ParseXmlText(TiXmlDocument& document, const char* data, std::size_t size,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
  std::string padded;
  padded.reserve(size + kXmlTextPadding);
  if (size != 0) padded.assign(data, size);
  padded.append(kXmlTextPadding, '\0');
  const XmlTextShape shape =
      MeasureXmlText(padded.data(), size, static_cast<XmlTextEncoding>(encoding),
                     TiXmlBase::IsWhiteSpaceCondensed(), kMaxXmlNesting, kMaxXmlAttributes);
  if (shape.overLimit) {
    document.Clear();
    document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
    return false;
  }
  document.Parse(padded.c_str(), nullptr, encoding);
  return !document.Error();
}

inline bool ParseXmlText(TiXmlDocument& document, const std::string& text,
                         TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
  return ParseXmlText(document, text.data(), text.size(), encoding);
}

// The largest of the program's own documents LoadXmlFile is given to read (transfer requests,
// the lists of servers and repositories): TinyXML's tree takes some 55 times its text, so that
// 32 MB of empty elements took 1.9 GB and 250 MB ran out of memory; within this bound it stays
// under half a gigabyte. A transfer request of a whole series takes about half a KB a slice; a
// list, a few KB.
constexpr std::uint64_t kMaxProgramXmlBytes = 8 * 1024 * 1024;

// TiXmlDocument::LoadFile through the guard: the file's line ends made "\n" as LoadFile does.
// Only a regular file is read (a pipe would block the open, a device might never end), and one
// past `maxBytes` (a bound that fits the kind of file) is not read at all. A file that is not
// read sets TinyXML's error of a file that cannot be opened, whose text cannot say why:
// `refusal`, when given, does (the path with the reason: cannot be opened, too large, does not
// fit in memory, or the parser's error). Memory that runs out while the file is read or its tree
// built is such a refusal, never an exception out of here (the node TinyXML was building then is
// lost with it).
inline bool LoadXmlFile(TiXmlDocument& document, const std::string& path, std::uint64_t maxBytes,
                        TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING,
                        std::string* refusal = nullptr) {
  try {
    std::string raw;
    const WholeFileRead read = ReadRegularFile(path, raw, maxBytes);
    if (!read) {
      document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, encoding);
      if (refusal != nullptr)
        *refusal = read.outcome == WholeFileRead::Outcome::NotOpened ? read.refusal
                   : read.TooLarge()
                       ? path + " is larger than " +
                             (maxBytes >= (1u << 20) ? std::to_string(maxBytes >> 20) + " MB"
                                                     : std::to_string(maxBytes >> 10) + " KB") +
                             ", more than any document of its kind holds"
                       : path + " cannot be read";
      return false;
    }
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
    const bool parsed = ParseXmlText(document, text, encoding);
    if (!parsed && refusal != nullptr)
      *refusal = path + " does not read as XML (" + document.ErrorDesc() + ")";
    return parsed;
  } catch (const std::bad_alloc&) {
    document.Clear();
    document.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, encoding);
    if (refusal != nullptr) *refusal = path + " does not fit in the memory left to the program";
    return false;
  }
}

// The deepest element nesting under `node` (its child elements at 1) and the most attributes of
// one element, counted without recursion.
inline XmlTextShape XmlTreeShape(const TiXmlNode& node) {
  XmlTextShape shape;
  std::size_t depth = 1;
  for (const TiXmlNode* at = node.FirstChild(); at != nullptr;) {
    if (const TiXmlElement* element = at->ToElement()) {
      if (depth > shape.depth) shape.depth = depth;
      std::size_t attributes = 0;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
        ++attributes;
      if (attributes > shape.attributes) shape.attributes = attributes;
    }
    if (at->FirstChild() != nullptr) {
      at = at->FirstChild();
      ++depth;
      continue;
    }
    while (at != nullptr && at->NextSibling() == nullptr) {
      at = at->Parent() == &node ? nullptr : at->Parent();
      --depth;
    }
    if (at != nullptr) at = at->NextSibling();
  }
  return shape;
}

// The text of a document as TiXmlPrinter writes it, which recurses once a level: false (and no
// text) for a document nested deeper than the reader accepts.
inline bool PrintXmlText(const TiXmlNode& document, std::string& text, const char* indent = "    ",
                         const char* lineBreak = "\n") {
  text.clear();
  if (XmlTreeShape(document).depth > kMaxXmlNesting) return false;
  TiXmlPrinter printer;
  printer.SetIndent(indent);
  printer.SetLineBreak(lineBreak);
  document.Accept(&printer);
  text = printer.Str();
  return true;
}

}  // namespace ZenaraDental
