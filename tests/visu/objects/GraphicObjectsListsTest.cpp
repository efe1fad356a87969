// The two-way maps, the object lists with plain props, and the implant and 3D surface objects
// with their frames and exchange records.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCubeSource.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuNotification.h"
#include "visu/objects/GenericObject3D.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/IntersectionDashboard.h"
#include "visu/objects/Object3DXml.h"
// The data model's row relations use the same maps: both headers meet in one program.
#include "datamodel/DataRelation.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Update() runs the source, since its output stays empty until then. The returned smart pointer
// holds its own reference, so the cube outlives the local source. The cube is centred on the
// origin, as is VTK's default.
vtkSmartPointer<vtkPolyData> Cube(double size) {
  auto c = vtkSmartPointer<vtkCubeSource>::New();
  c->SetXLength(size);
  c->SetYLength(size);
  c->SetZLength(size);
  c->Update();
  return c->GetOutput();
}

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

TEST(TwoWayMaps, OneToManyBimapAndManyToMany) {
  // The maps are exercised with addresses alone: the integers only supply distinct pointers, and
  // their values play no part.
  int a = 0, b = 0, p1 = 0, p2 = 0, p3 = 0;
  ZenaraDental::onetonmap<int*, int*> one;
  EXPECT_TRUE(one.Insert(&a, &p1));
  EXPECT_TRUE(one.Insert(&a, &p2));
  EXPECT_FALSE(one.Insert(&b, &p1));  // a prop belongs to one item: the first keeps it
  int* owner = nullptr;
  ASSERT_TRUE(one.FindKey(&p1, owner));
  EXPECT_EQ(owner, &a);
  std::set<int*> values;
  EXPECT_TRUE(one.Find(&a, values));
  EXPECT_EQ(values.size(), 2u);
  EXPECT_TRUE(one.EraseValue(&p2));
  EXPECT_FALSE(one.EraseValue(&p2));
  // Erasing the key has to clear both directions. The remaining value p1 can then no longer be
  // traced back to a, and it is free to be linked to b further down.
  EXPECT_TRUE(one.EraseKey(&a));
  EXPECT_FALSE(one.Find(&a, values));
  EXPECT_FALSE(one.FindKey(&p1, owner));
  // The values of a key come back in the order they were linked (the row relations' order).
  ASSERT_TRUE(one.Insert(&b, &p3));
  ASSERT_TRUE(one.Insert(&b, &p1));
  // Values() returns a vector in link order, p3 before p1, whereas Find() fills a std::set, which
  // sorts by address and loses that order.
  EXPECT_EQ(one.Values(&b), (std::vector<int*>{&p3, &p1}));
  EXPECT_TRUE(one.EraseKey(&b));

  ZenaraDental::bimap<int*, int*> bi;
  EXPECT_TRUE(bi.Insert(&a, &p1));
  // One key holds one value here: the second insert is refused and does not replace p1, as the
  // final set of values confirms.
  EXPECT_FALSE(bi.Insert(&a, &p2));
  // A value held by another key is refused without leaving half a pair behind.
  EXPECT_FALSE(bi.Insert(&b, &p1));
  EXPECT_EQ(bi.forward.size(), 1u);
  EXPECT_EQ(bi.forward.count(&b), 0u);
  // The set held p1 and p2 earlier in the test, so the exact comparison also requires that no
  // leftover p2 is in it by now.
  bi.GetAllValues(values);
  EXPECT_EQ(values, std::set<int*>{&p1});
  EXPECT_TRUE(bi.EraseKey(&a));
  EXPECT_FALSE(bi.EraseKey(&a));

  ZenaraDental::ntonmap<int*, int*> many;
  EXPECT_TRUE(many.Insert(&p1, &a));
  EXPECT_TRUE(many.Insert(&p1, &b));
  EXPECT_TRUE(many.Insert(&p3, &a));
  EXPECT_FALSE(many.Insert(&p1, &a));  // an existing pair adds nothing
  EXPECT_EQ(many.forward.size(), 3u);
  EXPECT_TRUE(many.EraseKey(&p1));  // gone from every view
  // Of the three pairs p1-a, p1-b and p3-a, erasing p1 takes two, so only p3-a is left, and both
  // directions must agree on that.
  EXPECT_EQ(many.forward.size(), 1u);
  EXPECT_EQ(many.reverse.size(), 1u);
  EXPECT_FALSE(many.EraseKey(&p1));
}

