// A view's screen shot (the view toolbar's camera: the view's picture as a DICOM file with its
// overlay side-car) on the demo head: written, it is said nowhere; when it cannot be written (a
// full disk, also one that fills between the picture and its side-car) nothing is written, the
// files of an earlier shot stay, and the user is told, where only the debug channel said so and
// it looked like one that succeeded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "SmallFileSystem.h"
#include "TestData.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "gui/views/ViewActions.h"
#include "gui/views/ViewKinds.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ViewScreenShotWindow : public guitest::DemoHeadWindow {};

TEST_F(ViewScreenShotWindow, AShotThatCannotBeWrittenIsToldAndTheOldFilesStay) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  ASSERT_TRUE(LoadShown(demo));

  ZenaraDental::VoruzoParamPrint request;
  request.m_singleView = true;
  request.m_viewKind = kViewKindAxial;
  request.m_objectPath = demo;
  std::fill(request.m_matrix, request.m_matrix + 16, 0.0);
  for (int i = 0; i < 4; ++i) request.m_matrix[i * 5] = 1.0;

  // Written: the picture and its side-car, and nothing said.
  request.m_snapshotFolder = zdtest::MakeTempDir();
  m_boxes.clear();
  VoruzoViewActions::Get()->PrintAnImage(request, Canvas());
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  EXPECT_EQ(Names(request.m_snapshotFolder).size(), 2u);

  // On a full disk: nothing written, the earlier shot's files as they were, the user told.
  const std::string folder = disk.Path() + "/shots";
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  zdtest::WriteFileBytes(folder + "/earlier.dcm", "an earlier shot");
  zdtest::WriteFileBytes(folder + "/earlier.xml", "<overlays/>");
  ASSERT_TRUE(disk.LeaveFree(0));
  request.m_snapshotFolder = folder;
  VoruzoViewActions::Get()->PrintAnImage(request, Canvas());
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_NE(m_boxes.front().find("cannot be written"), std::string::npos) << m_boxes.front();
  EXPECT_NE(m_boxes.front().find(folder), std::string::npos) << m_boxes.front();
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"earlier.dcm", "earlier.xml"}));
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/earlier.dcm"), "an earlier shot");
  Shot("view-screen-shot-full-disk");

  // Room for the picture but not for its side-car, or for both: either the shot is whole and
  // nothing is said, or nothing of it is left and the user is told (the picture was kept without
  // its side-car and the shot counted as written).
  const std::string empty = zdtest::MakeTempDir();
  request.m_snapshotFolder = empty;
  VoruzoViewActions::Get()->PrintAnImage(request, Canvas());
  std::uintmax_t pictureBytes = 0;
  for (const std::string& name : Names(empty))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dcm")
      pictureBytes = std::filesystem::file_size(empty + "/" + name);
  ASSERT_GT(pictureBytes, 0u);
  const std::uint64_t page = 4096;
  const std::uint64_t picturePages = (pictureBytes + page - 1) / page * page;
  for (std::uint64_t extra = 0; extra < 3 * page; extra += page) {
    SCOPED_TRACE(extra);
    const std::string tight = disk.Path() + "/tight";
    std::filesystem::remove_all(tight);
    ASSERT_EQ(::mkdir(tight.c_str(), 0777), 0);
    ASSERT_TRUE(disk.LeaveFree(picturePages + extra));
    request.m_snapshotFolder = tight;
    m_boxes.clear();
    VoruzoViewActions::Get()->PrintAnImage(request, Canvas());
    const std::vector<std::string> names = Names(tight);
    if (m_boxes.empty()) {
      EXPECT_EQ(names.size(), 2u) << "a shot said to be written is not whole";
    } else {
      EXPECT_NE(m_boxes.front().find("cannot be written"), std::string::npos) << m_boxes.front();
      EXPECT_TRUE(names.empty()) << names.front() << " left of a shot that failed";
    }
  }
}

}  // namespace
