// The program's start-up and shut-down around its singletons: where the rendering configuration
// is found, the device colour sets the medical objects get from it, and the background service
// stopped first at exit while everything it may use still exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestData.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "common/ProgramPaths.h"
#include "gui/shell/Application.h"
#include "presets/VoruzoRenderingManager.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RenderingConfiguration, FoundBesideTheExecutableBeforeTheShippedOne) {
  const std::string shipped =
      ZenaraDental::ProgramDataFile("RenderingParameters/RenderingConfigParameters.xml");
  ASSERT_TRUE(fs::exists(shipped)) << "the program's data folder is linked beside the tests";
  const std::string folder = zdtest::MakeTempDir();
  EXPECT_EQ(Voruzo::FindRenderingConfiguration(folder), shipped);
  EXPECT_EQ(Voruzo::FindRenderingConfiguration(std::string()), shipped);

  fs::create_directories(folder + "/RenderingParameters");
  fs::copy_file(shipped, folder + "/RenderingParameters/RenderingConfigParameters.xml");
  EXPECT_EQ(Voruzo::FindRenderingConfiguration(folder),
            folder + "/RenderingParameters/RenderingConfigParameters.xml");
}

TEST(RenderingConfiguration, MedicalObjectsGetTheDevicesRenderingData) {
  SetColourSetPathResolver(nullptr);
  EXPECT_EQ(DefaultColourSetPath("Any maker", "Any model"), "");

  ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(std::string()));
  // A device the configuration does not know gets the default manufacturer document followed
  // by the default colour set: what the displayed volume builds its rendering model from.
  const std::string text = DefaultColourSetPath("Any maker", "Any model");
  const std::string palettes = fs::path(ZenaraDental::ProgramDataFile(
                                            "RenderingParameters/Palettes/ColorSet_default.xml"))
                                   .string();
  EXPECT_FALSE(text.empty());
  const std::string palette = ReadAll(palettes);
  ASSERT_FALSE(palette.empty());
  // The colour set's own element, whatever the declaration and indentation it is re-written with.
  const size_t open = palette.find('<', palette.find("?>") + 2);
  const std::string root = palette.substr(open, palette.find_first_of(" >", open) - open);
  EXPECT_NE(text.find(root), std::string::npos) << root;
  EXPECT_LT(text.find("<"), text.rfind(root)) << "the manufacturer document comes first";

  Voruzo::ReleaseProgram(nullptr);
  EXPECT_EQ(DefaultColourSetPath("Any maker", "Any model"), "") << "the resolver goes at exit";
}

TEST(ProgramShutdown, TheServiceStopsFirstWhileWhatItUsesStillExists) {
  ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(std::string()));
  ZenaraDental::VoruzoVisuNotificationHandler::GetInstance();

  int calls = 0;
  bool handlerThere = false, renderingThere = false;
  Voruzo::ReleaseProgram([&] {
    ++calls;
    handlerThere = ZenaraDental::VoruzoVisuNotificationHandler::GetExistingInstance() != nullptr;
    renderingThere = !VoruzoRenderingManager::GetInstance()->GetConfigFilePath().empty() &&
                     !DefaultColourSetPath("m", "n").empty();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(handlerThere);
  EXPECT_TRUE(renderingThere);
  // Afterwards the singletons are gone: a later use makes fresh ones.
  EXPECT_EQ(ZenaraDental::VoruzoVisuNotificationHandler::GetExistingInstance(), nullptr);
  EXPECT_TRUE(VoruzoRenderingManager::GetInstance()->GetConfigFilePath().empty());
  VoruzoRenderingManager::ReleaseInstance();
}

}  // namespace
