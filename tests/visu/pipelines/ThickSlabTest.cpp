// Thick slabs of the planar and panoramic geometries: the grey-ramp weighted mean of the samples
// across the slab, in the input's own type, checked against slices of the toolkit's reslicer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/ThickSlab.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ExtensionParameters.h"

namespace {

// A signed volume with no regular pattern across slices (values -500 .. 1490), so that a
// weighted and a plain mean differ.
vtkSmartPointer<vtkImageData> SlabNoiseVolume(int nx, int ny, int nz, double sx, double sy,
                                              double sz) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(nx, ny, nz);
  image->SetSpacing(sx, sy, sz);
  image->SetOrigin(-4, 2.5, 7);
  image->AllocateScalars(VTK_SHORT, 1);
  auto* p = static_cast<short*>(image->GetScalarPointer());
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) *p++ = static_cast<short>(((i * 37 + j * 91 + k * 53) % 200) * 10 - 500);
  return image;
}

// Slice `axes` moved by `shift` world units along its normal, nearest neighbour, on the grid
// of `like`.
vtkSmartPointer<vtkImageData> SlabPlainSlice(vtkImageData* image, vtkMatrix4x4* axes, double shift,
                                             vtkImageData* like) {
  auto moved = vtkSmartPointer<vtkMatrix4x4>::New();
  moved->DeepCopy(axes);
  for (int i = 0; i < 3; ++i) moved->SetElement(i, 3, axes->GetElement(i, 3) + shift * axes->GetElement(i, 2));
  auto r = vtkSmartPointer<vtkImageReslice>::New();
  r->SetInputData(image);
  r->SetInterpolationModeToNearestNeighbor();
  r->SetOutputDimensionality(2);
  r->TransformInputSamplingOff();
  r->SetResliceAxes(moved);
  r->SetOutputOrigin(like->GetOrigin());
  r->SetOutputSpacing(like->GetSpacing());
  r->SetOutputExtent(like->GetExtent());
  r->Update();
  auto out = vtkSmartPointer<vtkImageData>::New();
  out->DeepCopy(r->GetOutput());
  return out;
}

// The grey-ramp weighted mean over [low, high] of the values; low when every weight is 0.
double SlabWeightedMean(const std::vector<double>& values, double low, double high) {
  double sum = 0, weights = 0;
  for (double v : values) {
    const double w = (v - low) / (high - low);
    sum += v * w;
    weights += w;
  }
  return weights > 0 ? sum / weights : low;
}

const char kSlabCoronalView[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Y\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

}  // namespace

TEST(ThickSlab, SettersRefuseEvenAndThinSlabs) {
  auto slab = CPipelineThickSlabOrtho::New();
  ASSERT_TRUE(slab);
  EXPECT_FALSE(slab->SetSlabThickness(4));
  EXPECT_FALSE(slab->SetSlabThickness(1));
  EXPECT_FALSE(slab->IsModified());
  EXPECT_EQ(slab->GetSlabThickness(), 1);
  EXPECT_TRUE(slab->SetSlabThickness(5));
  EXPECT_TRUE(slab->IsModified());
  EXPECT_EQ(slab->GetSlabThickness(), 5);
  EXPECT_FALSE(slab->SetOutputWidth(-1));
  EXPECT_FALSE(slab->Update());  // no input, no axes
  auto image = SlabNoiseVolume(8, 8, 8, 1, 1, 1);
  slab->SetInputData(image);
  vtkNew<vtkMatrix4x4> axes;
  slab->SetSlabAxes(axes);
  ASSERT_TRUE(slab->SetOutputWidth(8) && slab->SetOutputHeight(8));
  ASSERT_NE(slab->GetOutput(0), nullptr);
  EXPECT_FALSE(slab->IsModified());
  EXPECT_TRUE(slab->SetSlabThickness(5));  // the same thickness again changes nothing
  EXPECT_FALSE(slab->IsModified());
  slab->SetSlabAxes(axes);
  EXPECT_FALSE(slab->IsModified());
  axes->SetElement(2, 3, 3);  // the held matrix moved: the slab is cast again
  slab->SetSlabAxes(axes);
  EXPECT_TRUE(slab->IsModified());
  auto pano = CPipelineThickSlabPano::New();
  ASSERT_TRUE(pano);
  EXPECT_FALSE(pano->SetSlabThickness(2));
  EXPECT_TRUE(pano->SetSlabThickness(3));
  vtkNew<vtkPoints> one;
  one->InsertNextPoint(1, 1, 0);
  EXPECT_FALSE(pano->SetCurve(one, one, 0));  // one point: refused, no curve kept
  EXPECT_EQ(pano->GetPointCount(), 0);
  EXPECT_EQ(pano->GetOutput(0), nullptr);
}

