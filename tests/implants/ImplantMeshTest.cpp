// Implant meshes: the parametric cone, scaled model files and head-over-body templates, checked
// for closed, outward-facing surfaces of the right size, through their Object3D text.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "TestData.h"
#include "implants/mesh/ImplantMeshes.h"
#include "implants/mesh/ImplantObject3D.h"

namespace {

using namespace ZenaraDental::ImplantMesh;
namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979;

// TakeReference takes over the reference the caller already holds without adding one, so the raw
// pointers returned by the mesh functions are freed with the smart pointer. A plain assignment
// would raise the count and leak the mesh. Null passes through as an empty pointer, which the
// tests check for.
vtkSmartPointer<vtkPolyData> Adopt(vtkPolyData* mesh) {
  vtkSmartPointer<vtkPolyData> p;
  p.TakeReference(mesh);
  return p;
}

// Signed volume (positive when the polygons face outwards), by the divergence theorem.
double SignedVolume(vtkPolyData* mesh) {
  // Each polygon is split into a fan of triangles from its first point, and each triangle adds the
  // signed volume of the tetrahedron it forms with the origin. The sum is independent of where the
  // origin lies only if the surface is closed, and turning every polygon round flips its sign.
  double volume = 0.0;
  vtkCellArray* polys = mesh->GetPolys();
  vtkIdType count = 0;
  const vtkIdType* ids = nullptr;
  for (polys->InitTraversal(); polys->GetNextCell(count, ids);) {
    double p0[3], p1[3], p2[3];
    mesh->GetPoint(ids[0], p0);
    for (vtkIdType k = 1; k + 1 < count; ++k) {
      mesh->GetPoint(ids[k], p1);
      mesh->GetPoint(ids[k + 1], p2);
      volume += (p0[0] * (p1[1] * p2[2] - p1[2] * p2[1]) - p0[1] * (p1[0] * p2[2] - p1[2] * p2[0]) +
                 p0[2] * (p1[0] * p2[1] - p1[1] * p2[0])) /
                6.0;
    }
  }
  return volume;
}

// Edges used by one polygon only, once coincident points are merged.
vtkIdType OpenEdges(vtkPolyData* mesh) {
  vtkNew<vtkCleanPolyData> clean;
  clean->SetInputData(mesh);
  // Without this the tolerance would be a fraction of the bounding box, so the merge distance
  // would change with the size of the implant.
  clean->ToleranceIsAbsoluteOn();
  clean->SetAbsoluteTolerance(1e-5);
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputConnection(clean->GetOutputPort());
  edges->BoundaryEdgesOn();
  // Edges shared by more than two polygons are counted as well, so zero means that exactly two
  // polygons meet at each edge.
  edges->NonManifoldEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->Update();
  return edges->GetOutput()->GetNumberOfCells();
}

// Largest distance from the z axis of the points at height z.
double RadiusAt(vtkPolyData* mesh, double z) {
  // Stays 0 when no point lies within 1e-6 of z, so a rim at the wrong height fails the radius
  // checks too.
  double radius = 0.0;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    if (std::fabs(p[2] - z) < 1e-6) radius = std::max(radius, std::hypot(p[0], p[1]));
  }
  return radius;
}

// For length 10 and radii 2 and 1.5 the bracket is 4 + 3 + 2.25 = 9.25, which gives about 96.87.
double FrustumVolume(double length, double r1, double r2) {
  return kPi * length / 3.0 * (r1 * r1 + r1 * r2 + r2 * r2);
}

