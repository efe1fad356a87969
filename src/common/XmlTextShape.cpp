/*
 * Walks an XML text the way TinyXML would parse it, building no tree, to learn how deeply its
 * elements nest and how many attributes one element holds. Run takes the top-level nodes in turn:
 * Identify names the kind at a "<", and the step for that kind returns the position after the
 * node, or null to end the walk. Child elements are followed on the m_open stack instead of by
 * recursion, so deep nesting costs heap and not call stack. The encoding and the measured shape
 * are state shared by the steps; a declaration must be read before the nodes whose bytes its
 * encoding governs.
 */
#include "common/XmlTextShape.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace ZenaraDental {

namespace {

// Each step below is the parser's own step of the same name (TiXmlBase, TiXmlNode, TiXmlElement,
// TiXmlAttribute, TiXmlText, TiXmlComment, TiXmlUnknown, TiXmlDeclaration, TiXmlDocument), with
// the parser's character classes taken from the same C library calls so that the walk and the
// parser agree under any locale. A null pointer is the parser's 0: it ends the parse.
class TinyXmlWalk {
 public:
  // The end is set after the padding, so the caller's kXmlTextPadding NULs must really be there.
  // The text is not copied and has to outlive the walk.
  TinyXmlWalk(const char* text, std::size_t size, XmlTextEncoding encoding, bool condense,
              std::size_t maxDepth, std::size_t maxAttributes)
      : m_text(text),
        m_end(text + size + kXmlTextPadding),
        m_encoding(encoding),
        m_condense(condense),
        m_maxDepth(maxDepth),
        m_maxAttributes(maxAttributes) {}

  // Returns what was measured up to the point where the walk stopped; a malformed text is not
  // reported as such, and overLimit alone tells that a limit was passed.
  XmlTextShape Run() {
    const char* p = m_text;
    if (At(p) == 0) return m_shape;
    // The mark is tested but not stepped over here: once the encoding is UTF-8, SkipWhiteSpace
    // below takes the three bytes as a blank. An encoding given by the caller is left as it is.
    if (m_encoding == XmlTextEncoding::Unknown && Byte(p) == 0xEF && Byte(p + 1) == 0xBB &&
        Byte(p + 2) == 0xBF)
      m_encoding = XmlTextEncoding::Utf8;
    p = SkipWhiteSpace(p);
    while (p != nullptr && At(p) != 0 && !m_shape.overLimit) {
      const Kind kind = Identify(p);
      // Character data outside an element ends the walk, as does whatever else does not start with
      // "<".
      if (kind == Kind::None) break;
      if (kind == Kind::Declaration) {
        std::string declared;
        p = Declaration(p, &declared);
        // The first top-level declaration settles an encoding still unknown. One that names none
        // leaves `declared` empty, which EncodingNamed answers with UTF-8; later declarations
        // change nothing.
        if (m_encoding == XmlTextEncoding::Unknown) m_encoding = EncodingNamed(declared.c_str());
      } else {
        p = Node(kind, p);
      }
      p = SkipWhiteSpace(p);
    }
    return m_shape;
  }

 private:
  enum class Kind { None, Declaration, Comment, CData, Unknown, Element };
  // An element whose start tag was read and whose end tag is awaited. The name points into the
  // walked text and has no NUL after it, hence the length.
  struct Open {
    const char* name;
    std::size_t length;
  };

  // The byte at p; the padding past the text reads as NULs, and so would anything beyond it.
  char At(const char* p) const { return p < m_end ? *p : '\0'; }
  // Unsigned, so that comparisons with values such as 0xEF hold where plain char is signed.
  unsigned char Byte(const char* p) const { return static_cast<unsigned char>(At(p)); }

  static bool IsWhiteSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
  }
  // Bytes from 127 up count as letters, so a name may hold the bytes of multi-byte UTF-8
  // characters without their being decoded.
  static bool IsAlpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
  static bool IsAlphaNum(unsigned char c) { return c < 127 ? std::isalnum(c) != 0 : true; }
  static int ToLower(int c, XmlTextEncoding encoding) {
    if (encoding == XmlTextEncoding::Utf8) return c < 128 ? std::tolower(c) : c;
    return std::tolower(c);
  }
  // The length of a UTF-8 sequence as the parser reads it from its lead byte.
  static int Utf8Length(unsigned char lead) {
    // Continuation bytes and the leads 0xC0 and 0xC1, which start no valid sequence, are stepped
    // over singly, like ASCII. For instance 0x80 gives 1, 0xC3 gives 2 and 0xE2 gives 3.
    if (lead < 0xC2) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return lead < 0xF5 ? 4 : 1;
  }