// Each orthogonal slab pixel is the weighted mean of the plain slices around the centre slice
// (clipped at the volume's ends), in the input's signed type with its own values, on a volume
// of unequal spacing and a non-zero origin.
TEST(ThickSlab, OrthogonalSlabIsTheWeightedMeanOfPlainSlices) {
  auto image = SlabNoiseVolume(14, 12, 10, 0.5, 0.75, 1.25);
  const double* range = image->GetScalarRange();
  const double cosines[3][9] = {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                                {1, 0, 0, 0, 0, 1, 0, -1, 0},
                                {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (int centre : {0, 1, 4}) {
      auto g = CPipelineBase2D::New(3);
      g->SetInputData(image);
      g->SetResliceGeometry(cosines[axis]);
      g->SetCentreSlice(centre, true);
      vtkImageData* slab = g->GetThickSlabOutput(5);
      ASSERT_NE(slab, nullptr);
      vtkImageData* thin = g->GetOutput(0);
      EXPECT_EQ(slab->GetScalarType(), VTK_SHORT);
      int se[6], te[6];
      slab->GetExtent(se);
      thin->GetExtent(te);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(se[i], te[i]);
      EXPECT_DOUBLE_EQ(slab->GetSpacing()[0], thin->GetSpacing()[0]);
      EXPECT_DOUBLE_EQ(slab->GetOrigin()[1], thin->GetOrigin()[1]);
      const double step = image->GetSpacing()[axis];
      const int n = image->GetDimensions()[axis];
      std::vector<vtkSmartPointer<vtkImageData>> slices;
      for (int s = -2; s <= 2; ++s)
        if (centre + s >= 0 && centre + s < n)
          slices.push_back(SlabPlainSlice(image, g->GetResliceAxes(0), s * step * (axis == 1 ? -1 : 1), thin));
      int far = 0, differsFromPlainMean = 0;
      for (int y = te[2]; y <= te[3]; ++y)
        for (int x = te[0]; x <= te[1]; ++x) {
          std::vector<double> values;
          double plain = 0;
          for (auto& s : slices) {
            values.push_back(s->GetScalarComponentAsDouble(x, y, 0, 0));
            plain += values.back();
          }
          plain /= values.size();
          const double expected = SlabWeightedMean(values, range[0], range[1]);
          const double got = slab->GetScalarComponentAsDouble(x, y, te[4], 0);
          if (std::fabs(got - expected) > 1.0 && ++far < 4)
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " for " << expected;
          if (std::fabs(got - plain) > 2.0) ++differsFromPlainMean;
        }
      EXPECT_EQ(far, 0) << "axis " << axis << " centre " << centre;
      EXPECT_GT(differsFromPlainMean, 0) << "axis " << axis;
    }
  }
}

// Values map back over the input's whole range: a uniform region keeps its value exactly,
// negative values and the range's ends included.
TEST(ThickSlab, UniformRegionsKeepTheirValues) {
  auto image = SlabNoiseVolume(8, 8, 9, 1, 1, 1);
  auto* p = static_cast<short*>(image->GetScalarPointer());
  for (int k = 0; k < 9; ++k)
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i, ++p) *p = static_cast<short>(i < 2 ? -1000 : i < 4 ? -250 : i < 6 ? 1234 : 3000);
  image->Modified();
  const double axial[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  auto g = CPipelineBase2D::New(1);
  g->SetInputData(image);
  g->SetResliceGeometry(axial);
  g->SetCentreSlice(4, true);
  vtkImageData* slab = g->GetThickSlabOutput(7);
  ASSERT_NE(slab, nullptr);
  const int* e = slab->GetExtent();
  for (int x : {0, 2, 5, 7})
    EXPECT_EQ(slab->GetScalarComponentAsDouble(x, 3, e[4], 0),
              image->GetScalarComponentAsDouble(x, 3, 4, 0)) << x;
}

// An oriented slab: the same mean along a tilted normal, against the plain slices one voxel
// step apart along it.
TEST(ThickSlab, TiltedSlabFollowsItsNormal) {
  auto image = SlabNoiseVolume(24, 24, 24, 1, 1, 1);
  const double* range = image->GetScalarRange();
  auto g = CPipelineOriented::New(1);
  g->SetInputData(image);
  const double a = 0.4;
  const double tilted[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
  const double centre[3] = {7.3, 14.1, 18.6};  // off the voxel grid: no nearest-neighbour ties
  ASSERT_TRUE(g->SetPlaneGeometry(tilted, centre));
  vtkImageData* slab = g->GetThickSlabOutput(3);
  ASSERT_NE(slab, nullptr);
  vtkImageData* thin = g->GetOutput(0);
  std::vector<vtkSmartPointer<vtkImageData>> slices;
  for (int s = -1; s <= 1; ++s) slices.push_back(SlabPlainSlice(image, g->GetResliceAxes(0), s, thin));
  const int* e = thin->GetExtent();
  int inside = 0, far = 0;
  for (int y = e[2]; y <= e[3]; ++y)
    for (int x = e[0]; x <= e[1]; ++x) {
      std::vector<double> values;
      bool all = true;
      // Only pixels whose samples lie a voxel or more inside the volume: at its faces the
      // toolkit's nearest neighbour reaches half a voxel further than the slab's rays.
      double local[4] = {thin->GetOrigin()[0] + x * thin->GetSpacing()[0],
                         thin->GetOrigin()[1] + y * thin->GetSpacing()[1], 0, 1}, world[4];
      g->GetResliceAxes(0)->MultiplyPoint(local, world);
      for (int i = 0; i < 3; ++i) {
        const double index = world[i] - image->GetOrigin()[i];
        all = all && index >= 2 && index <= 21;
      }
      for (auto& s : slices) values.push_back(s->GetScalarComponentAsDouble(x, y, 0, 0));
      if (!all) continue;
      ++inside;
      if (std::fabs(slab->GetScalarComponentAsDouble(x, y, e[4], 0) -
                    SlabWeightedMean(values, range[0], range[1])) > 1.0)
        ++far;
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(far, 0) << far << " of " << inside;
}

// The panoramic slab, cast along the normals with the extension switch on, else built by the
// curved image builder: the weighted mean of the samples across the curve at its offset.
TEST(ThickSlab, PanoramicSlabIsTheWeightedMeanAcrossTheCurve) {
  auto image = SlabNoiseVolume(40, 30, 6, 1, 1, 1);
  image->SetOrigin(0, 0, 0);
  const double* range = image->GetScalarRange();
  auto arch = vtkSmartPointer<vtkPoints>::New();
  arch->InsertNextPoint(5, 10, 0);
  arch->InsertNextPoint(25, 10, 0);
  auto at = [&](double x, double y, int z) {
    // The builder samples bilinearly and truncates; at a whole place it is the voxel.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto v = [&](int dx, int dy) {
      return image->GetScalarComponentAsDouble(x0 + dx, y0 + dy, z, 0);
    };
    if (fx == 0 && fy == 0) return v(0, 0);
    const double b = (1 - fy) * ((1 - fx) * v(0, 0) + (fx == 0 ? 0 : fx * v(1, 0))) +
                     (fy == 0 ? 0 : fy * ((1 - fx) * v(0, 1) + (fx == 0 ? 0 : fx * v(1, 1))));
    return std::trunc(b);
  };
  const bool savedSwitch = VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch();
  std::unique_ptr<CPipelinePano> pano;
  for (const bool cast : {true, false}) {
    VtkExtensionsAPI::SetCopiedSwitches(false, cast);
    pano = CPipelinePano::New();
    pano->SetInputData(image);
    ASSERT_TRUE(pano->SetCurve(arch));
    ASSERT_TRUE(pano->SetCurveOffset(3));
    vtkImageData* slab = pano->GetThickSlabOutput(5);
    ASSERT_NE(slab, nullptr) << cast;
    EXPECT_EQ(slab->GetScalarType(), VTK_SHORT);
    int dims[3];
    slab->GetDimensions(dims);
    EXPECT_EQ(dims[0], 21);
    EXPECT_EQ(dims[1], 6);
    // The offset curve: the line y = 13 fitted again and sampled at unit steps. Its ends are
    // 5 and 25; the fit's ends, held at zero slope, move the samples near them off the whole
    // voxels by at most a hundredth (and the normals stay +y).
    vtkPoints* offset = pano->GetOffsetCurve();
    ASSERT_EQ(offset->GetNumberOfPoints(), 21);
    EXPECT_EQ(offset->GetPoint(0)[0], 5);
    EXPECT_EQ(offset->GetPoint(20)[0], 25);
    for (int c = 0; c < 21; ++c) {
      EXPECT_EQ(offset->GetPoint(c)[1], 13) << c;
      EXPECT_NEAR(offset->GetPoint(c)[0], 5 + c, 0.011) << c;
    }
    int far = 0;
    // Column c, row r: the offset curve's point (x_c, 13) at slice r. The rays sample whole
    // voxels (x_c to the nearest) 13 - 2 .. 13 + 2; the builder's samples lie 2.5 - k voxels
    // along the normal from (x_c, 13).
    for (int c = 0; c < 21; ++c)
      for (int r = 0; r < 6; ++r) {
        const double x = offset->GetPoint(c)[0];
        std::vector<double> values;
        for (int k = 0; k < 5; ++k)
          values.push_back(cast ? at(std::round(x), 11 + k, r) : at(x, 15.5 - k, r));
        const double expected = SlabWeightedMean(values, range[0], range[1]);
        const double got = slab->GetScalarComponentAsDouble(c, r, 0, 0);
        if (std::fabs(got - expected) > 1.0 && ++far < 4)
          ADD_FAILURE() << "column " << c << ", row " << r << ": " << got << " for " << expected;
      }
    EXPECT_EQ(far, 0) << (cast ? "ray cast" : "curved image");
  }
  VtkExtensionsAPI::SetCopiedSwitches(false, savedSwitch);
  // The curved builder's weights: the grey-ramp opacity of every value of the range.
  auto bytes = vtkSmartPointer<vtkImageData>::New();
  bytes->SetDimensions(30, 20, 4);
  bytes->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* v = static_cast<unsigned short*>(bytes->GetScalarPointer());
  for (vtkIdType i = 0; i < bytes->GetNumberOfPoints(); ++i) v[i] = static_cast<unsigned short>(i % 256);
  auto slab = CPipelineThickSlabPano::New();
  slab->SetInputData(bytes);
  ASSERT_TRUE(slab->SetSlabThickness(3));
  ASSERT_TRUE(slab->SetCurve(arch, arch, 0));
  ASSERT_TRUE(slab->UpdateCurvedImage());
  ASSERT_EQ(slab->GetRamp().size(), 256u);
  EXPECT_DOUBLE_EQ(slab->GetRamp().back(), 255.0 / 256.0);
  EXPECT_DOUBLE_EQ(slab->GetRamp().front(), 0.0);
}

// Every geometry's view slab takes an even count as the odd one below it (as the slicing tool
// does), and a count that leaves no slab shows the thin image.
TEST(ThickSlab, AnEvenCountIsTheOddOneBelowInEveryGeometry) {
  auto image = SlabNoiseVolume(30, 24, 12, 1, 1, 1);
  image->SetOrigin(0, 0, 0);
  auto copy = [](vtkImageData* from) {
    auto to = vtkSmartPointer<vtkImageData>::New();
    if (from) to->DeepCopy(from);
    return to;
  };
  auto same = [](vtkImageData* a, vtkImageData* b) {
    if (a->GetNumberOfPoints() == 0 || a->GetNumberOfPoints() != b->GetNumberOfPoints())
      return false;
    for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i)
      if (a->GetPointData()->GetScalars()->GetTuple1(i) !=
          b->GetPointData()->GetScalars()->GetTuple1(i))
        return false;
    return true;
  };
  const double axial[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  auto ortho = CPipelineBase2D::New(1);
  ortho->SetInputData(image);
  ortho->SetResliceGeometry(axial);
  ortho->SetCentreSlice(6, true);
  auto oriented = CPipelineOriented::New(1);
  oriented->SetInputData(image);
  const double centre[3] = {14.5, 11.5, 5.5};
  ASSERT_TRUE(oriented->SetPlaneGeometry(axial, centre));
  auto path = CPipelinePath::New(25);
  path->SetInputData(image);
  ASSERT_TRUE(path->SetWidthRange(10, 20) && path->SetWidth(10));
  ASSERT_TRUE(path->SetHeightRange(1, 12) && path->SetHeight(12));
  vtkNew<vtkPoints> line;
  for (int i = 0; i < 20; ++i) line->InsertNextPoint(5 + i, 12, 0);
  path->SetPathPoints(line, true);
  ASSERT_TRUE(path->Update());
  auto pano = CPipelinePano::New();
  pano->SetInputData(image);
  vtkNew<vtkPoints> arch;
  arch->InsertNextPoint(5, 10, 0);
  arch->InsertNextPoint(25, 10, 0);
  ASSERT_TRUE(pano->SetCurve(arch));
  ASSERT_TRUE(pano->SetCurveOffset(2));
  const std::pair<const char*, CPipelineData*> geometries[] = {
      {"orthogonal", ortho.get()}, {"oriented", oriented.get()}, {"path", path.get()},
      {"panoramic", pano.get()}};
  for (const auto& [name, g] : geometries) {
    auto thin = copy(g->GetOutput(0));
    auto three = copy(g->GetThickSlabOutput(3));
    auto four = copy(g->GetThickSlabOutput(4));
    auto five = copy(g->GetThickSlabOutput(5));
    auto two = copy(g->GetThickSlabOutput(2));
    EXPECT_TRUE(same(four, three)) << name;
    EXPECT_FALSE(same(five, three)) << name << ": the slab is thick at all";
    EXPECT_TRUE(same(two, thin)) << name;
  }
}

// The coronal view of the head phantom with a slab of 9 slices: drawn, upright and through the
// same window/level as the thin slice (saved for a look as thick_slab_coronal.png).
TEST(ThickSlab, CoronalSlabOfThePhantomIsDrawn) {
  auto phantom = pltest::LoadPhantom();
  if (!phantom) GTEST_SKIP() << "shared test data not found beside the clone (../shared/testdata)";
  CStandaloneVisu visu;
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  visu.SetImage(phantom);
  visu.SetOrientation(x, y);
  visu.SetWindowLevel(1500, 250);
  COffscreenViewWindow host(256, 256);
  auto layout = CVisuLayout::New(&host);
  ASSERT_TRUE(layout->CreateLayout(nullptr, kSlabCoronalView, "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  CVisuViewInfo* info = layout->GetViewInfo(PL_Y);
  ASSERT_NE(info, nullptr);
  auto* view = dynamic_cast<CPipeline2DOrtho*>(info->m_pipeline);
  ASSERT_NE(view, nullptr);
  view->Render(true);
  const pltest::Pixels thin = pltest::Grab(view->GetRenderWindow());
  ASSERT_TRUE(layout->IntegrateView(info, 9, false));
  ASSERT_TRUE(view->Update(false));
  vtkImageData* slab = view->GetInput();
  ASSERT_NE(slab, nullptr);
  EXPECT_EQ(slab->GetScalarType(), phantom->GetScalarType());
  view->Render(true);
  const pltest::Pixels thick = pltest::Grab(view->GetRenderWindow());
  pltest::SavePng(thin, "thin_slice_coronal");
  pltest::SavePng(thick, "thick_slab_coronal");
  ASSERT_EQ(thick.width, thin.width);
  // Mostly the same picture: the slab changes the grey of the head, not where it is.
  int lit = 0, litBoth = 0, changed = 0;
  for (int py = 0; py < thick.height; ++py)
    for (int px = 0; px < thick.width; ++px) {
      const bool a = thin.At(px, py)[0] > 40, b = thick.At(px, py)[0] > 40;
      lit += b;
      litBoth += a && b;
      changed += thin.At(px, py)[0] != thick.At(px, py)[0];
    }
  EXPECT_GT(lit, thick.width * thick.height / 20);
  EXPECT_GT(litBoth, lit * 8 / 10);
  EXPECT_GT(changed, 0);
}

