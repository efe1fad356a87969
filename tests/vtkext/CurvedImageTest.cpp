// Curved (panoramic) images, their cache and the ribbon surface.
#include <gtest/gtest.h>

#include <vtkCallbackCommand.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSetGet.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "vtkext/CurvedImageBuilder.h"
#include "vtkext/ExtensionParameters.h"

using namespace VtkExtensionsAPI;

namespace {

// 32 x 24 x depth unsigned 16-bit volume with value f(x, y, z).
template <class F>
vtkSmartPointer<vtkImageData> MakeVolume(F f, int type = VTK_UNSIGNED_SHORT, int depth = 6) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(32, 24, depth);
  image->AllocateScalars(type, 1);
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) image->SetScalarComponentFromDouble(x, y, z, 0, f(x, y, z));
  image->Modified();
  return image;
}

vtkSmartPointer<vtkPoints> StraightCurve(double y, int first, int last) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int x = first; x <= last; ++x) points->InsertNextPoint(x, y, 0);
  return points;
}

double Pixel(vtkImageData* image, int i, int z) {
  return image->GetScalarComponentAsDouble(i, z, 0, 0);
}

class CurvedImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCurvedImageCaches(); }
  void TearDown() override {
    ClearCurvedImageCaches();
    if (m_output) m_output->Delete();
  }
  vtkImageData* m_output = nullptr;
};

}  // namespace

TEST_F(CurvedImageTest, StraightThinCurveEqualsPlainSlice) {
  auto volume = MakeVolume([](int x, int y, int z) { return (x * 7 + y * 13 + z * 101) % 997; });
  auto curve = StraightCurve(10, 2, 29);
  for (bool bilinear : {false, true}) {
    vtkImageData* image =
        BuildCurvedImage(&m_output, volume, curve, curve, 0, 1, {}, 0, false, bilinear);
    ASSERT_NE(image, nullptr);
    int dims[3];
    image->GetDimensions(dims);
    EXPECT_EQ(dims[0], 28);
    EXPECT_EQ(dims[1], 6);
    for (int z = 0; z < 6; ++z)  // every row, the last slice included
      for (int i = 0; i < 28; ++i)
        ASSERT_EQ(Pixel(image, i, z), volume->GetScalarComponentAsDouble(i + 2, 10, z, 0))
            << i << "," << z;
  }
}

TEST_F(CurvedImageTest, PointsOutsideTheVolumeReadItsLowestValue) {
  // A signed volume whose lowest value is -1000 (air): outside reads it, never 0 (mid-grey),
  // thin or thick.
  auto volume = MakeVolume([](int x, int, int) { return x == 0 ? -1000 : 500; }, VTK_SHORT);
  auto curve = vtkSmartPointer<vtkPoints>::New();
  curve->InsertNextPoint(31, 5, 0);    // last column: sampled
  curve->InsertNextPoint(31.5, 5, 0);  // beyond
  curve->InsertNextPoint(-0.1, 5, 0);  // negative
  for (unsigned thickness : {0u, 1u, 3u}) {
    vtkImageData* image =
        BuildCurvedImage(&m_output, volume, curve, curve, 0, thickness, {}, 0, false, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixel(image, 0, 0), 500) << thickness;
    for (int z : {0, 5}) {
      EXPECT_EQ(Pixel(image, 1, z), -1000) << thickness;
      EXPECT_EQ(Pixel(image, 2, z), -1000) << thickness;
    }
  }
}

TEST_F(CurvedImageTest, ACurveWithoutPointsIsAnImageWithoutPixels) {
  auto volume = MakeVolume([](int, int, int) { return 500; });
  auto empty = vtkSmartPointer<vtkPoints>::New();
  for (unsigned thickness : {1u, 5u}) {
    vtkImageData* image =
        BuildCurvedImage(&m_output, volume, empty, empty, 0, thickness, {}, 0, false, true);
    ASSERT_NE(image, nullptr) << thickness;
    int dims[3];
    image->GetDimensions(dims);
    EXPECT_EQ(dims[0], 0);
    EXPECT_EQ(dims[1], 6);
    EXPECT_EQ(image->GetNumberOfPoints(), 0);
    // And a curve again after it.
    auto curve = StraightCurve(10, 2, 5);
    image = BuildCurvedImage(&m_output, volume, curve, curve, 0, thickness, {}, 0, false, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDimensions()[0], 4);
    EXPECT_EQ(Pixel(image, 1, 5), 500);
  }
}