  static XmlTextEncoding EncodingNamed(const char* name) {
    // Compares by prefix and without case: the tag must be used up, while the name may go on.
    // "utf-8" and "UTF-8x" both match "UTF-8"; "UTF" does not.
    const auto named = [name](const char* tag) {
      for (const char* q = name; *q != 0 && *tag != 0; ++q, ++tag)
        if (std::tolower(*q) != std::tolower(*tag)) return false;
      return *tag == 0;
    };
    if (*name == 0 || named("UTF-8") || named("UTF8")) return XmlTextEncoding::Utf8;
    return XmlTextEncoding::Legacy;
  }

  // Null means there was nothing left at the start. If blanks run up to the end, the result is
  // instead a pointer to the NUL, so callers test for both.
  const char* SkipWhiteSpace(const char* p) const {
    if (p == nullptr || At(p) == 0) return nullptr;
    if (m_encoding == XmlTextEncoding::Utf8) {
      while (At(p) != 0) {
        // The byte order mark and the two non-characters EF BF BE, EF BF BF count as blanks.
        if (Byte(p) == 0xEF && ((Byte(p + 1) == 0xBB && Byte(p + 2) == 0xBF) ||
                                (Byte(p + 1) == 0xBF && (Byte(p + 2) == 0xBE || Byte(p + 2) == 0xBF)))) {
          p += 3;
          continue;
        }
        if (!IsWhiteSpace(At(p))) break;
        ++p;
      }
    } else {
      while (At(p) != 0 && IsWhiteSpace(At(p))) ++p;
    }
    return p;
  }

  // Tells whether the text at p begins with the whole tag; what follows the tag does not matter. A
  // text that ends inside the tag does not match.
  bool StringEqual(const char* p, const char* tag, bool ignoreCase) const {
    if (p == nullptr || At(p) == 0) return false;
    for (; At(p) != 0 && *tag != 0; ++p, ++tag)
      if (ignoreCase ? ToLower(At(p), m_encoding) != ToLower(*tag, m_encoding) : At(p) != *tag)
        return false;
    return *tag == 0;
  }

  const char* ReadName(const char* p) const {
    if (p == nullptr || At(p) == 0 || !(IsAlpha(Byte(p)) || At(p) == '_')) return nullptr;
    while (At(p) != 0 && (IsAlphaNum(Byte(p)) || At(p) == '_' || At(p) == '-' || At(p) == '.' ||
                          At(p) == ':'))
      ++p;
    return p;
  }

  static void Keep(std::string* text, const char* bytes, std::size_t length) {
    // Only a declaration's values are kept, and only their first bytes matter.
    if (text != nullptr && text->size() < 16) text->append(bytes, length);
  }

