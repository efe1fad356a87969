// Every XML file the program ships in its data folder reads through both XML guards (TinyXML's
// and wx's): a guard that refused one would leave its reader with nothing (the 3D view without
// its rendering settings, the starter catalogue empty). Documents written into a string come out
// as the toolkit writes them.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/ProgramPaths.h"
#include "common/WxXmlText.h"
#include "common/XmlText.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramDataXml, EveryShippedFileReadsThroughBothGuards) {
  const std::string folder = ZenaraDental::ProgramDataDirectory();
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file() && it->path().extension() == ".xml") files.push_back(it->path().string());
  // The rendering settings, their manufacturers and palettes, the lights and the starter catalogue.
  EXPECT_GE(files.size(), 9u) << folder;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    TiXmlDocument tiny;
    EXPECT_TRUE(ZenaraDental::ParseXmlText(tiny, text, TIXML_ENCODING_UNKNOWN)) << tiny.ErrorDesc();
    EXPECT_NE(tiny.RootElement(), nullptr);
    wxXmlDocument wx;
    EXPECT_TRUE(ZenaraDental::LoadWxXmlFile(wx, wxString::FromUTF8(path.c_str())));
    EXPECT_NE(wx.GetRoot(), nullptr);
  }
}

}  // namespace

// The string writer gives the bytes the toolkit writes, for every kind of node, escapes and
// characters of one to four bytes, at each indentation; what it would write otherwise (a lone
// surrogate, a non-UTF-8 encoding) the toolkit writes, with its result.
TEST(ProgramDataXml, StringWriterWritesWhatTheToolkitWrites) {
  const wxString odd = wxString::FromUTF8("a<b>c&d\"e'f\tg\nh\ri \xc3\xa9 \xe6\xb0\xb4 \xf0\x9f\x98\x80");
  auto makeDocument = [&odd](const wxString& encoding, const wxString& extra) {
    auto document = std::make_unique<wxXmlDocument>();
    document->SetVersion("1.0");
    document->SetFileEncoding(encoding);
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Root");
    root->AddAttribute("plain", "1");
    root->AddAttribute("odd", odd + extra);
    auto* mixed = new wxXmlNode(root, wxXML_ELEMENT_NODE, "Mixed");
    new wxXmlNode(mixed, wxXML_TEXT_NODE, "", odd);
    new wxXmlNode(mixed, wxXML_ELEMENT_NODE, "Empty");
    new wxXmlNode(root, wxXML_CDATA_SECTION_NODE, "cdata", "x <&> y");
    new wxXmlNode(root, wxXML_COMMENT_NODE, "comment", " a comment ");
    new wxXmlNode(root, wxXML_PI_NODE, "target", "data=\"1\"");
    auto* text = new wxXmlNode(root, wxXML_ELEMENT_NODE, "Text");
    new wxXmlNode(text, wxXML_TEXT_NODE, "", "only text");
    document->SetRoot(root);
    document->AppendToProlog(new wxXmlNode(wxXML_COMMENT_NODE, "comment", "prolog"));
    return document;
  };
  const wxString surrogate(static_cast<wchar_t>(0xD800));
  for (const wxString& encoding : {wxString("UTF-8"), wxString("utf-8"), wxString("ISO-8859-1")})
    for (const wxString& extra : {wxString(), surrogate})
      for (int indent : {-1, 0, 1, 2}) {
        const std::unique_ptr<wxXmlDocument> document = makeDocument(encoding, extra);
        wxMemoryOutputStream output;
        const bool saved = document->Save(output, indent);
        std::string expected(output.GetLength(), '\0');
        if (!expected.empty()) output.CopyTo(&expected[0], expected.size());
        std::string text;
        EXPECT_EQ(ZenaraDental::SaveWxXmlUtf8(*document, text, indent), saved)
            << encoding << " " << indent;
        if (saved) {
          EXPECT_EQ(text, expected) << encoding << " " << indent;
        }
      }
}
