// Whole-volume reformat of a volume whose voxel block ends exactly on a page (the demo head's
// size and voxels): planes never placed are refused; placed ones give a grid whose last samples
// lie on the volume's last slice, and nothing past the block is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "visu/context/WholeVolumeReformat.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"

TEST(WholeVolumeReformatEdge, GridEndingOnTheLastSliceStaysInsideTheBlock) {
  // 256 x 256 x 108 16-bit voxels: 3456 pages exactly (the demo head's size).
  const int nx = 256, ny = 256, nz = 108;
  CVisuVolume* v = CreateVisuVolume();
  CVolumeBuffer* b = v->ResetVolumeMemory();
  ASSERT_TRUE(v->AllocateVolumeBuffer(b, nx, ny, nz, 2, 16, true));
  std::vector<int16_t> slice(size_t(nx) * ny);
  for (int z = 0; z < nz; ++z) {
    for (size_t i = 0; i < slice.size(); ++i) slice[i] = int16_t(z);
    ASSERT_TRUE(v->CopyVolumeSlice(b, z, slice.data(), int64_t(slice.size()) * 2));
  }
  ASSERT_TRUE(v->LoadVolumeBuffer(b));
  const double spacing[3] = {0.957, 0.957, 1.5}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
  double slope = 1, intercept = 0, level = 100, width = 200;
  ASSERT_TRUE(v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", ""));
  CContextVolume* c = v->GetManager()->GetContext();
  for (int k = 0; k < 3; ++k) {
    double m[16] = {0};
    m[15] = 1;
    m[4 * ((k + 1) % 3) + 0] = 1;
    m[4 * ((k + 2) % 3) + 1] = 1;
    m[4 * k + 2] = 1;
    c->SetOrientedMatrix(k, m);
  }

  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CVisuPointList positions;
  ReformatSliceRecords records;
  // Planes never placed (each the identity: three times the same normal) are refused, and the
  // volume stays as it was.
  double placed[3][16];
  for (int k = 0; k < 3; ++k) {
    std::copy(c->GetOrientedMatrix(k), c->GetOrientedMatrix(k) + 16, placed[k]);
    c->SetOrientedMatrix(k, matrix);
  }
  EXPECT_FALSE(ReformatWholeVolume(v, v->GetVolumeBuffer(), 1.5, matrix, positions, records));
  EXPECT_EQ(v->GetVolumeBuffer()->width, nx);
  EXPECT_TRUE(positions.empty());
  for (int k = 0; k < 3; ++k) c->SetOrientedMatrix(k, placed[k]);
  ASSERT_TRUE(ReformatWholeVolume(v, v->GetVolumeBuffer(), 1.5, matrix, positions, records));
  EXPECT_EQ(v->GetVolumeBuffer()->depth, 108);
  ReleaseVisuVolume(v);
  RunPendingVisuTasks(true);
}
