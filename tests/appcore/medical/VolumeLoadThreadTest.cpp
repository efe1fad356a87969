// The loading thread as the GUI meets it: progress and result on the GUI thread, in order, the
// volume handed over there, cancel per load.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/thread.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/MemoryVisuVolume.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"
#include "appcore/medical/loading/VolumeLoadThread.h"
#include "visu/core/CVisuVolume.h"

namespace {

// What the loader's callbacks leave for the test to check. They write to it on the GUI thread,
// from inside PumpUntilDone, so it has no lock. texts[i] and values[i] belong to the same message,
// and allOnGuiThread turns false for good after one callback on another thread.
struct Seen {
  std::vector<std::string> texts;
  std::vector<double> values;
  bool allOnGuiThread = true;
  bool done = false;
  VolumeLoadResult result;
};

// Pumps the GUI thread's queue until the load reports, at most a minute.
void PumpUntilDone(Seen& seen) {
  const auto start = std::chrono::steady_clock::now();
  // A load that never reports ends the loop with done still false, so callers assert done before
  // they look at the result.
  while (!seen.done && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// No wx main loop runs in these tests: m_wx only sets the library up, and posted callbacks wait
// until PumpUntilDone processes them. The registry of medical objects outlives a test, so it is
// cleared on both sides, the second time while m_wx still exists.
class VolumeLoadThreadTest : public ::testing::Test {
 protected:
  // Each load reads its series: the sort of the same files by an earlier test is not reused.
  void SetUp() override {
    ClearMedicalObjects();
    // A reused sort sends no "Filtering dicom frames" messages, and the message count expected in
    // the first test would then depend on which tests ran before it.
    ZenaraDental::DataModule::DataAdapterModule::SimpleVolumeDataSetHelper::ForgetLastSort();
  }
  void TearDown() override { ClearMedicalObjects(); }
  wxInitializer m_wx;
};

TEST_F(VolumeLoadThreadTest, LoadedSeriesReportsInOrderOnTheGuiThreadAndIsHandedOver) {
  ZD_REQUIRE_TESTDATA();
  ASSERT_TRUE(m_wx.IsOk());
  const std::vector<std::string> files = medtest::PhantomFiles();
  // Declared before the loader, so it is destroyed after it: the callbacks hold a reference to it.
  Seen seen;
  VolumeLoadThread loader(WxGuiThreadPoster());
  ASSERT_TRUE(loader.Start(
      files,
      [&](const std::string& text, double value) {
        seen.allOnGuiThread = seen.allOnGuiThread && wxThread::IsMain();
        seen.texts.push_back(text);
        seen.values.push_back(value);
      },
      [&](const VolumeLoadResult& result) {
        seen.allOnGuiThread = seen.allOnGuiThread && wxThread::IsMain();
        seen.result = result;
        seen.done = true;
      }));
  // The queue has not been pumped yet, so the first load's completion has not been delivered when
  // the second is asked for.
  EXPECT_FALSE(loader.Start(files, nullptr, nullptr));  // one load at a time
  PumpUntilDone(seen);
  ASSERT_TRUE(seen.done);
  EXPECT_TRUE(seen.allOnGuiThread);
  EXPECT_EQ(seen.result.outcome, 1) << seen.result.message;
  EXPECT_EQ(seen.result.name, files.front());
  // Every message arrived, in the order posted: the fractions of each phase increase.
  // 27 filtering + Ready, Creating + Ready, 27 reading + Ready, Ready of the completion.
  ASSERT_EQ(seen.texts.size(), 28u + 2u + 28u + 1u);
  EXPECT_EQ(seen.texts.front(), "Filtering dicom frames");
  EXPECT_EQ(seen.texts.back(), "Ready");
  for (size_t i = 1; i < seen.texts.size(); ++i) {
    // Only neighbours of the same phase are compared. For 28 files the fractions run 1/28, 2/28
    // and so on to 27/28, while "Ready" carries -1, so the two at the end are passed over.
    if (seen.texts[i] == seen.texts[i - 1] && seen.values[i] >= 0) {
      EXPECT_GT(seen.values[i], seen.values[i - 1]) << i;
    }
  }
  // The object is registered under the first file's path, the same text the result gives as its
  // name.
  auto* object = dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(files.front()));
  ASSERT_NE(object, nullptr);
  const auto* volume = dynamic_cast<const MemoryVisuVolume*>(object->GetVisuVolume());
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->IsLoaded());
  EXPECT_EQ(volume->Depth(), 28);

  const MedicalObjectInfo info = GetMedicalObjectInfo(*object);
  EXPECT_EQ(info.texts[MedicalObjectInfo::kPatient], "HEAD");
  EXPECT_EQ(info.texts[MedicalObjectInfo::kVoxelSize], wxString::FromUTF8("451\u00B5mx451\u00B5mx5.0mm"));
  EXPECT_EQ(info.texts[MedicalObjectInfo::kWarnings], "");
}

TEST_F(VolumeLoadThreadTest, CancelFromTheGuiEndsAsCancelledAndFailureCarriesItsReason) {
  ZD_REQUIRE_TESTDATA();
  ASSERT_TRUE(m_wx.IsOk());
  const std::vector<std::string> files = medtest::PhantomFiles();
  {
    Seen seen;
    VolumeLoadThread loader(WxGuiThreadPoster());
    ASSERT_TRUE(loader.Start(
        files,
        [&](const std::string&, double) {
          // Cancels on the first message only; the text added after it keeps messages already
          // queued from cancelling again.
          if (seen.texts.empty()) loader.Cancel();
          seen.texts.push_back("message");
        },
        [&](const VolumeLoadResult& result) {
          seen.result = result;
          seen.done = true;
        }));
    PumpUntilDone(seen);
    ASSERT_TRUE(seen.done);
    // Outcome 0 is a cancelled load, 1 a loaded one and -1 a failed one.
    EXPECT_EQ(seen.result.outcome, 0);
    EXPECT_EQ(FindMedicalObject(files.front()), nullptr);
  }
  {
    const std::string path = zdtest::MakeTempDir() + "/not-a-volume.dcm";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load starts. Read as a raw volume's header, its first twelve characters would give three
    // sizes of over 500 million each.
    std::ofstream(path) << "neither DICOM nor a raw volume";
    Seen seen;
    VolumeLoadThread loader(WxGuiThreadPoster());
    ASSERT_TRUE(loader.Start({path}, nullptr, [&](const VolumeLoadResult& result) {
      seen.result = result;
      seen.done = true;
    }));
    PumpUntilDone(seen);
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.result.outcome, -1);
    EXPECT_FALSE(seen.result.message.empty());
    EXPECT_EQ(FindMedicalObject(path), nullptr);
  }
}

