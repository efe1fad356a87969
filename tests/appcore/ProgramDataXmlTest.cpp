// Every XML file the program ships in its data folder reads through both XML guards (TinyXML's
// and wx's): a guard that refused one would leave its reader with nothing (the 3D view without
// its rendering settings, the starter catalogue empty). Documents written into a string come out
// as the toolkit writes them.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TestData.h"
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
// characters of one to four bytes, at each indentation, in UTF-8 and (through the toolkit)
// another encoding.
TEST(ProgramDataXml, StringWriterWritesWhatTheToolkitWrites) {
  const wxString odd = wxString::FromUTF8("a<b>c&d\"e'f\tg\nh\ri \xc3\xa9 \xe6\xb0\xb4 \xf0\x9f\x98\x80");
  auto makeDocument = [&odd](const wxString& encoding) {
    auto document = std::make_unique<wxXmlDocument>();
    document->SetVersion("1.0");
    document->SetFileEncoding(encoding);
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Root");
    root->AddAttribute("plain", "1");
    root->AddAttribute("odd", odd);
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
  for (const wxString& encoding : {wxString("UTF-8"), wxString("utf-8"), wxString("ISO-8859-1")})
    for (int indent : {-1, 0, 1, 2}) {
      const std::unique_ptr<wxXmlDocument> document = makeDocument(encoding);
      // (The toolkit refuses a text Latin-1 cannot hold: so does the writer.)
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

// A character XML cannot hold (NUL and the other C0 controls but tab, line feed and carriage
// return, U+FFFE, U+FFFF, a lone surrogate) is written as U+FFFD ("?" in Latin-1), in attribute
// values and texts, by the string writer, by the toolkit's writer it hands other encodings to,
// and by the stream and file writers: what they write reads back. The toolkit wrote them as they were (a
// series UID holding an escape character made the analysis unreadable at every later open).
TEST(ProgramDataXml, WhatXmlCannotHoldIsWrittenAsTheReplacementCharacter) {
  const std::vector<wxUniChar> forbidden = {wxUniChar(0x1B), wxUniChar(0x01), wxUniChar(0x1F),
                                            wxUniChar(0x0B), wxUniChar(0x0C), wxUniChar(0xFFFE),
                                            wxUniChar(0xFFFF), wxUniChar(0xD800), wxUniChar(0xDFFF)};
  const std::string folder = zdtest::MakeTempDir();
  for (const wxString& encoding : {wxString("UTF-8"), wxString("ISO-8859-1")})
    for (const wxUniChar c : forbidden) {
      SCOPED_TRACE(wxString::Format("%s U+%04X", encoding, static_cast<unsigned>(c.GetValue())));
      const wxUniChar replacement = encoding == "UTF-8" ? wxUniChar(0xFFFD) : wxUniChar('?');
      const wxString value = wxString("1.2") + wxString(c) + "3";
      wxXmlDocument document;
      document.SetVersion("1.0");
      document.SetFileEncoding(encoding);
      auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Root");
      root->AddAttribute("uid", value);
      new wxXmlNode(new wxXmlNode(root, wxXML_ELEMENT_NODE, "Reference"), wxXML_TEXT_NODE, "",
                    value);
      document.SetRoot(root);
      // NUL stands inside a string too (wxString holds it).
      wxString withNul = "a";
      withNul.append(1, wxUniChar(0));
      withNul += "b";
      root->AddAttribute("nul", withNul);
      const wxString expected = wxString("1.2") + wxString(replacement) + "3";

      std::string text;
      ASSERT_TRUE(ZenaraDental::SaveWxXmlUtf8(document, text));
      wxXmlDocument read;
      ASSERT_TRUE(ZenaraDental::LoadWxXmlText(read, text, encoding)) << text;
      EXPECT_EQ(read.GetRoot()->GetAttribute("uid"), expected);
      EXPECT_EQ(read.GetRoot()->GetAttribute("nul"), wxString("a") + wxString(replacement) + "b");
      EXPECT_EQ(read.GetRoot()->GetChildren()->GetNodeContent(), expected);
      // The document itself is left as it was.
      EXPECT_EQ(document.GetRoot()->GetAttribute("uid"), value);

      wxMemoryOutputStream stream;
      ASSERT_TRUE(ZenaraDental::SaveWxXmlStream(document, stream));
      std::string streamed(stream.GetLength(), '\0');
      stream.CopyTo(&streamed[0], streamed.size());
      EXPECT_EQ(streamed, text);

      const wxString path = wxString::FromUTF8(folder + "/written.xml");
      ASSERT_TRUE(ZenaraDental::SaveWxXmlFile(document, path, 1, true));
      wxXmlDocument file;
      ASSERT_TRUE(ZenaraDental::LoadWxXmlFile(file, path, encoding));
      EXPECT_EQ(file.GetRoot()->GetAttribute("uid"), expected);
    }
}

// The file writer asked for a file the reader takes refuses one it would refuse (a text past
// 16 KB), with the reason, and leaves the old file; without the demand it writes it.
TEST(ProgramDataXml, AFileTheReaderWouldRefuseIsNotWritten) {
  const std::string folder = zdtest::MakeTempDir();
  const wxString path = wxString::FromUTF8(folder + "/analysis.xml");
  zdtest::WriteFileBytes(path.utf8_string(), "old");
  wxXmlDocument document;
  document.SetVersion("1.0");
  document.SetFileEncoding("UTF-8");
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Root");
  // Within the bound as typed, past it once its markup characters take their references.
  new wxXmlNode(root, wxXML_TEXT_NODE, "", wxString('&', ZenaraDental::kMaxWxXmlTextBytes - 10));
  document.SetRoot(root);
  wxString why;
  EXPECT_FALSE(ZenaraDental::SaveWxXmlFile(document, path, 1, true, &why));
  EXPECT_NE(why.Find("16 KB"), wxNOT_FOUND) << why;
  EXPECT_EQ(zdtest::ReadFileBytes(path.utf8_string()), "old");
  EXPECT_TRUE(ZenaraDental::SaveWxXmlFile(document, path));
  EXPECT_NE(zdtest::ReadFileBytes(path.utf8_string()), "old");
}
