// Identity, appearance and exchange records of graphic objects; items and their geometry.
#include <gtest/gtest.h>

#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkTransform.h>

#include <cmath>
#include <memory>

#include "visu/interaction/Measure3D.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The smallest kind: one item, an optional transform.
class OneItemObject : public CGraphicObject {
 public:
  OneItemObject() { m_item = CGraphicItem::New(); }
  ~OneItemObject() override { delete m_item; }
  std::unique_ptr<CGraphicItem*[]> GetItems() override { return MakeItemArray(&m_item, 1); }
  int GetItemCount() override { return 1; }
  void UseTransform(vtkTransform* t) { m_transform = t; }
  CGraphicItem* m_item = nullptr;
};

}  // namespace

TEST(GraphicObject, IdsAreConsecutiveAndNeverReused) {
  OneItemObject a;
  const int expected = a.GetId();
  int secondId = 0;
  {
    OneItemObject b;
    secondId = b.GetId();
  }
  OneItemObject c;
  EXPECT_EQ(a.GetId(), expected);
  EXPECT_EQ(secondId, expected + 1);
  EXPECT_EQ(c.GetId(), expected + 2);
  EXPECT_GE(a.GetId(), 1);
}

TEST(GraphicObject, NewObjectFillsARecordWithItsDefaults) {
  OneItemObject o;
  o.SetType(12);
  o.SetPipelineType(5);
  CImplantObjectContainer record;
  record.id = -7;
  o.ToContainer(record);
  EXPECT_EQ(record.id, o.GetId());
  EXPECT_EQ(record.objectType, 12);
  EXPECT_EQ(record.pipelineType, 5);
  EXPECT_TRUE(record.active);
  EXPECT_TRUE(record.visible);
  EXPECT_DOUBLE_EQ(record.r, 1.0);
  EXPECT_DOUBLE_EQ(record.g, 1.0);
  EXPECT_DOUBLE_EQ(record.b, 1.0);
  // The kind's own fields are not touched by the base.
  EXPECT_DOUBLE_EQ(record.matrix[0], 1.0);
  EXPECT_DOUBLE_EQ(record.matrix[1], 0.0);
  EXPECT_DOUBLE_EQ(record.height, 1.0);

  o.SetColor(0.25, 0.5, 0.75);
  o.SetVisible(false);
  o.SetActive(false);
  o.ToContainer(record);
  EXPECT_FALSE(record.active);
  EXPECT_FALSE(record.visible);
  EXPECT_DOUBLE_EQ(record.b, 0.75);
}

TEST(GraphicObject, SpacingPositionAndSectionDefaults) {
  OneItemObject o;
  EXPECT_FALSE(o.IsSpacingSet());
  const double spacing[3] = {0.3, 0.3, 0.5};
  EXPECT_EQ(o.SetSpacing(spacing), spacing);
  EXPECT_TRUE(o.IsSpacingSet());
  EXPECT_DOUBLE_EQ(o.GetSpacing()[2], 0.5);

  double p[3] = {9, 9, 9};
  o.GetPosition(p);
  EXPECT_DOUBLE_EQ(p[0] + p[1] + p[2], 0.0);
  vtkNew<vtkTransform> t;
  t->Translate(1, 2, 3);
  t->RotateZ(30);
  o.UseTransform(t);
  o.GetPosition(p);
  EXPECT_DOUBLE_EQ(p[0], 1.0);
  EXPECT_DOUBLE_EQ(p[1], 2.0);
  EXPECT_DOUBLE_EQ(p[2], 3.0);
  o.UseTransform(nullptr);

  vtkNew<vtkPolyData> untouched;
  EXPECT_FALSE(o.IntersectWithView(nullptr, nullptr, nullptr));

  auto items = o.GetItems();
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items[0], o.m_item);
  EXPECT_EQ(items[1], nullptr);
}

TEST(GraphicItem, HoldsOneReferenceOfItsGeometry) {
  CGraphicItem* item = CGraphicItem::New();
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetPolyData(), nullptr);
  EXPECT_EQ(item->kind, 0);
  EXPECT_EQ(item->index, -1);
  EXPECT_EQ(item->shown, 1);
  EXPECT_DOUBLE_EQ(item->color[1], 1.0);
  vtkNew<vtkPolyData> data;
  item->SetPolyData(data);
  EXPECT_EQ(data->GetReferenceCount(), 2);
  item->SetPolyData(data);
  EXPECT_EQ(data->GetReferenceCount(), 2);
  delete item;
  EXPECT_EQ(data->GetReferenceCount(), 1);
}