// Every scalar type a volume may hold gives the image the same volume gives in 16 bits, in its
// own type, thin and thick, and its images are cached as the 16-bit ones are.
TEST_F(CurvedImageTest, EveryScalarTypeGivesTheImageOfSixteenBits) {
  auto value = [](int x, int y, int z) { return (x * 7 + y * 13 + z * 29) % 120; };
  auto arch = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 30; ++i) {
    const double t = 3.3 * i / 29.0;
    arch->InsertNextPoint(15.5 + 17.0 * std::cos(t), 2.0 + 14.3 * std::sin(t), 0);
  }
  struct Kind {
    int type, like;
    int shift;  // the signed kinds hold values below 0 too
  };
  const Kind kinds[] = {{VTK_UNSIGNED_CHAR, VTK_UNSIGNED_SHORT, 0}, {VTK_SIGNED_CHAR, VTK_SHORT, -60},
                        {VTK_CHAR, VTK_SHORT, -60},                 {VTK_INT, VTK_SHORT, -60},
                        {VTK_UNSIGNED_INT, VTK_UNSIGNED_SHORT, 0},  {VTK_FLOAT, VTK_SHORT, -60},
                        {VTK_DOUBLE, VTK_SHORT, -60}};
  for (const Kind& k : kinds) {
    auto volume = MakeVolume([&](int x, int y, int z) { return value(x, y, z) + k.shift; }, k.type);
    auto wide = MakeVolume([&](int x, int y, int z) { return value(x, y, z) + k.shift; }, k.like);
    const bool floating = k.type == VTK_FLOAT || k.type == VTK_DOUBLE;
    // Floating voxels keep the fractions of interpolated samples and means, which the 16-bit
    // image truncates: within 2 of it (1 for the sample, 1 for the mean).
    const double tolerance = floating ? 2.0 : 0.0;
    for (unsigned thickness : {1u, 3u}) {
      for (bool bilinear : {false, true}) {
        vtkImageData* reference = nullptr;
        ClearCurvedImageCaches();
        ASSERT_NE(BuildCurvedImage(&reference, wide, arch, arch, 0, thickness, {}, 0, false,
                                   bilinear),
                  nullptr);
        ClearCurvedImageCaches();
        vtkImageData* image =
            BuildCurvedImage(&m_output, volume, arch, arch, 0, thickness, {}, 0, false, bilinear);
        ASSERT_NE(image, nullptr) << k.type;
        EXPECT_EQ(image->GetScalarType(), k.type);
        int wrong = 0;
        for (int z = 0; z < 6; ++z)
          for (int i = 0; i < 30; ++i)
            wrong += std::fabs(Pixel(image, i, z) - Pixel(reference, i, z)) > tolerance;
        EXPECT_EQ(wrong, 0) << "type " << k.type << " thickness " << thickness << " bilinear "
                            << bilinear;
        reference->Delete();
      }
    }
    // Cached: a voxel changed behind the volume's back is not seen by the next request.
    ClearCurvedImageCaches();
    auto curve = StraightCurve(10, 2, 29);
    const double before =
        Pixel(BuildCurvedImage(&m_output, volume, curve, curve, 0, 1, {}, 0, false, false), 0, 0);
    switch (volume->GetScalarType()) {
      vtkTemplateMacro(*static_cast<VTK_TT*>(volume->GetScalarPointer(2, 10, 0)) = VTK_TT(100));
    }
    EXPECT_EQ(Pixel(BuildCurvedImage(&m_output, volume, curve, curve, 0, 1, {}, 0, false, false),
                    0, 0),
              before)
        << k.type;
  }
}