TEST(TwoWayMaps, OneDefinitionServesTheRowRelationsAndTheObjectLists) {
  using ZenaraDental::DataModule::DataRow;
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument. The check is on type identity, so a second, look-alike map definition would fail it.
  EXPECT_TRUE((std::is_same<PropMap, ZenaraDental::onetonmap<CGraphicItem*, vtkProp3D*>>::value));
  EXPECT_TRUE((std::is_same<Actor2DMap, ZenaraDental::bimap<CGraphicItem*, vtkActor2D*>>::value));
  // The relations' own operations on the shared one-to-one map.
  ZenaraDental::bimap<DataRow*, DataRow*> links;
  int r1 = 0, r2 = 0;
  // No DataRow exists behind these pointers. They are only handles for the map to compare and must
  // not be dereferenced.
  auto* parent = reinterpret_cast<DataRow*>(&r1);
  auto* child = reinterpret_cast<DataRow*>(&r2);
  ASSERT_TRUE(links.Insert(parent, child));
  EXPECT_TRUE(links.EraseValue(child));
  EXPECT_FALSE(links.EraseValue(child));
  EXPECT_TRUE(links.forward.empty());
}

TEST(IntersectionDashboard, StatesPerObjectAndView) {
  CIntersectionDashboard d;
  CGenericObject3D* seg = CGenericObject3D::New(15);
  CImplant* implant = CreateImplantObject(12);
  // Made-up window addresses serve as view keys; the dashboard must not dereference them. A pair
  // without a stored state reads as 0.
  auto* v1 = reinterpret_cast<CPipelineWnd*>(0x10);
  auto* v2 = reinterpret_cast<CPipelineWnd*>(0x20);
  EXPECT_EQ(d.GetState(seg, v1), 0);
  EXPECT_FALSE(d.SetState(nullptr, v1, 1));
  EXPECT_TRUE(d.SetState(seg, v1, 1));
  EXPECT_TRUE(d.SetState(implant, v1, 2));
  EXPECT_TRUE(d.SetState(implant, v2, 3));
  // The second argument limits the removal to one object type: the type 15 object loses its state
  // in this view, while the implant of type 12 keeps its 2.
  EXPECT_TRUE(d.RemoveView(v1, 15));
  EXPECT_EQ(d.GetState(seg, v1), 0);
  EXPECT_EQ(d.GetState(implant, v1), 2);
  // Removing an object drops its states in the views still holding one, so the 3 stored for the
  // second view reads as 0 again.
  EXPECT_TRUE(d.RemoveObject(implant));
  EXPECT_EQ(d.GetState(implant, v2), 0);
  delete seg;
  delete implant;
}

