// Reformatting a medical object's volume through the displayed volume of the visualisation
// library: a small volume loaded through the loader protocol, its oriented planes set as the
// oriented cut plane records them, then resliced isotropically; the object, the displayed
// volume and the voxels follow the new grid, and a refused reformat changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VolumeInformation.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"

namespace {

constexpr int kWidth = 12, kHeight = 10, kDepth = 8;
constexpr double kVoxel = 0.5;

// Voxel (x, y, z) holds a value that tells its place.
int16_t ValueAt(int x, int y, int z) { return static_cast<int16_t>(50 + x + 13 * y + 131 * z); }

class VolumeReformatTest : public ::testing::Test {
 protected:
  void SetUp() override { SetVisuVolumeProvider(&VisuLibraryVolumeProvider()); }
  void TearDown() override {
    m_object.reset();
    RunPendingVisuTasks(true);
    SetVisuVolumeProvider(nullptr);
  }

  // The small volume loaded as a loader delivers it, handed over as on the GUI thread.
  void Load() {
    m_object = std::make_unique<VoruzoMedicalObject3D>();
    ASSERT_TRUE(m_object->CreateVolume(kWidth, kHeight, kDepth, 16, true));
    std::vector<int16_t> slice(static_cast<size_t>(kWidth) * kHeight);
    for (int z = 0; z < kDepth; ++z) {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) slice[static_cast<size_t>(y) * kWidth + x] = ValueAt(x, y, z);
      ASSERT_TRUE(m_object->SetSlice(z, slice.data(), slice.size() * 2));
    }
    VolumeInformation info;
    info.patientName = "Reformat^Test";
    for (double& v : info.voxelSize) v = kVoxel;
    const double orientation[6] = {1, 0, 0, 0, 1, 0};
    std::copy(orientation, orientation + 6, info.orientation);
    info.position[2] = 10.0;
    info.rescaleIntercept = -1024.0;
    info.windowCenter = 300;
    info.windowWidth = 2000;
    info.orientationValid = true;
    info.voxelSizeValid = false;  // must survive the reformat as it is
    ASSERT_TRUE(m_object->SetInformation(info));
    ASSERT_TRUE(m_object->HandOverVolume());
    m_volume = GetCurrentVisuVolume();
    ASSERT_NE(m_volume, nullptr);
    // Oriented plane k has the volume's axis k as its normal.
    CContextVolume* context = m_volume->GetManager()->GetContext();
    ASSERT_NE(context, nullptr);
    for (int k = 0; k < 3; ++k) {
      double m[16] = {0};
      m[15] = 1;
      m[4 * ((k + 1) % 3) + 0] = 1;
      m[4 * ((k + 2) % 3) + 1] = 1;
      m[4 * k + 2] = 1;
      context->SetOrientedMatrix(k, m);
    }
  }

  int16_t DisplayedAt(int x, int y, int z) const {
    const CVolumeBuffer* b = m_volume->GetVolumeBuffer();
    int16_t value;
    std::memcpy(&value, b->RowAddress(y, z) + 2 * x, 2);
    return value;
  }

  std::unique_ptr<VoruzoMedicalObject3D> m_object;
  CVisuVolume* m_volume = nullptr;
};