TEST(MedicalObjectInfo, TextsOfExposureDoseAndGeometry) {
  MedicalObjectInfo info;
  // Current and time are divided by 1000 for display: 10000 gives 10mA and 15000 gives 15s.
  info.SetExposureInfo(90, 10000, 15000);
  EXPECT_EQ(info.texts[MedicalObjectInfo::kExposure], "90KV 10mA 15s");
  info.SetExposureInfo(90.5, 10000, 15000);
  EXPECT_TRUE(info.texts[MedicalObjectInfo::kExposure].StartsWith("90.5KV"));
  // One value of zero makes the whole text "No set", though the voltage and the time are known.
  info.SetExposureInfo(90, 0, 15000);
  EXPECT_EQ(info.texts[MedicalObjectInfo::kExposure], "No set");
  // The dose is shown multiplied by 100 and rounded to a whole number: 12.345 gives 1234.5, shown
  // as 1235.
  info.SetDoseInfo(12.345);
  EXPECT_EQ(info.texts[MedicalObjectInfo::kDose], wxString::FromUTF8("1235mGy.cm\u00B2"));
  info.SetDoseInfo(0);
  EXPECT_EQ(info.texts[MedicalObjectInfo::kDose], "No set");
  EXPECT_EQ(FormatDecimal(100), "100");
  EXPECT_EQ(FormatDecimal(0.5), "0.5");
  EXPECT_EQ(FormatDecimal(1234.567), "1234.57");
  // A single zero side makes the voxel size invalid. Its warning and that of the orientation are
  // both kept, one to a line.
  info.SetVoxelSizeInfo(0.3, 0.3, 0);
  info.SetOrientationInfo(false);
  EXPECT_EQ(info.texts[MedicalObjectInfo::kVoxelSize], "No set");
  EXPECT_EQ(info.texts[MedicalObjectInfo::kWarnings],
            "Invalid voxel size\nInvalid patient orientation");
  VoruzoMedicalObject3DInfo empty;
  const MedicalObjectInfo none = GetMedicalObjectInfo(empty);
  EXPECT_EQ(none.texts[MedicalObjectInfo::kPatient], "Unknown");
  EXPECT_EQ(none.texts[MedicalObjectInfo::kIdentifier], "No Id");
  EXPECT_EQ(none.texts[MedicalObjectInfo::kStudyDate], "No set");
  // Names padded with NULs by the data layer show up to the padding, decoded from UTF-8.
  empty.m_patientName = std::string("Jos\xC3\xA9\0\0", 7);
  EXPECT_EQ(GetMedicalObjectInfo(empty).texts[MedicalObjectInfo::kPatient],
            wxString::FromUTF8("Jos\xC3\xA9"));
}

}  // namespace

