// The guard in front of TinyXML: texts are measured as TinyXML reads them, node kind by node
// kind, and refused unparsed when they nest too deeply or give an element too many attributes.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstddef>
#include <random>
#include <string>

#include "TestData.h"
#include "common/XmlText.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"

namespace {

using ZenaraDental::kMaxXmlAttributes;
using ZenaraDental::kMaxXmlNesting;
using ZenaraDental::kXmlTextPadding;
using ZenaraDental::MeasureXmlText;
using ZenaraDental::ParseXmlText;
using ZenaraDental::XmlTextEncoding;
using ZenaraDental::XmlTextShape;

std::string GuardNestedElements(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "<a>";
  for (std::size_t i = 0; i < depth; ++i) text += "</a>";
  return text;
}

struct UnguardedParse {
  bool error;
  XmlTextShape tree;
};

UnguardedParse ParseWithoutGuard(const std::string& text, TiXmlEncoding encoding) {
  const std::string padded = text + std::string(kXmlTextPadding, '\0');
  TiXmlDocument document;
  document.Parse(padded.c_str(), nullptr, encoding);
  return {document.Error(), ZenaraDental::XmlTreeShape(document)};
}

XmlTextShape GuardMeasure(const std::string& text, TiXmlEncoding encoding) {
  const std::string padded = text + std::string(kXmlTextPadding, '\0');
  return MeasureXmlText(padded.data(), text.size(), static_cast<XmlTextEncoding>(encoding), true,
                        1u << 30, 1u << 30);
}

// Every kind of node TinyXML tells apart, before a run of nested elements: where TinyXML reads
// the run as elements the guard must count them (the old guard took "<1 x=\"" for a start tag
// whose quoted value ran on, so 60,000 levels after it passed as one); where TinyXML reads them
// as a comment, a value or nothing at all, they nest nothing. Each row is checked with a run
// past the limit (refused or not) and with a short run, where guard and TinyXML must agree on
// the depth.
TEST(XmlTextGuard, NestingIsCountedAsTinyXmlReadsEveryKindOfNode) {
  const struct {
    const char* what;
    std::string before;
    std::string after;
    TiXmlEncoding encoding;
    bool nests;
  } rows[] = {
      {"digit after <: an unknown node up to >", "<r><1 x=\">", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"blank after <", "<r>< a x=\">", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"<! with a quote", "<r><!x \">", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"processing instruction", "<r><?pi x=\"?>", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"end tag outside any element", "</x \"><r>", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"declaration with a quote in an unknown pseudo-attribute",
       "<?xml version=\"1.0\" x=\"?><r>", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"comment holding a quote", "<r><!-- a=\"-->", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"CDATA holding a quote", "<r><![CDATA[ a=\" ]]>", "</r>", TIXML_DEFAULT_ENCODING, true},
      {"numeric entity running over a quote", "<r a='&#x' b=\"x;'>", "</r>",
       TIXML_DEFAULT_ENCODING, true},
      {"UTF-8 lead byte stepping over a quote", "<r a=\"\xC3\"=\">", "</r>", TIXML_ENCODING_UTF8,
       true},
      {"the same bytes in a legacy encoding", "<r a=\"\xC3\"=\">", "</r>", TIXML_ENCODING_LEGACY,
       false},
      {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xC3\"=\">", "</r>",
       TIXML_DEFAULT_ENCODING, true},
      {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xC3\"=\">",
       "</r>", TIXML_DEFAULT_ENCODING, false},
      {"UTF-8 lead byte stepping over a NUL", std::string("<r a=\"\xC3\0\">", 10), "</r>",
       TIXML_ENCODING_UTF8, true},
      {"inside a comment", "<r><!--", "--></r>", TIXML_DEFAULT_ENCODING, false},
      {"inside CDATA", "<r><![CDATA[", "]]></r>", TIXML_DEFAULT_ENCODING, false},
      {"inside a quoted value", "<r a=\"", "\"/>", TIXML_DEFAULT_ENCODING, false},
      {"after a NUL", std::string("<r/>\0", 5), "", TIXML_DEFAULT_ENCODING, false},
      {"after text at the top", "<r/>text", "", TIXML_DEFAULT_ENCODING, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string deep = row.before + GuardNestedElements(kMaxXmlNesting + 44) + row.after;
    TiXmlDocument document;
    const bool parsed = ParseXmlText(document, deep, row.encoding);
    EXPECT_EQ(GuardMeasure(deep, row.encoding).depth > kMaxXmlNesting, row.nests);
    if (row.nests) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(document.FirstChild(), nullptr);
    }
    const std::string shallow = row.before + GuardNestedElements(20) + row.after;
    const UnguardedParse reference = ParseWithoutGuard(shallow, row.encoding);
    EXPECT_EQ(GuardMeasure(shallow, row.encoding).depth, reference.tree.depth);
    EXPECT_EQ(reference.tree.depth >= 20, row.nests);
    TiXmlDocument guarded;
    EXPECT_EQ(ParseXmlText(guarded, shallow, row.encoding), !reference.error);
  }

  // Exactly at the limit, one past it, and the 37,583 levels that overflowed the stack.
  for (const std::size_t depth : {kMaxXmlNesting, kMaxXmlNesting + 1, std::size_t(37583)}) {
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlText(document, GuardNestedElements(depth)), depth <= kMaxXmlNesting) << depth;
    EXPECT_EQ(document.Error(), depth > kMaxXmlNesting) << depth;
  }
  // The stores' files go through the same guard: the issue's unknown node before 60,000 levels.
  const std::string path = zdtest::MakeTempDir() + "/deep.xml";
  zdtest::WriteFileBytes(path, "<zedidu><1 x=\">" + GuardNestedElements(60000) + "</zedidu>");
  ZenaraDental::DataModule::DataAdapterModule::ZediduTiXmlDocument deep(path);
  EXPECT_TRUE(deep.Error());
  EXPECT_EQ(deep.Root(), nullptr);
}