  // "&#x...;", "&#...;" and the five named entities; anything else is the "&" alone.
  const char* GetEntity(const char* p, std::string* text) const {
    // The digits are found by going forward to ";" and then read backwards, lowest first. In
    // "&#x41;" delta is 5, ucs becomes 1 + 16 * 4 = 65, and the walk goes on at p + 6.
    if (At(p + 1) == '#' && At(p + 2) != 0) {
      unsigned long ucs = 0;
      unsigned mult = 1;
      const bool hexadecimal = At(p + 2) == 'x';
      if (hexadecimal && At(p + 3) == 0) return nullptr;
      const char* q = p + (hexadecimal ? 3 : 2);
      while (At(q) != 0 && At(q) != ';') ++q;
      if (At(q) != ';') return nullptr;
      const std::ptrdiff_t delta = q - p;
      // The "x" or "#" in front of the digits stops the backward loop, so q cannot pass the start
      // of the entity. A character that is no digit of the base ends the parse.
      for (--q; At(q) != (hexadecimal ? 'x' : '#'); --q) {
        const char c = At(q);
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
          digit = static_cast<unsigned>(c - '0');
        else if (hexadecimal && c >= 'a' && c <= 'f')
          digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hexadecimal && c >= 'A' && c <= 'F')
          digit = static_cast<unsigned>(c - 'A' + 10);
        else
          return nullptr;
        ucs += mult * digit;
        mult *= hexadecimal ? 16 : 10;
      }
      if (m_encoding == XmlTextEncoding::Utf8) {
        char bytes[4];
        Keep(text, bytes, Utf8Bytes(ucs, bytes));
      } else {
        const char byte = static_cast<char>(ucs);
        Keep(text, &byte, 1);
      }
      return p + delta + 1;
    }
    static const struct {
      const char* text;
      char value;
    } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    // The names are matched with their case and their ";", so "&AMP;" and "&amp" fall through to
    // the single step below.
    for (const auto& named : kNamed) {
      std::size_t i = 0;
      while (named.text[i] != 0 && At(p + i) == named.text[i]) ++i;
      if (named.text[i] == 0) {
        Keep(text, &named.value, 1);
        return p + i;
      }
    }
    return p + 1;
  }

  // Writes the sequence from its last byte to its first, six bits at a time. For 0xE9 the length
  // is 2: out[1] is 0xA9, ucs shifts down to 3, and out[0] is 3 | 0xC0 = 0xC3. Values from
  // 0x200000 up give length 0 and write nothing.
  static std::size_t Utf8Bytes(unsigned long ucs, char* out) {
    std::size_t length = ucs < 0x80 ? 1 : ucs < 0x800 ? 2 : ucs < 0x10000 ? 3 : ucs < 0x200000 ? 4 : 0;
    static const unsigned long kFirstMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    for (std::size_t i = length; i > 1; --i) {
      out[i - 1] = static_cast<char>((ucs | 0x80) & 0xBF);
      ucs >>= 6;
    }
    if (length != 0) out[0] = static_cast<char>(ucs | kFirstMark[length]);
    return length;
  }

  // Expects p to stand on a byte other than NUL. A longer sequence is crossed by its announced
  // length whatever its bytes are, so a quote or "<" right after a lead byte is swallowed and does
  // not end the value.
  const char* GetChar(const char* p, std::string* text) const {
    const int length = m_encoding == XmlTextEncoding::Utf8 ? Utf8Length(Byte(p)) : 1;
    if (length == 1) {
      if (At(p) == '&') return GetEntity(p, text);
      const char byte = At(p);
      Keep(text, &byte, 1);
      return p + 1;
    }
    char bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < length && At(p + i) != 0; ++i) bytes[i] = At(p + i);
    Keep(text, bytes, static_cast<std::size_t>(length));
    // With a four-byte lead as the text's last byte this lands on the fourth padding NUL, the
    // furthest such a step can reach.
    return p + length;
  }

  // Returns the position after endTag. Null stands both for an end tag that is missing and for one
  // with nothing after it, so a value closed by the very last byte also ends the walk.
  const char* ReadText(const char* p, const char* endTag, bool trimWhiteSpace,
                       std::string* text) const {
    if (!trimWhiteSpace || !m_condense) {
      while (p != nullptr && At(p) != 0 && !StringEqual(p, endTag, false)) p = GetChar(p, text);
    } else {
      p = SkipWhiteSpace(p);
      while (p != nullptr && At(p) != 0 && !StringEqual(p, endTag, false)) {
        if (IsWhiteSpace(At(p)))
          ++p;
        else
          p = GetChar(p, text);
      }
    }
    if (p != nullptr && At(p) != 0) p += std::strlen(endTag);
    return p != nullptr && At(p) != 0 ? p : nullptr;
  }

  // Reads name, "=" and value, with blanks allowed around the "=". The position returned is after
  // the closing quote, or for a bare value on the character that ended it, which may be the NUL.
  const char* Attribute(const char* p, std::string* value) const {
    p = SkipWhiteSpace(p);
    if (p == nullptr || At(p) == 0) return nullptr;
    p = ReadName(p);
    if (p == nullptr || At(p) == 0) return nullptr;
    p = SkipWhiteSpace(p);
    if (p == nullptr || At(p) != '=') return nullptr;
    p = SkipWhiteSpace(p + 1);
    if (p == nullptr || At(p) == 0) return nullptr;
    // Cleared only once a value begins, so an attribute that fails earlier leaves the string as it
    // was.
    if (value != nullptr) value->clear();
    if (At(p) == '\'') return ReadText(p + 1, "'", false, value);
    if (At(p) == '"') return ReadText(p + 1, "\"", false, value);
    // A bare value runs to a blank, "/" or ">"; a quote within it is an error.
    for (; At(p) != 0 && !IsWhiteSpace(At(p)) && At(p) != '/' && At(p) != '>'; ++p) {
      if (At(p) == '\'' || At(p) == '"') return nullptr;
      const char byte = At(p);
      Keep(value, &byte, 1);
    }
    return p;
  }

  // The order of the tests matters: "<!" is a prefix of both the comment and the CDATA opening and
  // has to come after them. "<?xml" is matched as a prefix too, so "<?xml-stylesheet" is a
  // declaration, while "<?php" is unknown.
  Kind Identify(const char* p) const {
    p = SkipWhiteSpace(p);
    if (p == nullptr || At(p) != '<') return Kind::None;
    if (StringEqual(p, "<?xml", true)) return Kind::Declaration;
    if (StringEqual(p, "<!--", false)) return Kind::Comment;
    if (StringEqual(p, "<![CDATA[", false)) return Kind::CData;
    if (StringEqual(p, "<!", false)) return Kind::Unknown;
    if (IsAlpha(Byte(p + 1)) || At(p + 1) == '_') return Kind::Element;
    return Kind::Unknown;
  }

  // A node that is not a declaration, as ReadValue and the document meet it.
  const char* Node(Kind kind, const char* p) {
    switch (kind) {
      case Kind::Element:
        return Element(p);
      case Kind::Declaration:
        // A declaration met inside an element is stepped over and its encoding dropped; Run
        // handles the top-level ones itself.
        return Declaration(p, nullptr);
      case Kind::Comment:
        return Comment(p);
      case Kind::CData:
        return Text(p, true);
      case Kind::Unknown:
        return Unknown(p);
      case Kind::None:
        break;
    }
    return nullptr;
  }

  const char* Declaration(const char* p, std::string* encoding) const {
    p = SkipWhiteSpace(p);
    if (p == nullptr || !StringEqual(p, "<?xml", true)) return nullptr;
    p += 5;
    std::string value;
    while (p != nullptr && At(p) != 0) {
      // The "?" before ">" needs no test of its own: the last branch below skips it like other
      // unexpected characters.
      if (At(p) == '>') return p + 1;
      p = SkipWhiteSpace(p);
      if (StringEqual(p, "version", true) || StringEqual(p, "standalone", true)) {
        p = Attribute(p, nullptr);
      } else if (StringEqual(p, "encoding", true)) {
        p = Attribute(p, &value);
        if (encoding != nullptr) *encoding = value;
      } else {
        while (p != nullptr && At(p) != 0 && At(p) != '>' && !IsWhiteSpace(At(p))) ++p;
      }
    }
    return nullptr;
  }

  // An unclosed comment gives the position of the NUL and not null; the callers' next check for
  // the end stops the walk.
  const char* Comment(const char* p) const {
    p = SkipWhiteSpace(p);
    if (!StringEqual(p, "<!--", false)) return nullptr;
    p += 4;
    // Byte by byte: no entity or UTF-8 sequence within a comment hides its end.
    while (p != nullptr && At(p) != 0 && !StringEqual(p, "-->", false)) ++p;
    if (p != nullptr && At(p) != 0) p += 3;
    return p;
  }

  // Ends at the first ">", even one within quotes or brackets. Of <!DOCTYPE a [<!ENTITY b "c">]>
  // it takes the part through the first ">", and at the top level the "]" left over then stops
  // Run.
  const char* Unknown(const char* p) const {
    p = SkipWhiteSpace(p);
    if (p == nullptr || At(p) != '<') return nullptr;
    for (++p; At(p) != 0 && At(p) != '>'; ++p) {
    }
    return At(p) == '>' ? p + 1 : p;
  }

  const char* Text(const char* p, bool cdata) const {
    if (cdata || StringEqual(p, "<![CDATA[", false)) {
      if (!StringEqual(p, "<![CDATA[", false)) return nullptr;
      p += 9;
      while (p != nullptr && At(p) != 0 && !StringEqual(p, "]]>", false)) ++p;
      // The loop has already reached "]]>" or the end, so this call just steps over the end mark
      // and applies the rule for a text that stops there.
      return ReadText(p, "]]>", false, nullptr);
    }
    p = ReadText(p, "<", true, nullptr);
    // ReadText has stepped over the "<", which belongs to the next node, so the position goes back
    // by one.
    return p != nullptr && At(p) != 0 ? p - 1 : nullptr;
  }

  // An element's start tag and attributes, up to ">" (then `content`, and the element is open)
  // or "/>".
  const char* StartTag(const char* p, bool& content) {
    // Depth is counted before the tag is checked and for "/>" elements too, so a broken tag can
    // raise the count but not lower it. With maxDepth 256 and 256 elements open, the next "<" of
    // an element records 257 and sets overLimit.
    const std::size_t depth = m_open.size() + 1;
    if (depth > m_shape.depth) m_shape.depth = depth;
    if (depth > m_maxDepth) {
      m_shape.overLimit = true;
      return nullptr;
    }
    p = SkipWhiteSpace(p);
    if (p == nullptr || At(p) != '<') return nullptr;
    p = SkipWhiteSpace(p + 1);
    const char* name = p;
    p = ReadName(p);
    if (p == nullptr || At(p) == 0) return nullptr;
    const std::size_t nameLength = static_cast<std::size_t>(p - name);
    std::size_t attributes = 0;
    for (;;) {
      p = SkipWhiteSpace(p);
      if (p == nullptr || At(p) == 0) return nullptr;
      if (At(p) == '/') {
        if (At(p + 1) != '>') return nullptr;
        content = false;
        return p + 2;
      }
      if (At(p) == '>') {
        // Pushed only here, after the depth check, so the stack holds at most maxDepth entries.
        m_open.push_back({name, nameLength});
        content = true;
        return p + 1;
      }
      // An attribute; a name met twice makes the parser stop with an error, the walk reads on.
      p = Attribute(p, nullptr);
      if (p == nullptr || At(p) == 0) return nullptr;
      // The shape keeps the largest count over the elements read so far, while `attributes` starts
      // afresh with each start tag.
      if (++attributes > m_shape.attributes) m_shape.attributes = attributes;
      if (attributes > m_maxAttributes) {
        m_shape.overLimit = true;
        return nullptr;
      }
    }
  }

  // "</name" of the innermost open element, blanks, ">".
  const char* EndTag(const char* p) {
    // Needs an open element; Element's loop condition provides one. The reference is dead after
    // the pop_back below.
    const Open& open = m_open.back();
    if (!StringEqual(p, "</", false)) return nullptr;
    // Only the name's own length is compared, but just blanks and ">" may follow it, so "</ab>"
    // does not close "a".
    for (std::size_t i = 0; i < open.length; ++i)
      if (At(p + 2 + i) != open.name[i]) return nullptr;
    p = SkipWhiteSpace(p + 2 + open.length);
    if (p == nullptr || At(p) != '>') return nullptr;
    m_open.pop_back();
    return p + 1;
  }

  // An element with everything inside it; the parser recurses for each child element, the walk
  // keeps the open elements on its own stack.
  const char* Element(const char* p) {
    // The loop below runs until the stack is back at this size. In <a><b/>x</a>, "a" is pushed,
    // "b" counts as depth 2 without being pushed, "x" is read as text, and the end tag pops "a"
    // and returns.
    const std::size_t outer = m_open.size();
    bool content = false;
    p = StartTag(p, content);
    if (p == nullptr || !content) return p;
    const char* withWhiteSpace = p;
    if (m_condense) p = SkipWhiteSpace(p);
    while (m_open.size() > outer) {
      // The value of the innermost open element: text and nodes up to its end tag.
      if (p == nullptr || At(p) == 0) return nullptr;
      if (At(p) != '<') {
        p = Text(m_condense ? p : withWhiteSpace, false);
      } else if (StringEqual(p, "</", false)) {
        p = EndTag(p);
        if (p == nullptr) return nullptr;
        if (m_open.size() == outer) return p;
      } else {
        const Kind kind = Identify(p);
        if (kind == Kind::Element) {
          // Called directly and not through Node, which would come back into Element and recurse
          // once a level.
          p = StartTag(p, content);
          if (p != nullptr && content) {
            withWhiteSpace = p;
            if (m_condense) p = SkipWhiteSpace(p);
            // The child is now the innermost open element, so the next round reads its content.
            // Its end tag pops it, and the rounds after that continue with the parent.
            continue;
          }
        } else {
          p = Node(kind, p);
        }
      }
      withWhiteSpace = p;
      if (m_condense) p = SkipWhiteSpace(p);
    }
    return p;
  }

  const char* m_text;
  const char* m_end;
  // Starts as the caller's choice and may change in Run, after which blanks, character lengths and
  // entities are read differently.
  XmlTextEncoding m_encoding;
  bool m_condense;
  std::size_t m_maxDepth;
  std::size_t m_maxAttributes;
  std::vector<Open> m_open;
  // The walk fills in depth, attributes and overLimit; the other fields keep their defaults.
  XmlTextShape m_shape;
};

}  // namespace

// A fresh walk is made for each call, so calls share no state.
XmlTextShape MeasureXmlText(const char* text, std::size_t size, XmlTextEncoding encoding,
                            bool condenseWhiteSpace, std::size_t maxDepth,
                            std::size_t maxAttributes) {
  return TinyXmlWalk(text, size, encoding, condenseWhiteSpace, maxDepth, maxAttributes).Run();
}

}  // namespace ZenaraDental