TEST_F(CurvedImageTest, ThickMeanAcrossTheCurve) {
  // Values grow with y: thickness 3 samples y + 1.5, y + 0.5, y - 0.5 (the left normal).
  auto volume = MakeVolume([](int, int y, int) { return y * 10; });
  auto curve = StraightCurve(10, 4, 20);
  vtkImageData* image = BuildCurvedImage(&m_output, volume, curve, curve, 0, 3, {}, 0, false, true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Pixel(image, 3, 2), (115 + 105 + 95) / 3);
  // Thickness 2 samples one unit along the normal and on the curve.
  image = BuildCurvedImage(&m_output, volume, curve, curve, 0, 2, {}, 0, false, true);
  EXPECT_EQ(Pixel(image, 3, 2), (110 + 100) / 2);
  // Weights: a table whose weights all vanish gives the volume minimum.
  std::vector<double> zero(231, 0.0);
  image = BuildCurvedImage(&m_output, volume, curve, curve, 0, 3, zero, 0, false, true);
  EXPECT_EQ(Pixel(image, 3, 2), 0);
  // Weight only the value 115.
  std::vector<double> one(231, 0.0);
  one[115] = 2.0;
  image = BuildCurvedImage(&m_output, volume, curve, curve, 0, 3, one, 0, false, true);
  EXPECT_EQ(Pixel(image, 3, 2), 115);
}

TEST_F(CurvedImageTest, ThickSamplesOutsideTheSliceDoNotCount) {
  auto volume = MakeVolume([](int, int, int) { return 300; });
  auto curve = StraightCurve(0, 4, 20);  // half of the thick samples fall below y = 0
  vtkImageData* image = BuildCurvedImage(&m_output, volume, curve, curve, 0, 6, {}, 0, false, true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Pixel(image, 5, 1), 300);
}

TEST_F(CurvedImageTest, StopAtMaximumCountsTheCrossingSample) {
  auto volume = MakeVolume([](int, int y, int) { return y == 0 ? 1 : y * 10; });  // max 230
  auto curve = StraightCurve(20, 4, 20);
  // Thickness 4: y = 22, 21, 20, 19 -> running sums 220, 430 (> 230: stop) -> mean of 220, 210.
  vtkImageData* image = BuildCurvedImage(&m_output, volume, curve, curve, 0, 4, {}, 0, true, true);
  EXPECT_EQ(Pixel(image, 2, 0), (220 + 210) / 2);
}

TEST_F(CurvedImageTest, CacheHitsAndInvalidationAfterCurveEdit) {
  auto volume = MakeVolume([](int x, int y, int) { return x + 40 * y; });
  auto curve = StraightCurve(10, 2, 29);
  // A voxel changed behind the volume's back (no new modification time) shows which images are
  // built (they see it) and which come from the cache (they do not).
  auto poke = [&](int x, int y, int value) {
    *static_cast<uint16_t*>(volume->GetScalarPointer(x, y, 0)) = static_cast<uint16_t>(value);
  };
  auto first = [&](int offset, unsigned thickness) {
    return Pixel(BuildCurvedImage(&m_output, volume, curve, curve, offset, thickness, {}, 0,
                                  false, false),
                 0, 0);
  };
  EXPECT_EQ(first(0, 1), 2 + 400);
  poke(2, 10, 7);
  EXPECT_EQ(first(0, 1), 2 + 400) << "a hit";
  // Thickness 0 and 1 are cached apart; a different offset is a new entry.
  EXPECT_EQ(first(0, 0), 7);
  EXPECT_EQ(first(5, 1), 7);
  EXPECT_EQ(first(0, 1), 2 + 400) << "going back is a hit";
  // An edit that keeps the point count empties the cache: the image is built again.
  curve->SetPoint(0, 2, 12, 0);
  curve->Modified();
  EXPECT_EQ(first(0, 1), 2 + 480);
  poke(2, 12, 9);
  EXPECT_EQ(first(0, 1), 2 + 480);
  // A new thickness above 1 empties the cache.
  first(0, 3);
  first(0, 5);
  EXPECT_EQ(first(0, 1), 9);
  // Cleared at shut-down through the exit callbacks.
  poke(2, 12, 11);
  EXPECT_EQ(first(0, 1), 9);
  RunExitCallbacks();
  EXPECT_EQ(first(0, 1), 11);
}