TEST(ImplantMesh, ParametricConeThroughItsObject3DText) {
  std::string text;
  ASSERT_TRUE(MakeParametricModelText(10, 2, 1.5, text));
  auto mesh = Adopt(Object3DFromString(text));
  ASSERT_TRUE(mesh);
  // The counts fit 128 side faces and two caps, with each rim's 128 points held twice. That is why
  // OpenEdges has to merge coincident points first.
  EXPECT_EQ(mesh->GetNumberOfPoints(), 4 * 128);
  EXPECT_EQ(mesh->GetNumberOfPolys(), 130);
  double bounds[6];
  mesh->GetBounds(bounds);
  EXPECT_NEAR(bounds[4], -5.0, 1e-6);
  EXPECT_NEAR(bounds[5], 5.0, 1e-6);
  EXPECT_NEAR(RadiusAt(mesh, 5.0), 2.0, 1e-5);
  EXPECT_NEAR(RadiusAt(mesh, -5.0), 1.5, 1e-5);
  EXPECT_EQ(OpenEdges(mesh), 0);
  // A 128-sided polygon covers about 0.04% less than its circle, well inside the 1% allowed. Faces
  // turned inwards would give a negative volume and fail here.
  EXPECT_NEAR(SignedVolume(mesh), FrustumVolume(10, 2, 1.5), 0.01 * FrustumVolume(10, 2, 1.5));
  EXPECT_NE(mesh->GetPointData()->GetArray("Normals"), nullptr);
  EXPECT_NE(mesh->GetPointData()->GetTCoords(), nullptr);

  // Each row sets one dimension to zero; the call must refuse it and leave the caller's text as it
  // was.
  std::string untouched = "old";
  const double zeros[3][3] = {{0, 2, 1.5}, {10, 0, 1.5}, {10, 2, 0}};
  for (const double* d : zeros) {
    EXPECT_FALSE(MakeParametricModelText(d[0], d[1], d[2], untouched));
    EXPECT_EQ(untouched, "old");
  }
  EXPECT_EQ(Adopt(Object3DFromString("<object3D><data3D>nonsense</data3D></object3D>")), nullptr);
}

// Gives each test its own library folder with empty Head and Body template folders. Logging is a
// global switch, so TearDown turns it back on for the tests that follow.
class ImplantTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxLog::EnableLogging(false);
    m_base = zdtest::MakeTempDir();
    fs::create_directories(m_base + "/Implant Template/Head");
    fs::create_directories(m_base + "/Implant Template/Body");
  }
  void TearDown() override { wxLog::EnableLogging(true); }
  // A closed cylinder of the given size centred on the origin, as a template or model file.
  void WriteCylinder(const std::string& path, double height, double width) {
    auto cylinder = Adopt(MakeCylinder(height, width));
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test reads it.
    std::ofstream(path, std::ios::binary) << Object3DToString(cylinder);
  }
  std::string m_base;
};

TEST_F(ImplantTemplateTest, HeadAloneGetsABodyFourTimesAsHighAndIsReshaped) {
  WriteCylinder(m_base + "/Implant Template/Head/collar.impl", 1.0, 3.0);
  std::string text;
  ASSERT_TRUE(CreateImplantModelFile("collar", 10, 2, 1.5, text, m_base, ""));
  auto mesh = Adopt(Object3DFromString(text));
  ASSERT_TRUE(mesh);
  double bounds[6];
  mesh->GetBounds(bounds);
  // The size comes from the arguments 10, 2 and 1.5, not from the collar, which is 1 high and 3
  // wide.
  EXPECT_NEAR(bounds[4], -5.0, 1e-4);
  EXPECT_NEAR(bounds[5], 5.0, 1e-4);
  EXPECT_NEAR(RadiusAt(mesh, 5.0), 2.0, 1e-3);
  EXPECT_NEAR(RadiusAt(mesh, -5.0), 1.5, 1e-3);
  EXPECT_GT(SignedVolume(mesh), 0.9 * FrustumVolume(10, 2, 1.5));
  EXPECT_LT(SignedVolume(mesh), 1.1 * FrustumVolume(10, 2, 1.5));

  // The preview uses the lone head as the whole model, scaled to the larger diameter.
  const double dimensions[3] = {4.0, 3.0, 10.0};
  auto preview = Adopt(BuildImplantModel("collar", dimensions, false, m_base, ""));
  ASSERT_TRUE(preview);
  preview->GetBounds(bounds);
  EXPECT_NEAR(bounds[1] - bounds[0], 4.0, 1e-3);
  EXPECT_NEAR(bounds[5] - bounds[4], 10.0, 1e-3);
  EXPECT_EQ(OpenEdges(preview), 0);
  EXPECT_GT(SignedVolume(preview), 0.0);
}