TEST_F(VolumeReformatTest, ResliceFollowsTheNewGridInTheObjectAndTheDisplayedVolume) {
  ASSERT_NO_FATAL_FAILURE(Load());
  std::vector<std::array<double, 3>> positions = {{9, 9, 9}};
  std::vector<std::array<double, 6>> orientations = {{9, 9, 9, 9, 9, 9}};
  double matrix[16] = {0};
  ASSERT_TRUE(m_object->ReformatVolume(1.5, "", 40.0, 400.0, positions, orientations, matrix));

  // 11 x 0.5 mm, 9 x 0.5 mm, 7 x 0.5 mm at 1.5 mm: 4 x 4 x 3 voxels, rows flipped.
  EXPECT_EQ(m_volume->GetDimensions(), (std::array<int32_t, 3>{4, 4, 3}));
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(DisplayedAt(x, y, z), ValueAt(3 * x, kHeight - 1 - 3 * y, 3 * z))
            << x << "," << y << "," << z;
  // The views measure the new grid in millimetres.
  for (int axis = 0; axis < 3; ++axis) EXPECT_DOUBLE_EQ(m_volume->GetSpacing()[axis], 1.5);

  double vx, vy, vz;
  m_object->GetVoxelSize(vx, vy, vz);
  EXPECT_EQ((std::array<double, 3>{vx, vy, vz}), (std::array<double, 3>{1.5, 1.5, 1.5}));
  EXPECT_DOUBLE_EQ(m_object->GetWindowCenter(), 40.0);
  EXPECT_DOUBLE_EQ(m_object->GetWindowWidth(), 400.0);
  // One position and one orientation per new slice, replacing the caller's lists.
  ASSERT_EQ(positions.size(), 3u);
  ASSERT_EQ(orientations.size(), 3u);
  EXPECT_NEAR(positions[1][2] - positions[0][2], 1.5, 1e-9);
  EXPECT_EQ(m_volume->GetOrigin(), positions[0]);
  EXPECT_DOUBLE_EQ(orientations[0][0], 1.0);
  EXPECT_DOUBLE_EQ(orientations[0][4], -1.0);  // the columns run back up the flipped rows
  // The mapping matrix as the reslice left it (rows flipped), in the object and for the caller.
  const double* own = m_object->GetMappingMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(matrix[i], own[i]) << i;
  EXPECT_DOUBLE_EQ(matrix[0], 1.0);
  EXPECT_DOUBLE_EQ(matrix[5], -1.0);
  // Left as they were.
  EXPECT_DOUBLE_EQ(m_object->GetRescaleIntercept(), -1024.0);
  EXPECT_TRUE(m_object->IsOrientationValid());
  EXPECT_FALSE(m_object->IsVoxelSizeValid());
  EXPECT_EQ(m_object->m_patientName, "Reformat^Test");

  // Slices of the volume are now those of the new grid, never places past its end.
  const CVolumeBuffer* buffer = m_volume->GetVolumeBuffer();
  const size_t sliceBytes = 4 * 4 * 2;
  EXPECT_EQ(m_object->GetSliceMemory(2, sliceBytes), buffer->voxels + 2 * sliceBytes);
  EXPECT_EQ(m_object->GetSliceMemory(3, sliceBytes), nullptr);
  EXPECT_EQ(m_object->GetSliceMemory(7, sliceBytes), nullptr);
  // Nor is a slice of the old grid's size given.
  EXPECT_EQ(m_object->GetSliceMemory(2, size_t(kWidth) * kHeight * 2), nullptr);
  std::vector<int16_t> slice(4 * 4, 7);
  EXPECT_TRUE(m_object->SetSlice(2, slice.data(), sliceBytes));
  EXPECT_FALSE(m_object->SetSlice(3, slice.data(), sliceBytes));
  EXPECT_FALSE(m_object->SetSlice(0, slice.data(), size_t(kWidth) * kHeight * 2));
}

TEST_F(VolumeReformatTest, RefusedReformatChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Load());
  std::vector<std::array<double, 3>> positions = {{9, 9, 9}};
  std::vector<std::array<double, 6>> orientations;
  double matrix[16] = {0};
  // Not above 0; and a grid finer than the volume's, which the library refuses.
  for (double spacing : {0.0, -1.0, 0.25}) {
    EXPECT_FALSE(m_object->ReformatVolume(spacing, "", 40.0, 400.0, positions, orientations,
                                          matrix))
        << spacing;
    double vx, vy, vz;
    m_object->GetVoxelSize(vx, vy, vz);
    EXPECT_EQ((std::array<double, 3>{vx, vy, vz}), (std::array<double, 3>{kVoxel, kVoxel, kVoxel}));
    EXPECT_DOUBLE_EQ(m_object->GetWindowCenter(), 300.0);
    EXPECT_DOUBLE_EQ(m_object->GetWindowWidth(), 2000.0);
    EXPECT_DOUBLE_EQ(m_object->GetMappingMatrix()[5], 1.0);
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_DOUBLE_EQ(matrix[0], 0.0);
    EXPECT_EQ(m_volume->GetDimensions(), (std::array<int32_t, 3>{kWidth, kHeight, kDepth}));
    EXPECT_DOUBLE_EQ(m_volume->GetSpacing()[2], kVoxel);
    EXPECT_EQ(DisplayedAt(3, 4, 5), ValueAt(3, 4, 5));
  }
}

}  // namespace
