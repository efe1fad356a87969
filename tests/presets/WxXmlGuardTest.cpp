// The guard in front of wx's XML reader (expat): markup expat reads as one token (comments,
// processing instructions, tags with their attribute values) and texts whose gathering copies
// too much are refused unread, with the reason; what the program's own files hold reads.
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <string>

#include "common/WxXmlText.h"

namespace {

using ZenaraDental::kMaxWxXmlTagBytes;
using ZenaraDental::kMaxWxXmlTextBytes;

// A text of `bytes` bytes in one-byte lines: a piece for wx at each line.
std::string Lines(std::size_t bytes) {
  return "a" + std::string(bytes - 1, '\n');
}

std::string Repeat(const std::string& piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(WxXmlGuard, LongMarkupAndTextsCopiedTooOftenAreRefusedWithTheReason) {
  const std::size_t bound = kMaxWxXmlTextBytes;
  const std::string markupReason = "comment, instruction or attribute value longer than 16 KB";
  const struct {
    const char* what;
    std::string text;
    const char* why;  // in the reason; null: the text reads
  } cases[] = {
      {"a comment at the bound", "<r><!--" + std::string(bound, 'c') + "--></r>", nullptr},
      {"a comment past the bound", "<r><!--" + std::string(bound + 1, 'c') + "--></r>",
       markupReason.c_str()},
      {"a comment left open to the end", "<r><!--" + std::string(bound + 1, 'c'),
       markupReason.c_str()},
      {"an instruction past the bound", "<r><?pi " + std::string(bound, 'p') + "?></r>",
       markupReason.c_str()},
      {"an XML declaration past the bound",
       "<?xml version=\"1.0\"" + std::string(bound, ' ') + "?><r/>", markupReason.c_str()},
      {"an attribute value at the bound", "<r a=\"" + std::string(bound, 'v') + "\"/>", nullptr},
      {"an attribute value past the bound", "<r a=\"" + std::string(bound + 1, 'v') + "\"/>",
       markupReason.c_str()},
      {"an attribute value left open to the end", "<r a=\"" + std::string(bound + 1, 'v'),
       markupReason.c_str()},
      {"a tag of attribute values within the bound, longer than a tag may be",
       "<r " + Repeat("a=\"" + std::string(bound, 'v') + "\" ", kMaxWxXmlTagBytes / bound) + "/>",
       "a tag longer than 64 KB"},
      {"an end tag longer than a tag may be",
       "<r>" + std::string("</") + std::string(kMaxWxXmlTagBytes, 'r') + ">",
       "a tag longer than 64 KB"},
      {"two texts at the bound in one-byte lines",
       "<r><t>" + Lines(bound) + "</t><t>" + Lines(bound) + "</t></r>", nullptr},
      {"480 texts at the bound in one-byte lines",
       "<r>" + Repeat("<t>" + Lines(bound) + "</t>", 480) + "</r>",
       "its texts, taken together, are more than the program reads"},
      // As an analysis of many objects holds: megabytes in short texts, indented.
      {"short texts over several megabytes",
       "<r>" + Repeat("\n    <Value>123.456</Value>", 60000) + "\n</r>", nullptr},
  };
  wxLogNull quiet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const wxString why = ZenaraDental::WxXmlTextRefusal(c.text);
    // What passes is not parsed here: the texts at the bounds are slow to parse under the
    // sanitizers' allocator.
    if (c.why == nullptr) {
      EXPECT_TRUE(why.empty()) << why;
      continue;
    }
    EXPECT_NE(why.Find(wxString::FromUTF8(c.why)), wxNOT_FOUND) << why;
    wxXmlDocument document;
    wxString loadWhy;
    EXPECT_FALSE(ZenaraDental::LoadWxXmlText(document, c.text, wxS("UTF-8"), &loadWhy));
    EXPECT_EQ(loadWhy, why);
    EXPECT_EQ(document.GetRoot(), nullptr);
  }
}

}  // namespace