TEST_F(CurvedImageTest, NullInputsAndSignedVolumes) {
  auto curve = StraightCurve(10, 2, 5);
  EXPECT_EQ(BuildCurvedImage(&m_output, nullptr, curve, curve, 0, 1, {}, 0, false, false), nullptr);
  auto floats = MakeVolume([](int, int, int) { return 1.0; }, VTK_FLOAT);
  EXPECT_EQ(BuildCurvedImage(&m_output, floats, curve, nullptr, 0, 1, {}, 0, false, false), nullptr);
  auto signedVolume = MakeVolume([](int, int, int) { return -1000; }, VTK_SHORT);
  vtkImageData* image =
      BuildCurvedImage(&m_output, signedVolume, curve, curve, 0, 3, {}, 0, false, true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetScalarType(), VTK_SHORT);
  EXPECT_EQ(Pixel(image, 1, 1), -1000);
}

namespace {

// The curved image computed the plain way, one column and one sample after the other, straight
// from the definition: the threaded builder must give the same pixels.
template <class T>
std::vector<double> ReferenceCurvedImage(vtkImageData* volume, vtkPoints* curve,
                                         unsigned thickness, const std::vector<double>& weights,
                                         bool stopAtMaximum, bool bilinear) {
  int dims[3];
  volume->GetDimensions(dims);
  const int nx = dims[0], ny = dims[1], nz = dims[2];
  const auto* voxels = static_cast<const T*>(volume->GetScalarPointer());
  std::vector<CurvePoint> points;
  for (vtkIdType i = 0; i < curve->GetNumberOfPoints(); ++i) {
    double p[3];
    curve->GetPoint(i, p);
    points.push_back({p[0], p[1], p[2]});
  }
  const int n = static_cast<int>(points.size());
  double range[2];
  volume->GetScalarRange(range);
  auto sample = [&](const CurvePoint& p, int z, bool interpolate, bool* inside) {
    *inside = p.x >= 0.0 && p.x <= nx - 1 && p.y >= 0.0 && p.y <= ny - 1;
    if (!*inside) return 0.0;
    const int ix = static_cast<int>(p.x), iy = static_cast<int>(p.y);
    auto at = [&](int x, int y) {
      return static_cast<double>(voxels[(static_cast<int64_t>(z) * ny + y) * nx + x]);
    };
    if (!interpolate) return at(ix, iy);
    // Bilinear weights in single precision; a neighbour of weight 0 is never read.
    const double fx = p.x - ix, fy = p.y - iy;
    const float w[4] = {static_cast<float>((1 - fx) * (1 - fy)),
                        ix + 1 < nx ? static_cast<float>(fx * (1 - fy)) : 0.f,
                        iy + 1 < ny ? static_cast<float>((1 - fx) * fy) : 0.f,
                        ix + 1 < nx && iy + 1 < ny ? static_cast<float>(fx * fy) : 0.f};
    double v = w[0] * at(ix, iy);
    if (w[1] != 0.f) v += w[1] * at(ix + 1, iy);
    if (w[2] != 0.f) v += w[2] * at(ix, iy + 1);
    if (w[3] != 0.f) v += w[3] * at(ix + 1, iy + 1);
    return std::trunc(v);
  };
  std::vector<double> image(static_cast<size_t>(n) * nz, 0.0);
  std::vector<CurvePoint> positions;
  for (int z = 0; z < nz; ++z) {
    for (int i = 0; i < n; ++i) {
      double& pixel = image[static_cast<size_t>(z) * n + i];
      bool inside = false;
      if (thickness <= 1) {
        const double v = sample(points[i], z, bilinear, &inside);
        pixel = static_cast<double>(static_cast<T>(inside ? v : range[0]));
        continue;
      }
      ComputeThickSamplePositions(i, points, positions, thickness);
      double sumW = 0.0, sumVW = 0.0;
      for (const CurvePoint& p : positions) {
        if (stopAtMaximum && sumVW > static_cast<T>(range[1])) break;
        const double v = sample(p, z, thickness <= 30, &inside);
        if (!inside) continue;
        double w = 1.0;
        if (!weights.empty()) {
          const int64_t index = static_cast<int64_t>(v) - static_cast<int64_t>(range[0]);
          w = index >= 0 && index < static_cast<int64_t>(weights.size()) ? weights[index] : 0.0;
        }
        sumVW += v * w;
        sumW += w;
      }
      pixel = std::fabs(sumW) < std::numeric_limits<double>::epsilon()
                  ? static_cast<T>(range[0])
                  : static_cast<double>(static_cast<T>(std::trunc(sumVW / sumW)));
    }
  }
  return image;
}

}  // namespace