TEST(GraphicObjectsLists, FamiliesFindAndRemoveWithPlainProps) {
  CGraphicObjectsLists lists(nullptr);
  CImplant* implant = CreateImplantObject(e_Implant_Cylinder);
  CGenericObject3D* seg = CGenericObject3D::New(15);
  CGenericObject3D* other = CGenericObject3D::New(12);
  ASSERT_TRUE(implant && seg && other);
  lists.AddImplant(implant);
  lists.AddSegmentation(seg);
  lists.AddSegmentation(other);  // not a segmentation row: not kept
  GraphicObjectList out;
  EXPECT_FALSE(lists.GetItems(0, out));
  ASSERT_TRUE(lists.GetItems(13, out));  // row 13 means the implant family
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out.front(), implant);
  // The same list still holds the implant from the previous call. A size of 1 therefore means that
  // GetItems replaces the contents instead of appending, and also that the refused type 12 object
  // is absent.
  ASSERT_TRUE(lists.GetItems(15, out));
  EXPECT_EQ(out.size(), 1u);
  // Row 0 finds the object by its id here, although GetItems refuses row 0. With a row given, the
  // object must belong to it.
  EXPECT_EQ(lists.FindObject(seg->GetId(), 0), seg);
  EXPECT_EQ(lists.FindObject(seg->GetId(), 12), nullptr);
  EXPECT_EQ(lists.FindObject(implant->GetId(), 13), implant);

  // Props registered for the items answer picks, colours and visibility.
  auto body = vtkSmartPointer<vtkActor>::New();
  auto axis = vtkSmartPointer<vtkActor>::New();
  auto segBody = vtkSmartPointer<vtkActor>::New();
  EXPECT_TRUE(lists.RegisterProp(implant->GetBodyItem(), body, nullptr));
  EXPECT_TRUE(lists.RegisterProp(implant->GetAxisItem(), axis, nullptr));
  EXPECT_FALSE(lists.RegisterProp(implant->GetCentreItem(), body, nullptr));  // already owned
  EXPECT_TRUE(lists.RegisterProp(seg->GetBodyItem(), segBody, nullptr));
  EXPECT_EQ(lists.FindItemOfProp(body), implant->GetBodyItem());
  EXPECT_EQ(lists.FindItemOfProp(segBody), seg->GetBodyItem());

  ViewList views;
  const double red[3] = {1, 0, 0};
  EXPECT_TRUE(lists.SetObjectColor(seg->GetId(), 15, red, views));
  // Green shows the change: a new vtkProperty is white, so its red is 1 before and after.
  EXPECT_DOUBLE_EQ(segBody->GetProperty()->GetColor()[1], 0.0);
  EXPECT_DOUBLE_EQ(seg->GetBodyItem()->color[0], 1.0);
  EXPECT_FALSE(lists.SetObjectColor(12345678, 15, red, views));

  EXPECT_TRUE(lists.SetObjectVisibility(seg->GetId(), 15, false, views));
  EXPECT_EQ(segBody->GetVisibility(), 0);
  EXPECT_EQ(segBody->GetPickable(), 0);
  // Hidden family: showing the object only sets its flag.
  EXPECT_TRUE(lists.SetFamilyVisibility(15, false, views));
  EXPECT_TRUE(lists.SetObjectVisibility(seg->GetId(), 15, true, views));
  EXPECT_TRUE(seg->IsVisible());
  EXPECT_EQ(segBody->GetVisibility(), 0);
  // A prop shows only when both the object's flag and the family's flag are on. The object was
  // switched on while its family was hidden, so its prop appears only now.
  EXPECT_TRUE(lists.SetFamilyVisibility(15, true, views));
  EXPECT_EQ(segBody->GetVisibility(), 1);
  EXPECT_FALSE(lists.SetFamilyVisibility(0, true, views));

  // Implant handles: the axis follows the shown flag, never pickable.
  lists.ShowObjectHandles(implant, true, false);
  EXPECT_EQ(implant->GetAxisItem()->shown, 1);
  EXPECT_EQ(axis->GetVisibility(), 1);
  EXPECT_EQ(axis->GetPickable(), 0);
  lists.ShowObjectHandles(implant, false, false);
  EXPECT_EQ(axis->GetVisibility(), 0);

  // The id is read before the removal, because the implant pointer must not be used afterwards.
  const int implantId = implant->GetId();
  EXPECT_TRUE(lists.RemoveObjectById(implantId, 12, views));
  EXPECT_EQ(lists.FindItemOfProp(body), nullptr);
  EXPECT_FALSE(lists.RemoveObjectById(implantId, 12, views));
  lists.DeleteAll(views);
  // An emptied family still returns true with an empty list; false is the answer for an unknown
  // row such as 0.
  ASSERT_TRUE(lists.GetItems(15, out));
  EXPECT_TRUE(out.empty());
  // The lists refused this object, so it is still the test's to delete. The other two were left to
  // RemoveObjectById and DeleteAll.
  delete other;
}