namespace {

// The real displayed volume of the visualisation library, filled on the loading thread and
// handed over on the GUI thread.
TEST_F(VolumeLoadThreadTest, PhantomSeriesFillsTheDisplayedVolumeWithItsGeometry) {
  ZD_REQUIRE_TESTDATA();
  ASSERT_TRUE(m_wx.IsOk());
  // Set before the load, so that the object's volume is the library's and not the MemoryVisuVolume
  // the first test finds.
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  const std::vector<std::string> files = medtest::PhantomFiles();
  medtest::ReferenceVolume reference;
  ASSERT_TRUE(medtest::ReadReference(files, reference));
  Seen seen;
  {
    VolumeLoadThread loader(WxGuiThreadPoster());
    ASSERT_TRUE(loader.Start(files, nullptr, [&](const VolumeLoadResult& result) {
      seen.result = result;
      seen.done = true;
    }));
    PumpUntilDone(seen);
  }
  ASSERT_TRUE(seen.done);
  EXPECT_EQ(seen.result.outcome, 1) << seen.result.message;
  CVisuVolume* volume = GetCurrentVisuVolume();
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->GetDimensions(), (std::array<int32_t, 3>{512, 512, 28}));
  EXPECT_NEAR(volume->GetSpacing()[0], 0.451171875, 1e-9);
  EXPECT_NEAR(volume->GetSpacing()[1], 0.451171875, 1e-9);
  EXPECT_NEAR(volume->GetSpacing()[2], 5.0, 1e-6);
  EXPECT_NEAR(volume->GetOrigin()[2], reference.positions.front(), 1e-9);
  EXPECT_TRUE(volume->HasImage2D());
  const CVolumeBuffer* buffer = volume->GetVolumeBuffer();
  ASSERT_NE(buffer->voxels, nullptr);
  const size_t count = size_t(512) * 512 * 28;
  // Two bytes a voxel, so 512 x 512 x 28 voxels compare 14,680,064 bytes.
  EXPECT_EQ(std::memcmp(buffer->voxels, reference.voxels.data(), count * 2), 0);
  // Clearing the registry must also take away the current volume. The provider is shared by the
  // whole process and is put back last, for tests that expect the volume in memory.
  ClearMedicalObjects();
  EXPECT_EQ(GetCurrentVisuVolume(), nullptr);
  SetVisuVolumeProvider(nullptr);
}

}  // namespace