TEST_F(ImplantTemplateTest, HeadOverBodyAndModelFiles) {
  WriteCylinder(m_base + "/Implant Template/Head/h.impl", 2.0, 5.0);
  WriteCylinder(m_base + "/Implant Template/Body/b.impl", 8.0, 4.0);
  WriteCylinder(m_base + "/whole.impl", 3.0, 1.0);
  std::string text;
  // Head and body are 2 and 8 high, so the result has to be stretched to reach 12. Their widths of
  // 5 and 4 already match the radii 2.5 and 2 asked for.
  ASSERT_TRUE(CreateImplantModelFile("h,b", 12, 2.5, 2, text, m_base, ""));
  auto mesh = Adopt(Object3DFromString(text));
  ASSERT_TRUE(mesh);
  double bounds[6];
  mesh->GetBounds(bounds);
  EXPECT_NEAR(bounds[5] - bounds[4], 12.0, 1e-3);
  EXPECT_NEAR(RadiusAt(mesh, bounds[5]), 2.5, 1e-3);
  EXPECT_NEAR(RadiusAt(mesh, bounds[4]), 2.0, 1e-3);
  EXPECT_GT(SignedVolume(mesh), 0.0);

  // A model file is handed over as it is stored, whatever the dimensions.
  ASSERT_TRUE(CreateImplantModelFile("whole", 12, 2.5, 2, text, m_base, ""));
  auto whole = Adopt(Object3DFromString(text));
  ASSERT_TRUE(whole);
  whole->GetBounds(bounds);
  EXPECT_NEAR(bounds[5] - bounds[4], 3.0, 1e-4);
  EXPECT_NEAR(bounds[1] - bounds[0], 1.0, 1e-4);
  // Unknown names fall back to the parametric shape.
  ASSERT_TRUE(CreateImplantModelFile("nothing", 12, 2.5, 2, text, m_base, ""));
  auto cone = Adopt(Object3DFromString(text));
  ASSERT_TRUE(cone);
  // The same polygon count as in the parametric test identifies the fallback cone.
  EXPECT_EQ(cone->GetNumberOfPolys(), 130);
  // Names never leave the library folder.
  EXPECT_EQ(FindTemplateFile("../whole", m_base + "/Implant Template/Head"), "");
}

TEST_F(ImplantTemplateTest, TemplateNamesSplitAndResolve) {
  WriteCylinder(m_base + "/Implant Template/Body/b1.impl", 8.0, 4.0);
  WriteCylinder(m_base + "/Implant Template/Body/b2.impl", 8.0, 4.0);
  WriteCylinder(m_base + "/Implant Template/Head/h.stl", 1.0, 4.0);
  // The question marks show which outputs are written: with two body files and no head, head keeps
  // its mark and body ends as the later name, b2.
  std::string head = "?", body = "?";
  ResolveTemplateNames(ImplantTemplatePaths(m_base, "b1", "b2"), head, body);
  EXPECT_EQ(head, "?");
  EXPECT_EQ(body, "b2");
  head.clear();
  // Body still holds b2 here, so b1 proves that it is overwritten. The head keeps the .stl ending
  // it was asked for with.
  ResolveTemplateNames(ImplantTemplatePaths(m_base, "h.stl,b1"), head, body);
  EXPECT_EQ(head, "h.stl");
  EXPECT_EQ(body, "b1");
  EXPECT_EQ(MakeTemplateName("h", ""), "h");
  EXPECT_EQ(MakeTemplateName("h", "b"), "h,b");
  EXPECT_EQ(SplitNamePair("a,b"), std::make_pair(std::string("a"), std::string("b")));
  EXPECT_EQ(SplitNamePair("a"), std::make_pair(std::string("a"), std::string()));
}

}  // namespace
