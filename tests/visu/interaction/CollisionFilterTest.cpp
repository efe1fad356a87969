// Contacts between triangle surfaces, checked against the toolkit's own collision filter: the
// same contacting cell pairs and segments along the common line; disjoint inputs, colouring,
// coplanar triangles and the property limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include <vtkCollisionDetectionFilter.h>
#include <vtkIdTypeArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTriangleFilter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkCellData.h>

#include "visu/interaction/CollisionDetectionFilter.h"

namespace {

// The plane source makes quads, so its output is split into triangles for the collision filters.
// The deep copy leaves a surface that stands on its own once the local triangle filter is
// destroyed on return.
vtkSmartPointer<vtkPolyData> Triangulated(vtkAlgorithm* source) {
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(source->GetOutputPort());
  triangles->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(triangles->GetOutput());
  return out;
}

// The parallelogram spanned by the edges o-p1 and o-p2. A resolution n gives n * n quads, hence 2
// * n * n triangles: 18 for n = 3.
vtkSmartPointer<vtkPolyData> Plane(const double o[3], const double p1[3], const double p2[3],
                                   int resolution) {
  vtkNew<vtkPlaneSource> plane;
  plane->SetOrigin(o[0], o[1], o[2]);
  plane->SetPoint1(p1[0], p1[1], p1[2]);
  plane->SetPoint2(p2[0], p2[1], p2[2]);
  plane->SetResolution(resolution, resolution);
  return Triangulated(plane);
}

// Pairs up the k-th entries of both arrays, so b needs at least as many values as a. The set makes
// the comparison independent of the order in which a filter finds its contacts.
std::set<std::pair<vtkIdType, vtkIdType>> Pairs(vtkIdTypeArray* a, vtkIdTypeArray* b) {
  std::set<std::pair<vtkIdType, vtkIdType>> out;
  for (vtkIdType k = 0; k < a->GetNumberOfTuples(); ++k) out.insert({a->GetValue(k), b->GetValue(k)});
  return out;
}

}  // namespace

TEST(CollisionFilter, SameContactsAsTheToolkitFilter) {
  // Two crossing square planes (x = 0 and y = 0.3) and a sphere cut by a plane.
  const double o0[3] = {0, -5, -5}, a0[3] = {0, 5, -5}, b0[3] = {0, -5, 5};
  // y = 0.3 runs between the first plane's grid rows at -1.67 and 1.67, while x = 0 falls exactly
  // on a grid line of this plane at resolution 4 (-5 + 2 * 2.5).
  const double o1[3] = {-5, 0.3, -5}, a1[3] = {5, 0.3, -5}, b1[3] = {-5, 0.3, 5};
  vtkNew<vtkSphereSource> sphere;
  sphere->SetRadius(4);
  sphere->SetThetaResolution(24);
  sphere->SetPhiResolution(16);
  struct Case {
    vtkSmartPointer<vtkPolyData> first, second;
  } cases[] = {{Plane(o0, a0, b0, 3), Plane(o1, a1, b1, 4)},
               {Triangulated(sphere), Plane(o1, a1, b1, 6)}};
  for (const Case& c : cases) {
    vtkNew<CCollisionDetectionFilter> ours;
    ours->SetInput(0, c.first);
    ours->SetInput(1, c.second);
    ours->Update();
    vtkNew<vtkCollisionDetectionFilter> reference;
    // The toolkit filter takes a transform for each input; identities keep both surfaces where
    // they are.
    vtkNew<vtkMatrix4x4> identity0, identity1;
    reference->SetInputData(0, c.first);
    reference->SetInputData(1, c.second);
    reference->SetMatrix(0, identity0);
    reference->SetMatrix(1, identity1);
    // Every contact is needed, as the full sets of pairs are compared below.
    reference->SetCollisionModeToAllContacts();
    reference->Update();
    // Without this, two empty sets would compare equal and the case would pass without a single
    // contact.
    ASSERT_GT(ours->GetNumberOfContacts(), 0);
    EXPECT_EQ(Pairs(ours->GetContactCells(0), ours->GetContactCells(1)),
              Pairs(reference->GetContactCells(0), reference->GetContactCells(1)));
    // One segment per contact, lying in both surfaces (here: on the plane y = 0.3).
    vtkPolyData* lines = ours->GetOutput(2);
    EXPECT_EQ(lines->GetNumberOfLines(), ours->GetNumberOfContacts());
    // Segments do not share end points, so each contact adds two points of its own.
    EXPECT_EQ(lines->GetNumberOfPoints(), 2 * ours->GetNumberOfContacts());
    for (vtkIdType i = 0; i < lines->GetNumberOfPoints(); ++i)
      EXPECT_NEAR(lines->GetPoint(i)[1], 0.3, 1e-5);
  }
}

