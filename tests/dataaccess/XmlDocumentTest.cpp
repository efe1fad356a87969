// The program's XML vocabulary, document header and element interface.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TestData.h"
#include "common/XmlText.h"
#include "dataaccess/xmlcodec/XmlNames.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"

namespace {

using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::XmlCodecModule;

// Names are matched whole and without regard to case. Name to id answers 0 when nothing matches,
// while id to name answers "unknown".
TEST(XmlNames, TablesBothWays) {
  for (const char* name : {"PATIENT", "Patient", "patient"}) EXPECT_EQ(XmlTagFromName(name), 16);
  EXPECT_EQ(XmlTagFromName("patients"), 0);
  EXPECT_EQ(XmlTagName(1), "zedidu");
  EXPECT_EQ(XmlTagName(37), "protocolcode");
  EXPECT_EQ(XmlTagName(38), "unknown");
  // A field name has a meaning only within its row element: "id" is 41 under tag 16 and 47 under
  // tag 17, but 0 under tag 18.
  EXPECT_EQ(XmlFieldFromName(16, "id"), 41);
  EXPECT_EQ(XmlFieldFromName(17, "ID"), 47);
  EXPECT_EQ(XmlFieldFromName(18, "id"), 0);
  // The placeholder that the name lookups return for a bad id must not turn into a valid id when
  // it is looked up again.
  EXPECT_EQ(XmlFieldFromName(0, "unknown"), 0);
  EXPECT_EQ(XmlFieldFromName(24, "CalledPortNumber"), 21);
  EXPECT_EQ(XmlFieldFromName(37, "codemeaning"), 98);
  EXPECT_EQ(XmlAttributeName(20), "unknown");
  EXPECT_EQ(XmlAttributeName(-1), "unknown");
  EXPECT_EQ(XmlAttributeName(18), "iso");
  EXPECT_EQ(XmlFieldName(99), "unknown");
  EXPECT_EQ(XmlFieldName(80), "kvp");
  // Every field name maps back to its own id within its row element.
  for (int32_t id = 1; id < 99; ++id) {
    // Stays 0 when no row element knows the name. When several do, the last one wins, which is
    // enough because only a value other than 0 is checked.
    int32_t context = 0;
    for (int32_t kind : {16, 17, 18, 19, 20, 22, 23, 24, 26, 35, 36, 37})
      if (XmlFieldFromName(kind, XmlFieldName(id)) == id) context = kind;
    EXPECT_NE(context, 0) << id;
  }
}

TEST(XmlDocument, HeaderOfEachType) {
  struct Case {
    int32_t type;
    const char* comment;
    const char* name;
    const char* version;
  };
  const Case cases[] = {
      {0, "Unknown Zedidu XML document type", "unknown", "0.0"},
      {10, "Unknown Zedidu XML document type", "unknown", "0.0"},
      {-1, "Unknown Zedidu XML document type", "unknown", "0.0"},
      {2, "DICOM Store Request", "dicomstore", "1.0"},
      {7, "Simple annotations associated to an image", "standardannotations", "1.0"},
  };
  // The whole text is compared, so the line breaks and the blanks before "?>" and "/>" are part of
  // the expected format. Types 0, 10 and -1 share one fallback header instead of failing.
  for (const Case& c : cases) {
    ZediduTiXmlDocument document(c.type);
    std::string text;
    document.ToString(text);
    EXPECT_EQ(text, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                                "<!--") +
                        c.comment + "-->\n<zedidu type=\"" + c.name + "\" version=\"" + c.version +
                        "\" />\n")
        << c.type;
  }
}

TEST(XmlDocument, AFileThatFailsToParseLeavesNoChildren) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string whole =
      "<?xml version=\"1.0\" ?><zedidu type=\"dicomservers\" version=\"1.0\"><dicomservers>"
      "<dicomserver version=\"1.0\"/><dicomserver version=\"1.0\"/></dicomservers></zedidu>";
  zdtest::WriteFileBytes(folder + "/whole.xml", whole);
  // The whole text has 158 bytes, so the cut falls at 158 / 2 + 20 = 99, right after "version=" in
  // the first dicomserver. By then zedidu and dicomservers have been opened, so a parser could
  // already hold part of a tree, and the document must not keep it.
  zdtest::WriteFileBytes(folder + "/cut.xml", whole.substr(0, whole.size() / 2 + 20));
  const ZediduTiXmlDocument good(folder + "/whole.xml");
  EXPECT_FALSE(good.Error());
  EXPECT_NE(good.FirstChildElement(), nullptr);
  // A file past the bound (sparse: nothing is written, and it is not read) is said to be too
  // large, which TinyXML's own error text cannot tell from a file that is not there.
  const std::string large = folder + "/large.xml";
  zdtest::WriteFileBytes(large, "<zedidu>");
  // One byte past the bound is the smallest size that has to be refused.
  std::filesystem::resize_file(large, ZenaraDental::kMaxProgramXmlBytes + 1);
  struct Case {
    const char* name;
    const char* refusal;
  };
  for (const Case& c : {Case{"/cut.xml", "/cut.xml does not read as XML ("},
                        Case{"/absent.xml", "/absent.xml cannot be opened: "},
                        Case{"/large.xml", "/large.xml is larger than 8 MB, more than any document "
                                           "of its kind holds"}}) {
    std::string refusal;
    const ZediduTiXmlDocument damaged(folder + c.name, &refusal);
    EXPECT_TRUE(damaged.Error()) << c.name;
    EXPECT_TRUE(damaged.NoChildren()) << c.name;
    // rfind with position 0 tests for a prefix. The reason that follows "(" or "cannot be opened:
    // " is left open, as its wording isn't fixed here.
    EXPECT_EQ(refusal.rfind(folder + c.refusal, 0), 0u) << refusal;
  }
}