// TinyXML compares each attribute it reads with all the earlier ones of its element: 100,000
// took 132 s. An element with more attributes than the limit is refused before TinyXML reads it.
TEST(XmlTextGuard, ElementsWithTooManyAttributesAreRefused) {
  const auto element = [](std::size_t attributes) {
    std::string text = "<r><e";
    for (std::size_t i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"1\"";
    return text + "/></r>";
  };
  for (const std::size_t count : {kMaxXmlAttributes, kMaxXmlAttributes + 1, std::size_t(100000)}) {
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlText(document, element(count)), count <= kMaxXmlAttributes) << count;
    if (count <= kMaxXmlAttributes) {
      EXPECT_EQ(GuardMeasure(element(count), TIXML_DEFAULT_ENCODING).attributes, count);
      const TiXmlElement* e = document.RootElement()->FirstChildElement("e");
      ASSERT_NE(e, nullptr);
      EXPECT_NE(e->Attribute("a255"), nullptr);
    }
  }
}

// The walk against TinyXML itself on texts made of the pieces that steer its reading: where
// TinyXML parses without an error the walk finds the same depth and attribute count, and where
// it stops with an error the walk never counts less than TinyXML built.
TEST(XmlTextGuard, WalkAgreesWithTinyXmlOnMixedPieces) {
  const std::string pieces[] = {
      "<a>", "</a>", "</a >", "<b x='1'>", "</b>", "<a/>", "<1", "<", ">", "\"", "'", "<!--",
      "-->", "<![CDATA[", "]]>", "<?xml", "?>", " encoding=\"UTF-8\"", "&#x", ";", "&#", "x",
      "&amp;", "\xC3", "\xF0", "\xEF\xBB\xBF", std::string(1, '\0'), " ", "\n", "/>", "=", "<!",
      "<_", "y=\"2\"", "z=3 ", "</", "&#x\"x;", "<?XML version='1.0'?>", "\v", "&#60;",
      "<\xC3\xA9>", "</\xC3\xA9>", "<a:b-c.d>", "</a:b-c.d>"};
  std::mt19937 random(62);
  std::size_t failures = 0;
  for (int round = 0; round < 20000 && failures < 5; ++round) {
    std::string text;
    for (int n = 1 + static_cast<int>(random() % 30); n > 0; --n)
      text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
    for (const TiXmlEncoding encoding :
         {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
      const UnguardedParse reference = ParseWithoutGuard(text, encoding);
      const XmlTextShape walk = GuardMeasure(text, encoding);
      const bool agrees =
          reference.error ? walk.depth >= reference.tree.depth &&
                                walk.attributes >= reference.tree.attributes
                          : walk.depth == reference.tree.depth &&
                                walk.attributes == reference.tree.attributes;
      if (!agrees) {
        ++failures;
        ADD_FAILURE() << "encoding " << encoding << ": TinyXML depth " << reference.tree.depth
                      << ", walk " << walk.depth << "; text: " << text;
      }
    }
  }
}

}  // namespace