TEST_F(CurvedImageTest, ThreadedBuilderMatchesThePlainComputation) {
  // Noisy values, an arch that leaves the slice at both ends, and two identical points in it;
  // 13 slices, so that slices taken several at a time leave a few over.
  uint32_t seed = 7;
  auto noise = [&seed](int, int, int) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>((seed >> 16) % 3000);
  };
  constexpr int kDepth = 13;
  auto unsignedVolume = MakeVolume(noise, VTK_UNSIGNED_SHORT, kDepth);
  auto signedVolume = MakeVolume([&](int x, int y, int z) { return noise(x, y, z) - 1500; },
                                 VTK_SHORT, kDepth);
  auto arch = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 40; ++i) {
    const double t = 3.3 * i / 39.0;
    arch->InsertNextPoint(15.5 + 17.0 * std::cos(t), 2.0 + 14.3 * std::sin(t), 0);
    if (i == 20) arch->InsertNextPoint(15.5 + 17.0 * std::cos(t), 2.0 + 14.3 * std::sin(t), 0);
  }
  std::vector<double> weights(3000);
  for (size_t v = 0; v < weights.size(); ++v) weights[v] = (v % 7) * 0.25;
  struct Case {
    unsigned thickness;
    bool weighted, stop, bilinear;
  };
  const Case cases[] = {{1, false, false, false}, {1, false, false, true},
                        {2, false, false, true},  {5, false, false, true},
                        {5, true, false, true},   {5, false, true, true},
                        {40, false, false, true}, {40, true, true, false}};
  for (vtkImageData* volume : {unsignedVolume.GetPointer(), signedVolume.GetPointer()}) {
    const bool isSigned = volume->GetScalarType() == VTK_SHORT;
    for (const Case& c : cases) {
      const std::vector<double> table = c.weighted ? weights : std::vector<double>{};
      vtkImageData* image =
          isSigned ? BuildCurvedImageShort(&m_output, volume, arch, c.thickness, table, c.stop,
                                           c.bilinear)
                   : BuildCurvedImageUShort(&m_output, volume, arch, c.thickness, table, c.stop,
                                            c.bilinear);
      m_output = image;
      ASSERT_NE(image, nullptr);
      const std::vector<double> expected =
          isSigned ? ReferenceCurvedImage<int16_t>(volume, arch, c.thickness, table, c.stop,
                                                   c.bilinear)
                   : ReferenceCurvedImage<uint16_t>(volume, arch, c.thickness, table, c.stop,
                                                    c.bilinear);
      const int n = static_cast<int>(arch->GetNumberOfPoints());
      int wrong = 0;
      for (int z = 0; z < kDepth; ++z)
        for (int i = 0; i < n; ++i)
          wrong += Pixel(image, i, z) != expected[static_cast<size_t>(z) * n + i];
      EXPECT_EQ(wrong, 0) << "signed " << isSigned << " thickness " << c.thickness << " weighted "
                          << c.weighted << " stop " << c.stop << " bilinear " << c.bilinear;
    }
  }
}

TEST(PanoramicSurface, RibbonPointsTrianglesAndTextureCoordinates) {
  auto curve = StraightCurve(3, 0, 9);  // 10 points
  vtkNew<vtkPolyData> surface;
  bool triangles = false;
  ASSERT_TRUE(BuildPanoramicSurface(5, curve, surface, true, &triangles, false, 10, true));
  EXPECT_TRUE(triangles);
  // rows = 5 x 10 / 10 = 5, z step 1.
  EXPECT_EQ(surface->GetNumberOfPoints(), 50);
  EXPECT_EQ(surface->GetNumberOfPolys(), 2 * 4 * 9);
  double p[3];
  surface->GetPoint(4 * 10 + 9, p);
  EXPECT_DOUBLE_EQ(p[2], 4.0);
  // A ribbon of fewer than two rows is refused.
  vtkNew<vtkPolyData> thin;
  EXPECT_FALSE(BuildPanoramicSurface(1, curve, thin, true, &triangles, false, 10, false));
  EXPECT_FALSE(BuildPanoramicSurface(5, nullptr, thin, true, &triangles, false, 10, false));
}

