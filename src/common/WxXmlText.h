// Reading and writing wxXmlDocument (expat) documents within the limits the TinyXML guard keeps:
// a text is measured before expat sees it, and a tree deeper than the reader accepts is never
// written. For the libraries that read XML with wx (they link it); the common library itself
// does not include this header.
#pragma once

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include "common/FileReplacement.h"
#include "common/XmlTextShape.h"

namespace ZenaraDental {

// Loads the document from the text, which must measure within kMaxXmlNesting and
// kMaxXmlAttributes and be readable by the walk (MeasureWellFormedXml); false, with the document
// untouched, when it is not.
inline bool LoadWxXmlText(wxXmlDocument& document, const std::string& text,
                          const wxString& encoding = wxS("UTF-8")) {
  const XmlTextShape shape =
      MeasureWellFormedXml(text.data(), text.size(), kMaxXmlNesting, kMaxXmlAttributes);
  if (shape.overLimit || shape.unreadable) return false;
  wxMemoryInputStream input(text.data(), text.size());
  return document.Load(input, encoding);
}

inline bool LoadWxXmlStream(wxXmlDocument& document, wxInputStream& input,
                            const wxString& encoding = wxS("UTF-8")) {
  std::string text;
  char buffer[16384];
  while (input.CanRead()) {
    input.Read(buffer, sizeof(buffer));
    const std::size_t count = input.LastRead();
    if (count == 0) break;
    text.append(buffer, count);
  }
  return LoadWxXmlText(document, text, encoding);
}

inline bool LoadWxXmlFile(wxXmlDocument& document, const wxString& path,
                          const wxString& encoding = wxS("UTF-8")) {
  std::ifstream in(path.utf8_string(), std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadWxXmlText(document, text, encoding);
}

// The deepest nesting of nodes from `root` (at 1) down, counted without recursion.
inline std::size_t WxXmlDepth(const wxXmlNode* root) {
  std::size_t depth = 1;
  std::size_t deepest = 0;
  for (const wxXmlNode* node = root; node != nullptr;) {
    if (depth > deepest) deepest = depth;
    if (node->GetChildren() != nullptr) {
      node = node->GetChildren();
      ++depth;
      continue;
    }
    while (depth > 1 && node->GetNext() == nullptr) {
      node = node->GetParent();
      --depth;
    }
    node = depth > 1 ? node->GetNext() : nullptr;
  }
  return deepest;
}

// True when the document's tree is no deeper than a text the reader accepts (its text nodes one
// level below the deepest element): wxXmlDocument writes, copies and frees trees by recursion.
inline bool WxXmlWritable(const wxXmlDocument& document) {
  return document.GetRoot() != nullptr && WxXmlDepth(document.GetRoot()) <= kMaxXmlNesting + 1;
}

inline bool SaveWxXmlStream(const wxXmlDocument& document, wxOutputStream& output,
                            int indent = 1) {
  return WxXmlWritable(document) && document.Save(output, indent);
}

// Writes the document over the file at `path` only once it is complete (ReplaceFile).
inline bool SaveWxXmlFile(const wxXmlDocument& document, const wxString& path, int indent = 1) {
  if (!WxXmlWritable(document)) return false;
  return ReplaceFile(path.utf8_string(), [&document, indent](const std::string& temporary) {
    wxLogNull quiet;
    return document.Save(wxString::FromUTF8(temporary.c_str()), indent);
  });
}

}  // namespace ZenaraDental