TEST(XmlDocument, ElementInterface) {
  ZediduTiXmlDocument document(4);
  // The wrapper works on the document's own root, so what is linked through it appears in
  // document.ToString further down.
  ZediduTiXmlElement root(document.Root());
  IXmlElement* server = root.CreateElement("dicomserver");
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->SetAttribute("key", "first"));
  EXPECT_TRUE(server->SetAttribute("port", 104));
  EXPECT_TRUE(server->SetAttribute("key", "second"));  // keeps its place
  EXPECT_TRUE(root.LinkEndChild(server));
  IXmlElement* free = root.CreateElement("other");  // never linked: deleted with its wrapper
  free->SetAttribute("x", 1);

  std::string value;
  EXPECT_TRUE(server->GetAttribute("key", value));
  EXPECT_EQ(value, "second");
  // A failed lookup also empties the output string: "second" from the call before must not survive
  // as if it were the value of "missing".
  EXPECT_FALSE(server->GetAttribute("missing", value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(server->HasAttribute("port", 1));
  EXPECT_FALSE(server->HasAttribute("port", 0));
  // Child names are matched with their case, unlike the tag names in XmlTagFromName.
  EXPECT_EQ(root.FirstChild("DicomServer"), nullptr);
  ASSERT_NE(root.FirstChild("dicomserver"), nullptr);

  ZediduTiXmlElement replacement("dicomserver");
  replacement.SetAttribute("key", "third");
  // A name without a matching child changes nothing and appends nothing, as the count of one child
  // below confirms.
  EXPECT_FALSE(root.ReplaceChild("nothing", &replacement));
  EXPECT_TRUE(root.ReplaceChild("dicomserver", &replacement));
  int children = 0;
  // A null argument starts the walk and each child leads to the next. The children are fetched
  // anew here because server stood for the element that has just been replaced.
  for (IXmlElement* child = root.IterateChildren(nullptr); child != nullptr;
       child = root.IterateChildren(child)) {
    ++children;
    EXPECT_TRUE(child->GetAttribute("key", value));
    EXPECT_EQ(value, "third");
  }
  // One child means that the replacement took the old element's place, and that "other", which was
  // created but not linked, stayed out of the tree.
  EXPECT_EQ(children, 1);

  std::string text;
  document.ToString(text);
  // The port attribute is gone: the replacement brings its own attributes and takes over none from
  // the old element.
  EXPECT_NE(text.find("<zedidu type=\"dicomservers\" version=\"1.0\">\n    <dicomserver "
                      "key=\"third\" />\n</zedidu>"),
            std::string::npos)
      << text;

  // A wrapper around no element answers with null, an empty name or false. A document that failed
  // to load has a null Root, as shown at the end of this test, so wrapping that root gives the
  // same harmless answers.
  ZediduTiXmlElement empty(nullptr);
  EXPECT_EQ(empty.CreateElement("x"), nullptr);
  EXPECT_EQ(empty.GetName(), "");
  EXPECT_FALSE(empty.SetAttribute("a", 1));

  // A document read back from its file.
  const std::string path = zdtest::MakeTempDir() + "/servers.xml";
  ASSERT_TRUE(document.SaveFile(path));
  ZediduTiXmlDocument loaded(path);
  EXPECT_FALSE(loaded.Error());
  ZediduTiXmlElement loadedRoot(loaded.Root());
  EXPECT_EQ(loadedRoot.GetName(), "zedidu");
  ZediduTiXmlDocument missing(path + ".missing");
  EXPECT_TRUE(missing.Error());
  EXPECT_EQ(missing.Root(), nullptr);
}

// TinyXML steps over a UTF-8 sequence by the length its lead byte announces, past the text's end
// when the text is cut after the lead byte. The text is placed right before a page nobody may
// read, so any read past its end stops the test.
TEST(XmlTextGuard, TextsCutAfterAUtf8LeadByteAreReadWithinTheirBytes) {
  const long page = sysconf(_SC_PAGESIZE);
  // Two pages are mapped and the second is then closed to access, which makes its first byte the
  // one that stops the test.
  void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  // 0xD4 announces two bytes and 0xF0 four, but one and two are there. The second text is cut
  // inside an attribute value, the others in element content. The complete "<a/>" shows that the
  // guard doesn't simply refuse everything.
  for (const std::string& text : {std::string("<a>\xD4"), std::string("<a b=\"\xD4"),
                                 std::string("<a>\xF0\x9F"), std::string("<a/>")}) {
    char* end = static_cast<char*>(pages) + page;
    // The last byte of the text lands on the last readable byte. No terminating zero is copied, so
    // the parser has to go by the length it is given.
    std::memcpy(end - text.size(), text.data(), text.size());
    TiXmlDocument document;
    const bool parsed = ZenaraDental::ParseXmlText(document, end - text.size(), text.size());
    EXPECT_EQ(parsed, text == "<a/>") << text;
  }
  munmap(pages, 2 * page);
  // The files of the stores go through the same guard.
  const std::string path = zdtest::MakeTempDir() + "/cut.xml";
  // The same cut, now read from a file, has to come back as an ordinary parse error of the
  // document.
  zdtest::WriteFileBytes(path, "<zedidu>\xD4");
  ZediduTiXmlDocument cut(path);
  EXPECT_TRUE(cut.Error());
}

}  // namespace