TEST(ImplantObject, SizesFramesAndAxis) {
  EXPECT_EQ(CreateImplantObject(11), nullptr);
  CImplant* implant = CreateImplantObject(e_Implant);
  ASSERT_NE(implant, nullptr);
  EXPECT_EQ(implant->GetItemCount(), 5);
  auto items = implant->GetItems();
  EXPECT_EQ(items[0], implant->GetBodyItem());
  // The item array is one longer than the item count and ends with a null pointer.
  EXPECT_EQ(items[5], nullptr);
  const double spacing[3] = {0.2, 0.2, 0.25};
  implant->SetSpacing(spacing);
  vtkSmartPointer<vtkPolyData> model = Cube(2.0);
  EXPECT_FALSE(implant->SetGeometry(model, 0.0, 2.0, 1.5));
  EXPECT_FALSE(implant->SetGeometry(nullptr, 10, 2.0, 1.5));
  ASSERT_TRUE(implant->SetGeometry(model, 10.0, 2.0, 1.5));
  // Height is divided by the z spacing, 10 / 0.25 = 40, and the radii by the in-plane spacing, 2 /
  // 0.2 = 10 and 1.5 / 0.2 = 7.5.
  EXPECT_DOUBLE_EQ(implant->GetHeightVox(), 40.0);
  EXPECT_DOUBLE_EQ(implant->GetTopRadiusVox(), 10.0);
  EXPECT_DOUBLE_EQ(implant->GetBottomRadiusVox(), 7.5);
  // A refused size must leave the earlier geometry as it was, so the height stays at 40 voxels.
  EXPECT_FALSE(implant->SetGeometry(model, -1.0, 2.0, 1.5));
  EXPECT_DOUBLE_EQ(implant->GetHeightVox(), 40.0);
  // The axis spans 2 x (2 / 0.25 + 20) voxels.
  const double* a = implant->GetAxisEndItem(0)->position;
  const double* b = implant->GetAxisEndItem(1)->position;
  EXPECT_NEAR(a[2] - b[2], 56.0, 1e-9);

  // The application's matrix comes back unchanged (T S = M).
  double m[16] = {0, -1, 0, 30, 1, 0, 0, 40, 0, 0, 1, 50, 0, 0, 0, 1};
  // The matrix is row-major with its translation in elements 3, 7 and 11. For an implant that
  // translation is already in voxels, so GetPosition returns 30 without dividing by the spacing.
  implant->SetMatrix(m);
  double p[3];
  implant->GetPosition(p);
  EXPECT_DOUBLE_EQ(p[0], 30);
  EXPECT_DOUBLE_EQ(implant->GetCentreItem()->position[2], 50);
  CImplantObjectContainer record;
  implant->ToImplantContainer(record);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(record.matrix[i], m[i], 1e-12) << i;
  // Sizes go back to millimetres in the record: 40 voxels x 0.25 gives 10 again.
  EXPECT_NEAR(record.height, 10.0, 1e-12);
  EXPECT_NEAR(record.topRadius, 2.0, 1e-12);
  EXPECT_NEAR(record.bottomRadius, 1.5, 1e-12);

  // Moving to the same place changes nothing; a zero angle only recomputes the axis.
  implant->SetPosition(30, 40, 50);
  implant->Rotate(0.0, 1, 0, 0);
  implant->ToImplantContainer(record);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(record.matrix[i], m[i], 1e-12) << i;
  // A quarter turn about x through the implant's own position keeps the position.
  implant->Rotate(90.0, 1, 0, 0);
  implant->GetPosition(p);
  EXPECT_NEAR(p[1], 40, 1e-9);
  double axisDir[3];
  implant->GetAxis(axisDir);
  // The axis is not normalised, so its length carries the voxel scale. Taking the absolute value
  // leaves open which way along y it points.
  EXPECT_NEAR(std::abs(axisDir[1]), 4.0, 1e-9);  // z scaled by 1 / 0.25, now along y
  delete implant;
}

TEST(GenericObject3DObject, MatrixConventionAndRecord) {
  CGenericObject3D* object = CGenericObject3D::New(15);
  ASSERT_NE(object, nullptr);
  const double spacing[3] = {0.5, 0.5, 1.0};
  object->SetSpacing(spacing);
  EXPECT_FALSE(object->SetPolyData(nullptr));
  // The temporary smart pointer ends with this statement, so the object must hold its own
  // reference to the cube.
  ASSERT_TRUE(object->SetPolyData(Cube(1.0)));
  double m[16] = {1, 0.25, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
  // Unlike the implant's, this translation is given in millimetres: 10 / 0.5 = 20, 20 / 0.5 = 40
  // and 30 / 1 = 30 voxels. The 0.25 is a shear, so the round trip is tested on more than a rigid
  // placement.
  object->SetMatrix(m);
  double back[16];
  object->GetMatrixForContainer(back);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(back[i], m[i], 1e-12) << i;
  double p[3];
  object->GetPosition(p);
  EXPECT_DOUBLE_EQ(p[0], 20);  // translation in voxels
  EXPECT_DOUBLE_EQ(p[1], 40);
  EXPECT_DOUBLE_EQ(p[2], 30);
  object->SetOpacity(0.4);
  object->SetColor(0.1, 0.2, 0.3);
  CGenericObject3DContainer record;
  // One call fills both the common fields, such as colour and type, and this kind's own opacity.
  object->ToObject3DContainer(record);
  EXPECT_DOUBLE_EQ(record.opacity, 0.4);
  EXPECT_DOUBLE_EQ(record.g, 0.2);
  EXPECT_EQ(record.objectType, 15);
  EXPECT_DOUBLE_EQ(object->GetBodyItem()->color[2], 0.3);
  EXPECT_FALSE(object->IntersectWithView(nullptr, nullptr, nullptr));
  delete object;
}
