// Whole-volume reformat: grid sizes of the step, the flip and rotation of the oriented planes
// against a plain toolkit reslicer, the crop box, both methods, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "../pipelines/PipelineTestSupport.h"
#include "visu/context/WholeVolumeReformat.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"

namespace {

// Voxel (x, y, z) holds x + 3 y + 7 z (16-bit signed, minimum 0 + 50).
int16_t ValueAt(int x, int y, int z) { return static_cast<int16_t>(50 + x + 3 * y + 7 * z); }

struct ReformatVolume {
  ReformatVolume(int nx, int ny, int nz, double s, double sz = 0.0) {
    v = CreateVisuVolume();
    CVolumeBuffer* b = v->ResetVolumeMemory();
    EXPECT_TRUE(v->AllocateVolumeBuffer(b, nx, ny, nz, 2, 16, true));
    std::vector<int16_t> slice(static_cast<size_t>(nx) * ny);
    for (int z = 0; z < nz; ++z) {
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) slice[static_cast<size_t>(y) * nx + x] = ValueAt(x, y, z);
      EXPECT_TRUE(v->CopyVolumeSlice(b, z, slice.data(), int64_t(slice.size()) * 2));
    }
    EXPECT_TRUE(v->LoadVolumeBuffer(b));
    const double spacing[3] = {s, s, sz > 0.0 ? sz : s}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 100, width = 200;
    EXPECT_TRUE(v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "",
                                 ""));
    // Oriented planes whose normals are the x, y and z axes.
    CContextVolume* c = v->GetManager()->GetContext();
    for (int k = 0; k < 3; ++k) {
      double m[16] = {0};
      m[15] = 1;
      const int a = (k + 1) % 3, b2 = (k + 2) % 3;
      m[4 * a + 0] = 1;
      m[4 * b2 + 1] = 1;
      m[4 * k + 2] = 1;
      c->SetOrientedMatrix(k, m);
    }
  }
  ~ReformatVolume() {
    ReleaseVisuVolume(v);
    RunPendingVisuTasks(true);
  }
  int16_t At(int x, int y, int z) const {
    const CVolumeBuffer* b = v->GetVolumeBuffer();
    const uint8_t* row = b->voxels + (static_cast<int64_t>(z) * b->height + y) * b->stride;
    int16_t value;
    std::memcpy(&value, row + 2 * x, 2);
    return value;
  }
  CVisuVolume* v;
};

}  // namespace

