#include "processing/surface/Object3DDocument.h"

#include <gtest/gtest.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <iterator>
#include <string>

namespace {

vtkSmartPointer<vtkPolyData> Adopt(vtkPolyData* surface) {
  vtkSmartPointer<vtkPolyData> held;
  held.TakeReference(surface);
  return held;
}

// A surface and a matrix go through the document unchanged: every number exactly (the matrix of
// an implant must not lose digits), the points, and the data type.
TEST(Object3DDocument, SurfaceAndMatrixRoundTripExactly) {
  vtkNew<vtkSphereSource> sphere;
  sphere->SetRadius(2.5);
  sphere->Update();
  const double matrix[16] = {1.0 / 3.0, 0, 0, 12.345678901234, 0, 2.0 / 7.0, 0, -1e-7, 0, 0, 1e10,
                             0.1,       0, 0, 0, 1};
  const std::string document =
      object3d::WriteDocument(matrix, "vtk", object3d::PolyDataToXmlText(sphere->GetOutput()));
  EXPECT_NE(document.find("<object3D><!-- matrix projection --><matrix><cell v="), std::string::npos);
  EXPECT_NE(document.find("<data type=\"vtk\" />"), std::string::npos);
  EXPECT_NE(document.find("header_type=\"UInt32\""), std::string::npos);

  double read[16] = {0};
  ASSERT_TRUE(object3d::ReadMatrix(document, read));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(read[i], matrix[i]) << i;
  std::string data;
  ASSERT_TRUE(object3d::ReadData(document, data));
  auto surface = Adopt(object3d::PolyDataFromXmlText(data));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetNumberOfPoints(), sphere->GetOutput()->GetNumberOfPoints());

  auto scaled = Adopt(object3d::ScaleByDiagonal(surface, read));
  double bounds[6], original[6];
  scaled->GetBounds(bounds);
  surface->GetBounds(original);
  EXPECT_NEAR(bounds[1], original[1] / 3.0, 1e-6);
  EXPECT_NEAR(bounds[3], original[3] * 2.0 / 7.0, 1e-6);
  EXPECT_NEAR(bounds[5], original[5] * 1e10, 1e4);
}

// What older or foreign documents hold: decimal commas, unreadable and missing cells (which keep
// the caller's values), another root, text that is not a surface.
TEST(Object3DDocument, LenientReadingAndRefusals) {
  double values[16];
  for (double& v : values) v = 9;
  ASSERT_TRUE(object3d::ReadMatrix(
      "<?xml version=\"1.0\"?><other><matrix><cell v=\"2\"/><cell v=\"x\"/><cell v=\"3,5\"/>"
      "</matrix></other>",
      values));
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[1], 9);
  EXPECT_EQ(values[2], 3.5);
  EXPECT_EQ(values[3], 9);
  // Cells that are no finite numbers keep the caller's values too: a surface placed by NaN or
  // infinity is drawn nowhere.
  const char* bad[] = {"nan", "-nan", "inf", "-inf", "infinity", "1e400", "0x1p3", "1.5abc", "1 "};
  std::string cells;
  for (const char* b : bad) cells += std::string("<cell v=\"") + b + "\"/>";
  for (double& v : values) v = 9;
  ASSERT_TRUE(object3d::ReadMatrix("<object3D><matrix>" + cells + "</matrix></object3D>", values));
  for (std::size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(values[i], 9) << bad[i];

  EXPECT_FALSE(object3d::ReadMatrix("<object3D><matrix>", values));
  std::string data;
  EXPECT_FALSE(object3d::ReadData("<object3D/>", data));
  EXPECT_FALSE(object3d::ReadData("", data));
  EXPECT_EQ(object3d::PolyDataFromXmlText("nonsense"), nullptr);
  EXPECT_EQ(object3d::PolyDataFromXmlText("<VTKFile type=\"PolyData\"></VTKFile>"), nullptr);
  vtkNew<vtkPolyData> empty;
  EXPECT_EQ(object3d::PolyDataFromXmlText(object3d::PolyDataToXmlText(empty)), nullptr);
  EXPECT_TRUE(object3d::PolyDataToXmlText(nullptr).empty());
}

}  // namespace