TEST(PanoramicSurface, ResamplingKeepsEndsAndCacheHits) {
  auto curve = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < 50; ++i) curve->InsertNextPoint(i, 0.01 * i * i, 0);
  vtkPoints* resampled = ResamplePanoramicCurve(curve, 20);
  ASSERT_LE(resampled->GetNumberOfPoints(), 20);
  double a[3], b[3];
  resampled->GetPoint(0, a);
  curve->GetPoint(0, b);
  EXPECT_EQ(a[0], b[0]);
  resampled->GetPoint(resampled->GetNumberOfPoints() - 1, a);
  curve->GetPoint(49, b);
  EXPECT_FLOAT_EQ(a[0], b[0]);
  resampled->Delete();

  ClearCurvedImageCaches();
  vtkPolyData* surface = nullptr;
  bool triangles = false, normals = false;
  vtkPolyData* first = BuildPanoramicSurfaceCached(50, 10, curve, curve, 0, 0, true, true, false,
                                                   false, 50, false, &triangles, &normals, &surface);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(normals);
  // A hit copies the cached surface into the caller's: a point moved meanwhile comes back.
  double kept[3], moved[3] = {-5, -5, -5};
  first->GetPoint(7, kept);
  first->GetPoints()->SetPoint(7, moved);
  vtkPolyData* again = BuildPanoramicSurfaceCached(50, 10, curve, curve, 0, 0, true, true, false,
                                                   false, 50, false, &triangles, &normals, &surface);
  EXPECT_EQ(again, first);
  double back[3];
  again->GetPoint(7, back);
  EXPECT_EQ(back[0], kept[0]);
  EXPECT_EQ(back[2], kept[2]);
  EXPECT_EQ(again->GetNumberOfPolys(), 2 * 9 * 49);
  surface->Delete();
  ClearCurvedImageCaches();
}

// A surface from the cache lives in the caller's slot as a built one does: the caller frees it
// and nothing else holds it (a dragged path width asks for it at every step).
TEST(PanoramicSurface, ACachedSurfaceIsTheCallersToFree) {
  auto curve = StraightCurve(3, 0, 19);
  ClearCurvedImageCaches();
  bool triangles = false, normals = false;
  vtkPolyData* built = nullptr;
  ASSERT_NE(BuildPanoramicSurfaceCached(20, 8, curve, curve, 0, 0, true, false, false, false, 20,
                                        false, &triangles, &normals, &built),
            nullptr);
  ASSERT_NE(built, nullptr);
  vtkPolyData* copied = nullptr;  // another caller, none of its own yet: a hit
  vtkPolyData* hit = BuildPanoramicSurfaceCached(20, 8, curve, curve, 0, 0, true, false, false,
                                                 false, 20, false, &triangles, &normals, &copied);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(copied, hit);
  EXPECT_NE(hit, built);
  EXPECT_EQ(hit->GetNumberOfPoints(), built->GetNumberOfPoints());
  int deleted = 0;
  vtkNew<vtkCallbackCommand> onDelete;
  onDelete->SetClientData(&deleted);
  onDelete->SetCallback([](vtkObject*, unsigned long, void* counter, void*) {
    ++*static_cast<int*>(counter);
  });
  hit->AddObserver(vtkCommand::DeleteEvent, onDelete);
  if (copied) copied->Delete();
  EXPECT_EQ(deleted, 1) << "the caller's reference was the only one";
  // Nowhere to keep a surface: nothing is made.
  EXPECT_EQ(BuildPanoramicSurfaceCached(20, 8, curve, curve, 0, 0, true, false, false, false, 20,
                                        false, &triangles, &normals, nullptr),
            nullptr);
  built->Delete();
  ClearCurvedImageCaches();
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