// The point markers of the objects are one shape: an unfilled circle of radius 0.5 about the
// origin (a glyph of scale 1), which the views scale.
TEST(GraphicObject, PointMarkersAreUnfilledCirclesOfRadiusOneHalf) {
  std::unique_ptr<CImplant> implant(CreateImplantObject(e_Implant));
  std::unique_ptr<CRootCanal> canal(CRootCanal::New());
  std::unique_ptr<CResample> resample(CResample::New());
  std::unique_ptr<CMeasure3D> measure(CMeasure3D::New(e_Measure3D_Polyline));
  ASSERT_TRUE(implant && canal && resample && measure);
  const struct {
    const char* name;
    vtkPolyDataMapper* mapper;
  } markers[] = {{"implant", implant->GetMarkerMapper()},
                 {"root canal", canal->GetMarkerMapper()},
                 {"resample", resample->GetMarkerMapper()},
                 {"3D measure", measure->GetMarkerMapper()}};
  for (const auto& m : markers) {
    SCOPED_TRACE(m.name);
    ASSERT_NE(m.mapper, nullptr);
    vtkPolyData* shape = m.mapper->GetInput();
    ASSERT_NE(shape, nullptr);
    ASSERT_GE(shape->GetNumberOfPoints(), 8);
    EXPECT_EQ(shape->GetNumberOfPolys(), 0);
    EXPECT_GT(shape->GetNumberOfLines(), 0);
    for (vtkIdType i = 0; i < shape->GetNumberOfPoints(); ++i) {
      const double* p = shape->GetPoint(i);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 0.5, 1e-6) << i;
      EXPECT_DOUBLE_EQ(p[2], 0.0);
    }
  }
}

// On voxels twice as thick as they are wide, an implant turned in millimetres stays rigid: its
// model's top goes where the turn takes it in the scene, and its axis ends keep their distance
// from the centre in millimetres (half the height plus 2 mm).
TEST(GraphicObject, AnImplantTurnedInTheSceneStaysRigidOnThickVoxels) {
  std::unique_ptr<CImplant> implant(CreateImplantObject(e_Implant));
  ASSERT_TRUE(implant);
  const double spacing[3] = {0.5, 0.5, 1.0};
  implant->SetSpacing(spacing);
  vtkNew<vtkPolyData> model;
  ASSERT_TRUE(implant->SetGeometry(model, 10.0, 2.0, 2.0));
  const double place[16] = {1, 0, 0, 40, 0, 1, 0, 40, 0, 0, 1, 20, 0, 0, 0, 1};
  implant->SetMatrix(place);
  const double xAxis[3] = {1, 0, 0};
  for (double angle : {30.0, 60.0, 90.0}) {
    SCOPED_TRACE(angle);
    implant->SetMatrix(place);
    implant->RotateInScene(angle, xAxis);
    // The model's point 5 mm up its axis, in millimetres from the centre.
    // (The stored matrix places the model in voxel units.)
    double c[16], voxel[3];
    implant->GetMatrixForContainer(c);
    const double top[3] = {0, 0, 5 / spacing[2]};
    for (int r = 0; r < 3; ++r) voxel[r] = c[4 * r] * top[0] + c[4 * r + 1] * top[1] + c[4 * r + 2] * top[2] + c[4 * r + 3];
    const double mm[3] = {(voxel[0] - 40) * 0.5, (voxel[1] - 40) * 0.5, (voxel[2] - 20) * 1.0};
    const double a = angle * M_PI / 180;
    EXPECT_NEAR(mm[0], 0.0, 1e-9);
    EXPECT_NEAR(mm[1], -5 * std::sin(a), 1e-9);
    EXPECT_NEAR(mm[2], 5 * std::cos(a), 1e-9);
    const double* end = implant->GetAxisEndItem(0)->position;
    const double reach = std::hypot((end[0] - 40) * 0.5, (end[1] - 40) * 0.5, (end[2] - 20) * 1.0);
    EXPECT_NEAR(reach, 7.0, 1e-9);
  }
}
