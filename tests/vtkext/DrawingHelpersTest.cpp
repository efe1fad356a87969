// Image plane, implicit functions and the 2D crop frame and shade.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkImplicitPolyDataDistance.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkProp.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>

#include "RenderLeakGuard.h"
#include "vtkext/CropBox2D.h"
#include "vtkext/ImagePlane.h"
#include "vtkext/ImplicitPolyData.h"
#include "vtkext/ZTubeImpliciteFunction.h"

TEST(ImagePlane, DefaultsAndOrientation) {
  vtkSmartPointer<CImagePlane> plane;
  plane.TakeReference(CImagePlane::New());
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->GetOrientation(), 0);
  EXPECT_EQ(plane->GetDisplayMode(), 2);
  EXPECT_TRUE(plane->Visibility);
  double o[3], p1[3], p2[3];
  plane->GetPlaneSource()->GetOrigin(o);
  plane->GetPlaneSource()->GetPoint1(p1);
  EXPECT_DOUBLE_EQ(o[0], 0.0);
  EXPECT_DOUBLE_EQ(o[1], -0.5);
  EXPECT_DOUBLE_EQ(p1[1], 0.5);

  vtkNew<vtkImageData> image;
  image->SetDimensions(256, 256, 4);
  image->SetSpacing(0.5, 0.5, 0.5);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* voxels = static_cast<uint16_t*>(image->GetScalarPointer());
  for (int i = 0; i < 256 * 256 * 4; ++i) voxels[i] = static_cast<uint16_t>(i % 1000);
  plane->SetInputData(image);
  plane->SetPlaneOrientation(2);
  plane->GetPlaneSource()->GetOrigin(o);
  plane->GetPlaneSource()->GetPoint1(p1);
  plane->GetPlaneSource()->GetPoint2(p2);
  EXPECT_DOUBLE_EQ(o[0], -0.25);
  EXPECT_DOUBLE_EQ(p1[0], 127.75);
  EXPECT_DOUBLE_EQ(p2[1], 127.75);
  EXPECT_DOUBLE_EQ(o[2], 0.0);  // the centre clamped onto the first voxel centre
  // A plane 128 long sampled every 0.5 gets a texture of 256.
  int extent[6];
  plane->GetReslice()->GetOutputExtent(extent);
  EXPECT_EQ(extent[1], 255);
  plane->SetSliceIndex(2);
  EXPECT_DOUBLE_EQ(plane->GetSlicePosition(), 1.0);
  plane->SetResliceInterpolation(2);
  EXPECT_EQ(plane->GetReslice()->GetInterpolationMode(), VTK_RESLICE_CUBIC);
  plane->SetDisplayMode(5);
  EXPECT_EQ(plane->GetDisplayMode(), 5);
  EXPECT_FALSE(plane->TextureVisibility);
  plane->SetLookupTable(nullptr);
  ASSERT_NE(plane->GetLookupTable(), nullptr);
  EXPECT_DOUBLE_EQ(plane->GetLookupTable()->GetTableRange()[1], 999.0);
}

TEST(ImagePlane, RendersTheSliceTexture) {
  RenderLeakGuard guard;
  vtkSmartPointer<CImagePlane> plane;
  plane.TakeReference(CImagePlane::New());
  vtkNew<vtkImageData> image;
  image->SetDimensions(32, 32, 8);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
  auto* v = static_cast<unsigned char*>(image->GetScalarPointer());
  for (int i = 0; i < 32 * 32 * 8; ++i) v[i] = (i % 32) < 16 ? 0 : 255;
  plane->SetInputData(image);
  plane->SetPlaneOrientation(2);
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(128, 128);
  vtkNew<vtkRenderer> renderer;
  window->AddRenderer(renderer);
  ASSERT_TRUE(plane->AddToRenderer(renderer));
  renderer->ResetCamera();
  // Drawn plain first: the slice shows once the plane is switched to the textured mode.
  plane->SetDisplayMode(0);
  window->Render();
  vtkNew<vtkUnsignedCharArray> left, right;
  window->GetPixelData(40, 64, 40, 64, 0, left);
  EXPECT_GT(left->GetValue(0), 190) << "a plain white plane";
  plane->SetDisplayMode(2);
  window->Render();
  window->GetPixelData(40, 64, 40, 64, 0, left);
  window->GetPixelData(88, 64, 88, 64, 0, right);
  EXPECT_LT(left->GetValue(0), 60);    // dark half of the slice
  EXPECT_GT(right->GetValue(0), 190);  // bright half
  plane->SetDisplayMode(0);
  window->Render();
  window->GetPixelData(40, 64, 40, 64, 0, left);
  EXPECT_GT(left->GetValue(0), 190) << "plain again";
  plane->RemoveFromRenderer(renderer);
}