TEST(WholeVolumeReformat, SameStepFlipsTheRowsAboutTheCentre) {
  for (ReformatMethod method : {ReformatMethod::Auto, ReformatMethod::BySlices}) {
    ReformatVolume vol(12, 10, 8, 0.5);
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CVisuPointList positions;
    ReformatSliceRecords records;
    ASSERT_TRUE(ReformatWholeVolume(vol.v, vol.v->GetVolumeBuffer(), 0.5, matrix, positions,
                                    records, method));
    const CVolumeBuffer* b = vol.v->GetVolumeBuffer();
    EXPECT_EQ(b->width, 12);
    EXPECT_EQ(b->height, 10);
    EXPECT_EQ(b->depth, 8);
    for (int z = 0; z < 8; z += 3)
      for (int y = 0; y < 10; y += 2)
        for (int x = 0; x < 12; x += 5) EXPECT_EQ(vol.At(x, y, z), ValueAt(x, 9 - y, z));
    ASSERT_EQ(positions.size(), 8u);
    ASSERT_EQ(records.size(), 8u);
    // Rows as before, columns running back up the flipped rows.
    EXPECT_DOUBLE_EQ(records[3][0], 1.0);
    EXPECT_DOUBLE_EQ(records[3][4], -1.0);
    // Slices step along z by the new voxel size; the first voxel sits at the mirrored corner,
    // in the source's patient coordinates (its first voxel at the origin).
    EXPECT_NEAR(positions[1].z - positions[0].z, 0.5, 1e-9);
    EXPECT_NEAR(positions[0].x, 0.0, 1e-9);
    EXPECT_NEAR(positions[0].y, 4.5, 1e-9);
    EXPECT_NEAR(positions[0].z, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(matrix[5], -1.0);
    EXPECT_DOUBLE_EQ(matrix[0], 1.0);
    EXPECT_DOUBLE_EQ(matrix[3], 0.0);
  }
}

TEST(WholeVolumeReformat, RotatedPlanesMatchAPlainReslicer) {
  ReformatVolume vol(20, 16, 12, 0.3);
  // Plane normals turned 90 degrees about z: x' = y, y' = -x.
  CContextVolume* c = vol.v->GetManager()->GetContext();
  double m0[16] = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  double m1[16] = {0, 0, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  c->SetOrientedMatrix(0, m0);
  c->SetOrientedMatrix(1, m1);
  // The expected output, from one plain reslicer on a copy of the input with the same axes.
  vtkNew<vtkImageData> copy;
  copy->DeepCopy(vol.v->GetImage2D());
  const double centre[3] = {19 * 0.3 * 0.5, 15 * 0.3 * 0.5, 11 * 0.3 * 0.5};
  vtkNew<vtkMatrix4x4> axes;  // c + R W (q - c), R columns (0,1,0), (-1,0,0), (0,0,1)
  const double rw[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r) {
    double t = centre[r];
    for (int k = 0; k < 3; ++k) {
      axes->SetElement(r, k, rw[r][k]);
      t -= rw[r][k] * centre[k];
    }
    axes->SetElement(r, 3, t);
  }
  vtkNew<vtkImageReslice> plain;
  plain->SetInputData(copy);
  plain->SetResliceAxes(axes);
  plain->SetInterpolationModeToLinear();
  plain->SetOutputSpacing(0.6, 0.6, 0.6);
  plain->SetOutputOrigin(0, 0, 0);
  plain->SetOutputExtent(0, 9, 0, 7, 0, 5);
  plain->SetBackgroundLevel(50);
  plain->Update();

  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CVisuPointList positions;
  ReformatSliceRecords records;
  ASSERT_TRUE(ReformatWholeVolume(vol.v, vol.v->GetVolumeBuffer(), 0.6, matrix, positions,
                                  records));
  const CVolumeBuffer* b = vol.v->GetVolumeBuffer();
  // 19 x 0.3 / 0.6 = 9.5: extent 0..9; 15 x 0.3 / 0.6 = 7.5: 0..7; 11 x 0.3 / 0.6 = 5.5: 0..5.
  ASSERT_EQ(b->width, 10);
  ASSERT_EQ(b->height, 8);
  ASSERT_EQ(b->depth, 6);
  int differences = 0, outside = 0;
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) {
        const auto expected =
            static_cast<int16_t>(plain->GetOutput()->GetScalarComponentAsDouble(x, y, z, 0));
        differences += vol.At(x, y, z) != expected;
        outside += expected == 50 && !(x == 0 && y == 0 && z == 0);
      }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(outside, 0);  // the turned grid reaches outside the old volume: filled with its minimum
  EXPECT_DOUBLE_EQ(matrix[1], -1.0);  // W R
  EXPECT_DOUBLE_EQ(matrix[4], -1.0);
  // The slices say where their voxels lie: rows along the source's columns and the other way
  // round, the first voxel where the reslice read it.
  ASSERT_EQ(records.size(), 6u);
  for (const auto& record : records)
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(record[i], (i == 1 || i == 3) ? 1.0 : 0.0, 1e-12) << i;
  for (int z = 0; z < 6; ++z) {
    const double expected[3] = {axes->GetElement(0, 3), axes->GetElement(1, 3), axes->GetElement(2, 3) + 0.6 * z};
    EXPECT_NEAR(positions[z].x, expected[0], 1e-9);
    EXPECT_NEAR(positions[z].y, expected[1], 1e-9);
    EXPECT_NEAR(positions[z].z, expected[2], 1e-9);
  }
}

TEST(WholeVolumeReformat, CropBoxLimitsTheGridAndShiftsTheMatrix) {
  ReformatVolume vol(20, 20, 20, 1.0);
  CContextVolume* c = vol.v->GetManager()->GetContext();
  // Box from voxel 4 to 14 in x, 2 to 10 in y and 6 to 18 in z: face centres.
  const double box[6] = {4, 14, 2, 10, 6, 18};
  double p[18];
  const double mid[3] = {9, 6, 12};
  for (int face = 0; face < 6; ++face) {
    const int axis = face / 2;
    for (int k = 0; k < 3; ++k) p[3 * face + k] = mid[k];
    p[3 * face + axis] = box[face];
  }
  c->SetCropBoxPoints(p);
  c->cropBoxEnabled = 1;
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CVisuPointList positions;
  ReformatSliceRecords records;
  ASSERT_TRUE(ReformatWholeVolume(vol.v, vol.v->GetVolumeBuffer(), 1.0, matrix, positions,
                                  records));
  const CVolumeBuffer* b = vol.v->GetVolumeBuffer();
  EXPECT_EQ(b->width, 10);  // (10 - 1) / 1 + 1
  EXPECT_EQ(b->height, 8);
  EXPECT_EQ(b->depth, 12);
  // Translation: offset of the box centre from the volume centre (9.5, 9.5, 9.5), millimetres.
  EXPECT_DOUBLE_EQ(matrix[3], -0.5);
  EXPECT_DOUBLE_EQ(matrix[7], -3.5);
  EXPECT_DOUBLE_EQ(matrix[11], 2.5);
  // The box's first row (y flipped about its centre 6): voxel (x, y) comes from (4 + x, 11 - y).
  EXPECT_EQ(vol.At(0, 0, 0), ValueAt(4, 10, 6));
  EXPECT_EQ(vol.At(3, 2, 5), ValueAt(7, 8, 11));
}

namespace {

struct ReformatProgress : CVisuInterfaceNotification {
  std::vector<double> values;
  void OnProgress(double fraction, int kind) override {
    if (kind == kVisuProcessReformat) values.push_back(fraction);
  }
};

}  // namespace

// Refusals change nothing; one refused after its progress began (a step finer than the pixels)
// ends that progress, so that no reformat is left reported as running.
TEST(WholeVolumeReformat, RefusalsLeaveTheVolumeAlone) {
  ReformatVolume vol(12, 10, 8, 0.5);
  ReformatProgress progress;
  pltest::NotificationScope scope(&progress);
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CVisuPointList positions;
  ReformatSliceRecords records;
  for (double step : {0.0, -1.0, 0.25}) {
    progress.values.clear();
    EXPECT_FALSE(ReformatWholeVolume(vol.v, vol.v->GetVolumeBuffer(), step, matrix, positions,
                                     records))
        << step;
    EXPECT_FALSE(vol.v->ReformatVolume(step, "", matrix, positions, records)) << step;
    if (step > 0) { ASSERT_FALSE(progress.values.empty()); }
    if (!progress.values.empty()) { EXPECT_EQ(progress.values.back(), 1.0) << step; }
  }
  EXPECT_EQ(vol.v->GetVolumeBuffer()->width, 12);
  EXPECT_EQ(vol.At(3, 4, 5), ValueAt(3, 4, 5));
  EXPECT_TRUE(positions.empty());
  EXPECT_DOUBLE_EQ(matrix[5], 1.0);
  EXPECT_FALSE(ReformatWholeVolume(nullptr, vol.v->GetVolumeBuffer(), 1, matrix, positions,
                                   records));
}

// A handler that throws at the first report between the ends (the window it repaints is gone,
// say): the exception goes on to the caller, and the progress is still ended after it.
TEST(WholeVolumeReformat, AnExceptionOnTheWayStillEndsTheProgress) {
  struct ThrowingProgress : ReformatProgress {
    void OnProgress(double fraction, int kind) override {
      ReformatProgress::OnProgress(fraction, kind);
      if (kind == kVisuProcessReformat && fraction > 0.0 && fraction < 1.0)
        throw std::runtime_error("progress handler");
    }
  };
  ReformatVolume vol(12, 10, 8, 0.5);
  ThrowingProgress progress;
  pltest::NotificationScope scope(&progress);
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CVisuPointList positions;
  ReformatSliceRecords records;
  CVolumeBuffer separate;
  EXPECT_THROW(ReformatWholeVolume(vol.v, &separate, 1.0, matrix, positions, records,
                                   ReformatMethod::BySlices),
               std::runtime_error);
  ASSERT_GE(progress.values.size(), 3u);
  EXPECT_GT(progress.values[progress.values.size() - 2], 0.0);
  EXPECT_EQ(progress.values.back(), 1.0);
}

// Slices twice as far apart as the pixels: cubes as fine as the pixels are allowed and give twice
// the slices, each where its millimetres put it; anything finer than the pixels is refused.
TEST(WholeVolumeReformat, CoarseSlicesGiveMoreSlicesOfPixelSizedCubes) {
  ReformatVolume vol(12, 10, 8, 0.5, 1.0);
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CVisuPointList positions;
  ReformatSliceRecords records;
  EXPECT_FALSE(ReformatWholeVolume(vol.v, vol.v->GetVolumeBuffer(), 0.45, matrix, positions,
                                   records));
  ASSERT_TRUE(ReformatWholeVolume(vol.v, vol.v->GetVolumeBuffer(), 0.5, matrix, positions,
                                  records));
  const CVolumeBuffer* b = vol.v->GetVolumeBuffer();
  EXPECT_EQ(b->width, 12);
  EXPECT_EQ(b->height, 10);
  EXPECT_EQ(b->depth, 15);  // 7 mm in steps of 0.5
  EXPECT_EQ(positions.size(), 15u);
  // Rows flipped about the centre; new slice k lies k / 2 source slices up.
  for (int k : {0, 4, 14})
    for (int y : {0, 4, 9}) EXPECT_EQ(vol.At(3, y, k), ValueAt(3, 9 - y, k / 2)) << y << "," << k;
  EXPECT_NEAR(positions[1].z - positions[0].z, 0.5, 1e-9);
}

TEST(WholeVolumeReformat, VolumeReloadsItsNewVoxels) {
  ReformatVolume vol(12, 10, 8, 0.5);
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CVisuPointList positions;
  std::vector<std::array<double, 6>> records;
  ASSERT_TRUE(vol.v->ReformatVolume(1.0, "", matrix, positions, records));
  EXPECT_EQ(vol.v->GetDimensions()[0], 6);
  EXPECT_EQ(vol.v->GetDimensions()[2], 4);
  ASSERT_TRUE(vol.v->HasImage2D());
  int dims[3];
  vol.v->GetImage2D()->GetDimensions(dims);
  EXPECT_EQ(dims[0], 6);
  EXPECT_EQ(dims[1], 5);
}

TEST(WholeVolumeReformat, SeparateTargetLeavesTheDisplayedVoxelsAlone) {
  ReformatVolume vol(20, 16, 12, 0.3);
  CContextVolume* c = vol.v->GetManager()->GetContext();
  double m0[16] = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  double m1[16] = {0, 0, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  c->SetOrientedMatrix(0, m0);
  c->SetOrientedMatrix(1, m1);
  for (ReformatMethod method : {ReformatMethod::Auto, ReformatMethod::BySlices}) {
    CVolumeBuffer separate;
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CVisuPointList positions;
    ReformatSliceRecords records;
    ASSERT_TRUE(ReformatWholeVolume(vol.v, &separate, 0.6, matrix, positions, records, method));
    ASSERT_EQ(separate.width, 10);
    ASSERT_EQ(separate.height, 8);
    ASSERT_EQ(separate.depth, 6);
    EXPECT_EQ(positions.size(), 6u);
    // The displayed volume still holds and shows its own voxels.
    EXPECT_EQ(vol.v->GetVolumeBuffer()->width, 20);
    EXPECT_EQ(vol.At(5, 4, 3), ValueAt(5, 4, 3));
    EXPECT_TRUE(vol.v->HasImage2D());
    // The same voxels as a reformat of the volume's own buffer.
    std::vector<int16_t> kept;
    for (int z = 0; z < 6; ++z)
      for (int y = 0; y < 8; ++y) {
        const auto* row = reinterpret_cast<const int16_t*>(separate.RowAddress(y, z));
        kept.insert(kept.end(), row, row + 10);
      }
    if (method == ReformatMethod::BySlices) {
      double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      positions.clear();
      records.clear();
      ASSERT_TRUE(
          ReformatWholeVolume(vol.v, vol.v->GetVolumeBuffer(), 0.6, m, positions, records));
      int differences = 0;
      for (int z = 0; z < 6; ++z)
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 10; ++x)
            differences += vol.At(x, y, z) != kept[static_cast<size_t>((z * 8 + y) * 10 + x)];
      EXPECT_EQ(differences, 0);
    }
  }
}
