// Every XML file the program ships in its data folder reads through both XML guards (TinyXML's
// and wx's): a guard that refused one would leave its reader with nothing (the 3D view without
// its rendering settings, the starter catalogue empty).
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