TEST(ImplicitPolyData, SignedDistanceLikeTheToolkit) {
  vtkImplicitPolyData* empty = vtkImplicitPolyData::New();
  empty->GlobalWarningDisplayOff();
  double x[3] = {1, 2, 3};
  EXPECT_EQ(empty->EvaluateFunction(x), vtkImplicitPolyData::kLargeValue);
  empty->Delete();
  vtkObject::GlobalWarningDisplayOn();

  vtkNew<vtkSphereSource> sphere;
  sphere->SetRadius(10);
  sphere->SetThetaResolution(64);
  sphere->SetPhiResolution(64);
  sphere->Update();
  vtkNew<vtkImplicitPolyData> function;
  function->SetInput(sphere->GetOutput());
  EXPECT_NEAR(function->GetNoValue(), sphere->GetOutput()->GetLength(), 1e-9);
  vtkNew<vtkImplicitPolyDataDistance> reference;
  reference->SetInput(sphere->GetOutput());
  const double points[][3] = {{0, 0, 14}, {0, 0, 5}, {12, 3, 0}, {-4, -4, 2}, {0, 16, 0}};
  for (const auto& p : points) {
    double q[3] = {p[0], p[1], p[2]};
    const double ours = function->EvaluateFunction(q);
    const double theirs = reference->EvaluateFunction(q);
    EXPECT_EQ(ours > 0, theirs > 0) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_NEAR(ours, theirs, 0.35) << p[0] << " " << p[1] << " " << p[2];
  }
  double g[3];
  double top[3] = {0, 0, 15};
  function->EvaluateGradient(top, g);
  EXPECT_GT(g[2], 0.9);

  // The same polydata, changed, given again: measured as it is now, as a new function does.
  double outside[3] = {14, 0, 0};
  const double before = function->EvaluateFunction(outside);
  sphere->SetRadius(12);
  sphere->Update();
  function->SetInput(sphere->GetOutput());
  vtkNew<vtkImplicitPolyData> fresh;
  fresh->SetInput(sphere->GetOutput());
  EXPECT_NEAR(function->EvaluateFunction(outside), fresh->EvaluateFunction(outside), 1e-12);
  EXPECT_LT(function->EvaluateFunction(outside), before - 1.5);
  EXPECT_NEAR(function->GetNoValue(), sphere->GetOutput()->GetLength(), 1e-9);
}

TEST(ZTube, DistanceToThePolylineMinusHalfWidth) {
  vtkNew<ZTubeImpliciteFunction> tube;
  double x[3] = {1, 1, 0};
  EXPECT_EQ(tube->EvaluateFunction(x), ZTubeImpliciteFunction::kLargeValue);
  ::Geometry::PointCollection line;
  line.AddPoint(0, 0, 0);
  line.AddPoint(10, 0, 0);
  line.AddPoint(10, 10, 0);
  tube->SetPoints(line);
  double near[3] = {4, 0.2, 7};
  EXPECT_NEAR(tube->EvaluateFunction(near), -0.3, 1e-12);
  double far[3] = {5, 3, 0};
  EXPECT_NEAR(tube->EvaluateFunction(far), 2.5, 1e-12);
  double side[3] = {12, 6, 0};
  EXPECT_NEAR(tube->EvaluateFunction(side), 1.5, 1e-12);
}

TEST(CropBox2D, CornersPickingAndShade) {
  const CropPoint midpoints[4] = {{1, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, -2, 0}};
  const std::vector<CropPoint> corners = ComputeRectangleCorners(midpoints);
  ASSERT_EQ(corners.size(), 4u);
  for (const CropPoint& c : corners) {
    EXPECT_DOUBLE_EQ(std::fabs(c[0]), 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(c[1]), 2.0);
  }
  for (int i = 0; i < 4; ++i) {  // consecutive corners are neighbours
    const CropPoint& a = corners[i];
    const CropPoint& b = corners[(i + 1) % 4];
    EXPECT_TRUE(a[0] == b[0] || a[1] == b[1]);
  }
  EXPECT_THROW(Centroid({}), int);

  const double normal[3] = {1, 1, 0}, highlight[3] = {1, 0, 0};
  auto frame = CropBox2DFrame::Create(normal, highlight);
  ASSERT_NE(frame, nullptr);
  frame->SetEdgeMidpoints(midpoints);
  vtkPolyData* outline = frame->GetOutline();
  EXPECT_EQ(outline->GetNumberOfPoints(), 4);
  vtkIdType count;
  const vtkIdType* ids;
  outline->GetLines()->InitTraversal();
  outline->GetLines()->GetNextCell(count, ids);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(ids[4], 0);
  frame->HighlightPart(2);
  double rgb[3];
  frame->GetHandle(2)->GetProperty()->GetColor(rgb);
  EXPECT_EQ(rgb[1], 0.0);
  frame->SetEnabled(false);
  frame->UnhighlightPart(2);
  frame->GetHandle(2)->GetProperty()->GetColor(rgb);
  EXPECT_EQ(rgb[1], 0.0) << "colouring does nothing while disabled";
  EXPECT_EQ(frame->PickPart(nullptr, 0, 0), 5);
  std::vector<vtkProp*> props;
  frame->GetProps(props);
  EXPECT_EQ(props.size(), 1u);
  EXPECT_FALSE(frame->GetOutlineActor()->GetPickable());

  const double black[3] = {0, 0, 0};
  CropBox2DShade shade(black, 0.5);
  shade.SetRegion({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                  {{3, 3, 0}, {6, 3, 0}, {6, 6, 0}, {3, 6, 0}});
  EXPECT_EQ(shade.GetOuter()->GetNumberOfPoints(), 8);
  EXPECT_EQ(shade.GetOuter()->GetNumberOfPolys(), 2);
  EXPECT_EQ(shade.GetInner()->GetNumberOfPoints(), 4);
  EXPECT_EQ(shade.GetInner()->GetNumberOfPolys(), 1);
}
