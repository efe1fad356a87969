// How deep an XML parser would nest a text's elements, and how many attributes it would read
// into one element, found without recursion by walking the text as that parser does: TinyXML
// 2.6.2 (the stores' documents) and expat (wxXmlDocument).
#pragma once

#include <cstddef>

namespace ZenaraDental {

// Parsers recurse once an element (and free and write their trees so), so a text nesting tens
// of thousands of elements exhausts the stack; TinyXML compares each attribute it reads with
// every earlier one of its element, and wxXmlNode walks its list to add one, so 100,000
// attributes take minutes. Texts nested deeper, or with an element holding more attributes, than
// these are refused before a parser sees them. The program's own documents nest fewer than 10
// levels; the most attributes of an element in a real file it reads are 9.
constexpr std::size_t kMaxXmlNesting = 256;
constexpr std::size_t kMaxXmlAttributes = 256;

// The text encodings TinyXML tells apart (the values of its TiXmlEncoding).
enum class XmlTextEncoding { Unknown = 0, Utf8 = 1, Legacy = 2 };

struct XmlTextShape {
  std::size_t depth = 0;       // deepest element nesting the parser reaches
  std::size_t attributes = 0;  // most attributes read into one element
  std::size_t longestText = 0; // longest run of character data between two markups, in bytes
  // Measured by the walk of well-formed XML only:
  std::size_t longestMarkup = 0;  // longest comment, processing instruction or attribute value
  std::size_t longestTag = 0;     // longest start or end tag, its attributes included, in bytes
  // What a reader gathering each text from the pieces expat hands it (a line, a reference, a
  // block's worth) copies: every run of character data's length times its pieces, summed.
  std::size_t textWork = 0;
  bool overLimit = false;      // a limit was passed: the walk stopped there
  bool unreadable = false;     // the text holds what the walk cannot read as its parser would
};

// The bytes a text handed to the walk (and to TinyXML) must be followed by: NULs, so that a step
// over a UTF-8 sequence whose lead byte stands at the text's end lands on one.
constexpr std::size_t kXmlTextPadding = 4;

// Walks `text` (`size` bytes followed by kXmlTextPadding NULs) as TiXmlDocument::Parse would
// with `encoding` and whitespace condensed or kept, node kind by node kind: declarations,
// comments, CDATA sections, unknown nodes ("<!..." and "<" before a character that cannot start
// a name, up to the next ">"), elements with quoted or bare attribute values, entities (a numeric
// entity runs to the next ";" whatever lies between), UTF-8 sequences stepped over by the length
// their lead byte announces, and the first NUL or error where the parser stops. Where the parser
// stops with an error the walk may go on and count further; it never counts less than the
// parser meets. Stops as soon as the depth passes `maxDepth` or an element's attributes pass
// `maxAttributes`.
XmlTextShape MeasureXmlText(const char* text, std::size_t size, XmlTextEncoding encoding,
                            bool condenseWhiteSpace, std::size_t maxDepth,
                            std::size_t maxAttributes);

// Walks `text` as expat reads a document: markup is XML's own (comments, CDATA sections,
// processing instructions, start tags with quoted attribute values, end tags), so a well-formed
// text is read alike by any conforming parser, and where the text is not well-formed expat stops
// at the fault while the walk may read on and count further. What the walk cannot read that way
// makes the text unreadable: a NUL byte (a text in UTF-16 or UTF-32), an encoding declared other
// than UTF-8, US-ASCII or ISO-8859-1, and a document type declaration, whose entities could nest
// elements the walk never sees. A run of character data (one text node, or a CDATA section's
// content) is measured in the bytes it takes in the text, references unexpanded; comments,
// processing instructions (the XML declaration among them), attribute values and whole tags are
// measured likewise. Stops as soon as a limit is passed.
XmlTextShape MeasureWellFormedXml(const char* text, std::size_t size, std::size_t maxDepth,
                                  std::size_t maxAttributes,
                                  std::size_t maxText = static_cast<std::size_t>(-1));

}  // namespace ZenaraDental