TEST(CollisionFilter, DisjointInputsColouringAndLimits) {
  const double o0[3] = {0, 0, 0}, a0[3] = {1, 0, 0}, b0[3] = {0, 1, 0};
  const double o1[3] = {0, 0, 5}, a1[3] = {1, 0, 5}, b1[3] = {0, 1, 5};
  // The plane x = 0.5 reaches past the unit square on all sides and cuts it from y = 0 to y = 1.
  const double o2[3] = {0.5, -1, -1}, a2[3] = {0.5, 2, -1}, b2[3] = {0.5, -1, 2};
  auto first = Plane(o0, a0, b0, 1), far = Plane(o1, a1, b1, 1), across = Plane(o2, a2, b2, 1);
  vtkNew<CCollisionDetectionFilter> f;
  f->SetInput(0, first);
  f->SetInput(1, far);
  f->GenerateScalarsOn();
  f->SetOpacity(0.5f);
  f->Update();
  EXPECT_EQ(f->GetNumberOfContacts(), 0);
  EXPECT_EQ(f->GetOutput(2)->GetNumberOfPoints(), 0);
  auto* colours = vtkUnsignedCharArray::SafeDownCast(f->GetOutput(0)->GetCellData()->GetScalars());
  ASSERT_NE(colours, nullptr);
  // Four components a cell, the fourth being alpha: cell 1 has it at index 7. With no contact at
  // all the cells stay opaque despite the opacity of 0.5.
  for (vtkIdType c = 0; c < colours->GetNumberOfTuples(); ++c)
    EXPECT_EQ(colours->GetValue(4 * c + 3), 255);

  // A crossing plane: contacting cells opaque, the others at alpha 127.
  f->SetInput(1, across);
  f->Update();
  ASSERT_GT(f->GetNumberOfContacts(), 0);
  // Fetched again, since the update may have put another array in the output.
  colours = vtkUnsignedCharArray::SafeDownCast(f->GetOutput(0)->GetCellData()->GetScalars());
  // A cell can take part in several contacts, but its colour only depends on whether it has one.
  std::set<vtkIdType> touched;
  for (vtkIdType k = 0; k < f->GetNumberOfContacts(); ++k)
    touched.insert(f->GetContactCells(0)->GetValue(k));
  // 0.5 * 255 = 127.5, expected as 127 after truncation.
  for (vtkIdType c = 0; c < colours->GetNumberOfTuples(); ++c)
    EXPECT_EQ(colours->GetValue(4 * c + 3), touched.count(c) ? 255 : 127) << c;

  // Opacity is clamped to 1.
  f->SetOpacity(2.0f);
  EXPECT_EQ(f->GetOpacity(), 1.0f);
  // Only 0 and 1 are valid input and contact indices, whereas output 2 exists and holds the
  // segments.
  EXPECT_EQ(f->GetInput(2), nullptr);
  EXPECT_EQ(f->GetContactCells(2), nullptr);
  EXPECT_EQ(f->GetInput(0), first.Get());
  // A setter marks the filter modified only when its value changes.
  f->SetCellTolerance(0.25);
  // Taken after the first call, so the repeated value must leave it as it is and 0.5 must raise
  // it.
  const vtkMTimeType stamp = f->GetMTime();
  f->SetCellTolerance(0.25);
  EXPECT_EQ(f->GetMTime(), stamp);
  EXPECT_FLOAT_EQ(f->GetCellTolerance(), 0.25f);
  f->SetCellTolerance(0.5);
  EXPECT_GT(f->GetMTime(), stamp);
}

TEST(CollisionFilter, TriangleTests) {
  const double p1[3] = {0, 0, 0}, p2[3] = {4, 0, 0}, p3[3] = {0, 4, 0};
  // nearVertex is about 0.071 away from the vertex (4, 0, 0), which is 0.005 squared. The
  // tolerance is a squared distance: 0.001 rejects the point and 0.01 accepts it, though 0.01 is
  // less than the plain distance.
  const double inside[3] = {1, 1, 0}, outside[3] = {3, 3, 0}, nearVertex[3] = {4.05, 0.05, 0};
  EXPECT_TRUE(CCollisionDetectionFilter::PointInTriangle(inside, p1, p2, p3, 0));
  EXPECT_FALSE(CCollisionDetectionFilter::PointInTriangle(outside, p1, p2, p3, 0));
  EXPECT_FALSE(CCollisionDetectionFilter::PointInTriangle(nearVertex, p1, p2, p3, 0.001));
  EXPECT_TRUE(CCollisionDetectionFilter::PointInTriangle(nearVertex, p1, p2, p3, 0.01));
  // Coplanar overlapping triangles meet through their edges.
  double P[9] = {0, 0, 0, 4, 0, 0, 0, 4, 0}, Q[9] = {1, -1, 0, 5, 3, 0, 1, 3, 0};
  // Bounds go as min and max for x, then y, then z, and must match the vertices: Q spans 1 to 5 in
  // x and -1 to 3 in y.
  double bP[6] = {0, 4, 0, 4, 0, 0}, bQ[6] = {1, 5, -1, 3, 0, 0};
  double x1[3], x2[3];
  // Both triangles lie in z = 0, so their planes have no single common line. Q's edge along x = 1
  // enters P at (1, 0), for example.
  EXPECT_TRUE(CCollisionDetectionFilter::IntersectPolygons(3, P, bP, 3, Q, bQ, 0, x1, x2));
  // Parallel planes never meet.
  double R[9] = {0, 0, 1, 4, 0, 1, 0, 4, 1}, bR[6] = {0, 4, 0, 4, 1, 1};
  // R is P moved up to z = 1: the same outline in x and y, so only the gap in z keeps them apart.
  EXPECT_FALSE(CCollisionDetectionFilter::IntersectPolygons(3, P, bP, 3, R, bR, 0, x1, x2));
}
