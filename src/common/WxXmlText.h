// Reading and writing wxXmlDocument (expat) documents within the limits the TinyXML guard keeps:
// a text is measured before expat sees it, and a tree deeper than the reader accepts is never
// written. For the libraries that read XML with wx (they link it); the common library itself
// does not include this header.
#pragma once

#include <wx/intl.h>
#include <wx/wfstream.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>

#include "common/FileReplacement.h"
#include "common/RegularFile.h"
#include "common/XmlTextShape.h"

namespace ZenaraDental {

// wxXmlDocument's reader adds each piece of a text node that expat hands it (a line, a
// reference, a buffer's worth) by copying the whole text read so far, so a long text costs the
// square of its length: a text of 1 MB in lines took 28 s, 2 MB 114 s. The texts the program
// writes are names, comments and numbers (the longest in its data files is 5 bytes): a text node
// longer than this is refused before expat sees it (16 KB of one-byte lines still read in a
// quarter of a second).
constexpr std::size_t kMaxWxXmlTextBytes = 16 * 1024;
// Expat reads a comment, a processing instruction or a tag as one token, and scans a token it
// has not seen the end of again from its start each time wxXmlDocument hands it the next 16 KB of
// the text, so a long one costs the square of its length: a comment or an instruction of 7 MB
// took 56 s, an attribute value of 7 MB 128 s. Comments, instructions and attribute values are
// bounded as texts are, and a whole tag (the program's have a few short attributes) by this.
constexpr std::size_t kMaxWxXmlTagBytes = 64 * 1024;
// The texts together: every piece expat hands on (a line, a reference, a block) copies the text
// gathered so far, so the work is each text's length times its pieces (XmlTextShape::textWork),
// summed: 480 texts of 16 KB in one-byte lines took 32 s, 7 of them 1.5 s. The program's
// documents, texts of a few bytes each, come to a few times their size even for an analysis
// holding as many objects as it shows; this bound lets 3 such texts in (well under a second).
constexpr std::size_t kMaxWxXmlTextWork = std::size_t(1) << 30;
// The largest document handed to wxXmlDocument: its tree takes about 40 times the text's size
// (8 MB of empty elements, about 300 MB). The program's own documents are a few KB; an analysis
// holding as many objects as the program shows stays under 4 MB.
constexpr std::size_t kMaxWxXmlFileBytes = 8 * 1024 * 1024;

// Why a text or file past kMaxWxXmlFileBytes is not read, in words for the user.
inline wxString WxXmlTooLarge() {
  return wxString::Format(_("it is larger than %d MB, the most the program reads"),
                          static_cast<int>(kMaxWxXmlFileBytes >> 20));
}

// Why the text is not handed to wxXmlDocument (in words for the user); empty when it may be.
inline wxString WxXmlTextRefusal(const std::string& text) {
  if (text.size() > kMaxWxXmlFileBytes) return WxXmlTooLarge();
  const XmlTextShape shape = MeasureWellFormedXml(text.data(), text.size(), kMaxXmlNesting,
                                                  kMaxXmlAttributes, kMaxWxXmlTextBytes);
  if (shape.unreadable) return _("it holds markup the program does not read");
  if (shape.longestText > kMaxWxXmlTextBytes)
    return wxString::Format(_("it holds a text longer than %d KB, the most the program reads"),
                            static_cast<int>(kMaxWxXmlTextBytes >> 10));
  if (shape.longestMarkup > kMaxWxXmlTextBytes)
    return wxString::Format(
        _("it holds a comment, instruction or attribute value longer than %d KB, the most the "
          "program reads"),
        static_cast<int>(kMaxWxXmlTextBytes >> 10));
  if (shape.longestTag > kMaxWxXmlTagBytes)
    return wxString::Format(_("it holds a tag longer than %d KB, the most the program reads"),
                            static_cast<int>(kMaxWxXmlTagBytes >> 10));
  if (shape.textWork > kMaxWxXmlTextWork)
    return _("its texts, taken together, are more than the program reads");
  if (shape.depth > kMaxXmlNesting)
    return wxString::Format(_("its elements nest deeper than %d levels"),
                            static_cast<int>(kMaxXmlNesting));
  if (shape.attributes > kMaxXmlAttributes)
    return wxString::Format(_("an element holds more than %d attributes"),
                            static_cast<int>(kMaxXmlAttributes));
  return wxString();
}

// Loads the document from the text, which must be within the bounds above, measure within
// kMaxXmlNesting and kMaxXmlAttributes and be readable by the walk (MeasureWellFormedXml); false,
// with the document untouched and the reason in `why` when given, when it is not. A text that
// passes and does not parse leaves `why` empty.
inline bool LoadWxXmlText(wxXmlDocument& document, const std::string& text,
                          const wxString& encoding = wxS("UTF-8"), wxString* why = nullptr) {
  const wxString refusal = WxXmlTextRefusal(text);
  if (why) *why = refusal;
  if (!refusal.empty()) return false;
  wxMemoryInputStream input(text.data(), text.size());
  return document.Load(input, encoding);
}

inline bool LoadWxXmlStream(wxXmlDocument& document, wxInputStream& input,
                            const wxString& encoding = wxS("UTF-8"), wxString* why = nullptr) {
  std::string text;
  char buffer[16384];
  // One byte past the bound is enough to refuse the text.
  while (input.CanRead() && text.size() <= kMaxWxXmlFileBytes) {
    input.Read(buffer, sizeof(buffer));
    const std::size_t count = input.LastRead();
    if (count == 0) break;
    text.append(buffer, count);
  }
  return LoadWxXmlText(document, text, encoding, why);
}

// The text of the regular file at `path`, for LoadWxXmlText: false when the path leads to no
// regular file or to one past kMaxWxXmlFileBytes (either said in `why` when given), or the file
// cannot be read.
inline bool ReadWxXmlFileText(const wxString& path, std::string& text, wxString* why = nullptr) {
  if (why) why->clear();
  RegularFile file(path.utf8_string());
  const WholeFileRead read = ReadRegularFile(file, text, kMaxWxXmlFileBytes);
  if (why && file.NotRegular()) *why = _("it is not a regular file");
  if (why && read.TooLarge()) *why = WxXmlTooLarge();
  return static_cast<bool>(read);
}

inline bool LoadWxXmlFile(wxXmlDocument& document, const wxString& path,
                          const wxString& encoding = wxS("UTF-8"), wxString* why = nullptr) {
  std::string text;
  if (!ReadWxXmlFileText(path, text, why)) return false;
  return LoadWxXmlText(document, text, encoding, why);
}

// Calls `visit(node, depth)` for `root` (at depth 1) and every node below it, in document order,
// without recursion: a tree may nest as deep as the reader takes.
// `Node` is wxXmlNode or const wxXmlNode.
template <class Node, class Visit>
void ForEachWxXmlNode(Node* root, Visit visit) {
  std::size_t depth = 1;
  for (Node* node = root; node != nullptr;) {
    visit(node, depth);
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
}

// The deepest nesting of nodes from `root` (at 1) down.
inline std::size_t WxXmlDepth(const wxXmlNode* root) {
  std::size_t deepest = 0;
  ForEachWxXmlNode(root, [&](const wxXmlNode*, std::size_t depth) { deepest = std::max(deepest, depth); });
  return deepest;
}

// True when the document's tree is no deeper than a text the reader accepts (its text nodes one
// level below the deepest element): wxXmlDocument writes, copies and frees trees by recursion.
inline bool WxXmlWritable(const wxXmlDocument& document) {
  return document.GetRoot() != nullptr && WxXmlDepth(document.GetRoot()) <= kMaxXmlNesting + 1;
}

namespace wxxmldetail {

enum class Escape { kNone, kText, kAttribute };

// Whether XML can hold the character at all, as itself or as a reference: not NUL nor the other
// C0 controls but tab, line feed and carriage return, no surrogate, not U+FFFE or U+FFFF, nothing
// past the last code point. A document holding one of the others is refused whole by every
// reader (expat among them): a series UID with an escape character in it, written as it was,
// made the analysis unreadable at every later open.
inline bool IsXmlChar(wxUint32 c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c < 0xD800) return true;
  if (c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// What stands in the written document for a character XML cannot hold.
constexpr wxUint32 kXmlReplacementChar = 0xFFFD;

// Appends `text` in UTF-8, escaped as wxXmlDocument::Save escapes it, each character XML cannot
// hold written as U+FFFD.
inline void AppendUtf8(std::string& out, const wxString& text, Escape escape) {
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    wxUint32 c = static_cast<wxUint32>((*it).GetValue());
    if (!IsXmlChar(c)) c = kXmlReplacementChar;
    if (escape != Escape::kNone) {
      const char* entity = nullptr;
      switch (c) {
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '&': entity = "&amp;"; break;
        case '\r': entity = "&#xD;"; break;
        case '"': entity = escape == Escape::kAttribute ? "&quot;" : nullptr; break;
        case '\t': entity = escape == Escape::kAttribute ? "&#x9;" : nullptr; break;
        case '\n': entity = escape == Escape::kAttribute ? "&#xA;" : nullptr; break;
        default: break;
      }
      if (entity) {
        out += entity;
        continue;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// The text with each character XML cannot hold replaced by `replacement`; true when one was.
inline bool ReplaceNonXmlChars(wxString& text, wxUniChar replacement) {
  bool replaced = false;
  for (wxString::iterator it = text.begin(); it != text.end(); ++it)
    if (!IsXmlChar(static_cast<wxUint32>((*it).GetValue()))) {
      *it = replacement;
      replaced = true;
    }
  return replaced;
}

// Replaces, in every name, value and content of the tree under `root` (walked without recursion),
// each character XML cannot hold by `replacement`.
inline void ReplaceNonXmlCharsInTree(wxXmlNode* root, wxUniChar replacement) {
  ForEachWxXmlNode(root, [replacement](wxXmlNode* node, std::size_t) {
    wxString text = node->GetName();
    if (ReplaceNonXmlChars(text, replacement)) node->SetName(text);
    text = node->GetContent();
    if (ReplaceNonXmlChars(text, replacement)) node->SetContent(text);
    for (wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
      text = a->GetName();
      if (ReplaceNonXmlChars(text, replacement)) a->SetName(text);
      text = a->GetValue();
      if (ReplaceNonXmlChars(text, replacement)) a->SetValue(text);
    }
  });
}

inline void AppendIndentation(std::string& out, int indent) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent), ' ');
}

// One node and its children as wxXmlDocument::Save writes them; false where this writer would
// not write the same (a node of another kind, a text without conversion).
inline bool AppendNode(std::string& out, const wxXmlNode& node, int indent, int indentstep) {
  switch (node.GetType()) {
    case wxXML_CDATA_SECTION_NODE:
      out += "<![CDATA[";
      AppendUtf8(out, node.GetContent(), Escape::kNone);
      out += "]]>";
      return true;
    case wxXML_TEXT_NODE:
      if (node.GetNoConversion()) return false;
      AppendUtf8(out, node.GetContent(), Escape::kText);
      return true;
    case wxXML_COMMENT_NODE:
      out += "<!--";
      AppendUtf8(out, node.GetContent(), Escape::kNone);
      out += "-->";
      return true;
    case wxXML_PI_NODE:
      out += "<?";
      AppendUtf8(out, node.GetName(), Escape::kNone);
      out += ' ';
      AppendUtf8(out, node.GetContent(), Escape::kNone);
      out += "?>";
      return true;
    case wxXML_ELEMENT_NODE:
      break;
    default:
      return false;
  }
  out += '<';
  AppendUtf8(out, node.GetName(), Escape::kNone);
  for (const wxXmlAttribute* a = node.GetAttributes(); a; a = a->GetNext()) {
    out += ' ';
    AppendUtf8(out, a->GetName(), Escape::kNone);
    out += "=\"";
    AppendUtf8(out, a->GetValue(), Escape::kAttribute);
    out += '"';
  }
  if (!node.GetChildren()) {
    out += "/>";
    return true;
  }
  out += '>';
  const wxXmlNode* last = nullptr;
  for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
    if (indentstep >= 0 && child->GetType() != wxXML_TEXT_NODE)
      AppendIndentation(out, indent + indentstep);
    if (!AppendNode(out, *child, indent + indentstep, indentstep)) return false;
    last = child;
  }
  if (indentstep >= 0 && last && last->GetType() != wxXML_TEXT_NODE)
    AppendIndentation(out, indent);
  out += "</";
  AppendUtf8(out, node.GetName(), Escape::kNone);
  out += '>';
  return true;
}

}  // namespace wxxmldetail

// The document as the toolkit's writer writes it (wxXmlDocument::Save), into a string, with each
// character XML cannot hold written as U+FFFD (wxxmldetail::IsXmlChar): the toolkit writes them as
// they are, and no reader reads the document back. A UTF-8 document is written here: the same
// bytes, several times faster than through the toolkit's per-string conversions (the 3D view's
// part of an analysis of a colour table of tens of thousands of entries took a third of a
// second). One this writer would not write the same way (another encoding, a text node without
// conversion) is written by the toolkit, from a copy with those characters replaced (by "?" in
// an encoding other than UTF-8).
inline bool SaveWxXmlUtf8(const wxXmlDocument& document, std::string& text, int indent = 1) {
  text.clear();
  if (!WxXmlWritable(document)) return false;
  const wxXmlNode* docNode = document.GetDocumentNode();
  bool plain = document.GetFileEncoding().CmpNoCase(wxS("UTF-8")) == 0;
  if (plain) {
    text = "<?xml version=\"";
    wxxmldetail::AppendUtf8(text, document.GetVersion(), wxxmldetail::Escape::kNone);
    text += "\" encoding=\"";
    wxxmldetail::AppendUtf8(text, document.GetFileEncoding(), wxxmldetail::Escape::kNone);
    text += "\"?>\n";
  }
  for (const wxXmlNode* node = docNode ? docNode->GetChildren() : nullptr; plain && node;
       node = node->GetNext()) {
    plain = wxxmldetail::AppendNode(text, *node, 0, indent);
    text += '\n';
  }
  if (plain) return true;
  text.clear();
  // In another encoding U+FFFD may have no code, and the toolkit writes nothing of a string it
  // cannot convert: a question mark stands in there.
  wxXmlDocument copy(document);
  const wxUniChar replacement =
      document.GetFileEncoding().CmpNoCase(wxS("UTF-8")) == 0
          ? wxUniChar(wxxmldetail::kXmlReplacementChar)
          : wxUniChar('?');
  if (wxXmlNode* copied = copy.GetDocumentNode())
    wxxmldetail::ReplaceNonXmlCharsInTree(copied, replacement);
  wxMemoryOutputStream output;
  wxLogNull quiet;
  if (!copy.Save(output, indent)) return false;
  text.resize(output.GetLength());
  if (!text.empty()) output.CopyTo(&text[0], text.size());
  return true;
}

// The document written to the stream as SaveWxXmlUtf8 writes it; false when a write fails.
inline bool SaveWxXmlStream(const wxXmlDocument& document, wxOutputStream& output,
                            int indent = 1) {
  std::string text;
  if (!SaveWxXmlUtf8(document, text, indent)) return false;
  output.Write(text.data(), text.size());
  return output.LastWrite() == text.size() && output.GetLastError() == wxSTREAM_NO_ERROR;
}

// Writes the document (as SaveWxXmlUtf8 writes it) over the file at `path` only once it is
// complete (ReplaceFileContent); false, the file as it was, when it cannot. With `readable`, a
// document that LoadWxXmlFile would refuse (WxXmlTextRefusal: a text, a nesting or a size past
// what the readers take) is not written either, the reason in `why` when given: a file the
// program writes is one it reads back.
inline bool SaveWxXmlFile(const wxXmlDocument& document, const wxString& path, int indent = 1,
                          bool readable = false, wxString* why = nullptr) {
  if (why) why->clear();
  std::string text;
  if (!SaveWxXmlUtf8(document, text, indent)) {
    if (why) *why = _("its elements nest deeper than the program reads");
    return false;
  }
  if (readable) {
    const wxString refusal = WxXmlTextRefusal(text);
    if (!refusal.empty()) {
      if (why) *why = refusal;
      return false;
    }
  }
  std::string reason;
  if (ReplaceFileContent(path.utf8_string(), text, &reason)) return true;
  if (why) *why = wxString::FromUTF8(reason.c_str());
  return false;
}

}  // namespace ZenaraDental
