/*
 * Rebuilds graphic objects from saved records and turns live objects back into records, one family
 * at a time. The functions that read record lists first delete the family's present objects, then
 * build an object per usable record, pass it to the manager's lists, write its new id into the
 * record, tell the observer, and redraw after the loop. Well-formed records that cannot be built
 * go to the caller's unresolved lists, if given. Surface and model texts come through the
 * observer. Until its Add call an object belongs to the function building it, which deletes it on
 * failure.
 */
#include "visu/objects/GraphicObjectExchange.h"

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/Spline.h"
#include "visu/interaction/VisuCallback.h"
#include "visu/objects/GenericObject3D.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "visu/objects/Object3DXml.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A non-null result also proves that the volume and its manager exist, which is why the callers
// use volume->GetManager() without testing it again.
CGraphicObjectsLists* ListsOf(CVisuVolume* volume) {
  if (volume == nullptr || volume->GetManager() == nullptr) return nullptr;
  return volume->GetManager()->GetGraphicObjectsLists();
}

template <typename List>
void Keep(const typename List::value_type& record, List* keep) {
  // A null list means the caller did not ask for unresolved records, and the record is then
  // dropped.
  if (keep) keep->push_back(record);
}

// Kinds whose objects this library cannot make here: well-formed records are kept for the next
// save, malformed ones (fewer than two points) are skipped.
template <typename List>
bool KeepPointRecords(CVisuVolume* volume, int family, List& records, List* keep) {
  if (volume && volume->GetManager() && ListsOf(volume))
    DeleteGraphicObjects(volume->GetManager(), family, false);
  for (const auto& r : records)
    if (r.points.size() >= 2) Keep(r, keep);
  return false;
}

// Copies only what all kinds share. The record's id and active flag are not taken over: the object
// keeps the id from its construction, and the callers write that id back into the record.
void ApplyRecord(CGraphicObject* object, const CGraphicObjectContainer& record,
                 CVisuVolume* volume) {
  object->SetPipelineType(record.pipelineType);
  object->SetVisible(record.visible);
  object->SetColor(record.r, record.g, record.b);
  // Without a volume spacing the object keeps its default of 1.0 per axis and IsSpacingSet stays
  // false, so a CGenericObject3D then uses its matrix undivided.
  if (volume->IsSpacingSet()) object->SetSpacing(volume->GetSpacing().data());
}

// Adds the whole family to each layout and renders once, so the reading functions call it after
// their loop and not per record. `render3D` is true for the canals, implants and segmentations,
// false for measures and panoramic curves.
void ShowAndRender(CVisuManager* manager, int family, bool render3D) {
  for (CVisuLayout* layout : manager->GetLayouts())
    AddGraphicObjectsToLayout(manager, layout, family, false);
  manager->Render(true, render3D);
}

}  // namespace

bool CreateMeasureFromContainer(CVisuVolume* volume, CMeasureObjectContainerList& records,
                                UnresolvedGraphicObjects* unresolved) {
  CMeasureObjectContainerList* keep = unresolved ? &unresolved->measures : nullptr;
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (lists == nullptr) return KeepPointRecords(volume, e_Measure2D, records, keep);
  CVisuManager* manager = volume->GetManager();
  // Reading replaces the family and does not merge into it; an empty record list therefore clears
  // the measures.
  DeleteGraphicObjects(manager, e_Measure2D, false);
  bool all = true;
  for (CMeasureObjectContainer& r : records) {
    // Records of another family are passed over: they are not kept and do not turn the result
    // false.
    if (!IsSameGraphicObjectFamily(r.objectType, e_Measure2D)) continue;
    if (r.points.size() < FewestMeasurePoints(r.objectType)) {
      all = false;  // malformed (a creation left unfinished): skipped, the rest is read
      continue;
    }
    CMeasure2D* measure = CreateMeasure2D(r.objectType);
    if (measure == nullptr) {
      // The kind cannot be made here today: the record stays with the case.
      Keep(r, keep);
      all = false;
      continue;
    }
    ApplyRecord(measure, r, volume);
    measure->SetViewIndex(r.viewIndex);
    // The points go in at once: the measure's line and values are worked out once.
    if (!measure->AddPoints(r.points)) {
      // Points this library refuses today: the record stays with the case, as one whose kind
      // cannot be made does, and is written back at the next save.
      delete measure;
      Keep(r, keep);
      all = false;
      continue;
    }
    UpdateObjectLine(measure);
    lists->AddMeasure2D(measure);
    if (manager->GetAction() == 1) lists->ShowObjectHandles(measure, true, false);
    // The new id goes into the caller's record before the notices are sent, so that observers
    // receive the id of the live object and not the one that was saved.
    r.id = measure->GetId();
    CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &r, 0);
    CVisuObserver::GetInstance()->NotifyMeasure(r.objectType, r.id, measure->GetValue(0));
  }
  ShowAndRender(manager, e_Measure2D, false);
  return all;
}

bool CreateResampleFromContainer(CVisuVolume* volume, CResampleObjectContainerList& records,
                                 UnresolvedGraphicObjects* unresolved) {
  CResampleObjectContainerList* keep = unresolved ? &unresolved->resamples : nullptr;
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (lists == nullptr) return KeepPointRecords(volume, e_Resample, records, keep);
  CVisuManager* manager = volume->GetManager();
  DeleteGraphicObjects(manager, e_Resample, false);
  bool all = true;
  bool applied = false;
  for (CResampleObjectContainer& r : records) {
    if (!IsSameGraphicObjectFamily(r.objectType, e_Resample)) continue;
    if (r.points.size() < 2) {
      all = false;
      continue;
    }
    CResample* resample = CResample::New();
    if (resample == nullptr) {
      Keep(r, keep);
      return false;
    }
    // The spacing has to be known before points are added and the curve is built, so the common
    // fields go in first.
    ApplyRecord(resample, r, volume);
    // The points go in at once and the curve is built once.
    if (!resample->AddPoints(r.points)) {
      delete resample;
      Keep(r, keep);
      all = false;
      continue;
    }
    resample->UpdateCurve();
    resample->SetObliquePos(r.obliquePos);
    resample->SetPanoPos(r.panoPos);
    resample->SetWidth(r.width);
    resample->SetHeight(r.height);
    resample->SetHeightPos(r.heightPos);
    resample->SetObliqueAngle(r.obliqueAngle);
    resample->SetHandleSize(manager->GetDefaultActorScale());
    lists->AddResample(resample);
    // One panoramic curve drives the views: the first active one.
    if (r.active && !applied) {
      applied = true;
      resample->SetActive(true);
      ApplyResampleToViews(manager, resample);
    } else {
      resample->SetActive(false);
    }
    r.id = resample->GetId();
    CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &r, 0);
  }
  ShowAndRender(manager, e_Resample, false);
  return all;
}

bool CreateCanalFromContainer(CVisuVolume* volume, CTubeObjectContainerList& records,
                              UnresolvedGraphicObjects* unresolved) {
  CTubeObjectContainerList* keep = unresolved ? &unresolved->canals : nullptr;
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (lists == nullptr) return KeepPointRecords(volume, e_RootCanal, records, keep);
  CVisuManager* manager = volume->GetManager();
  DeleteGraphicObjects(manager, e_RootCanal, false);
  bool all = true;
  for (CTubeObjectContainer& r : records) {
    if (!IsSameGraphicObjectFamily(r.objectType, e_RootCanal)) continue;
    if (r.points.size() < 2) {
      all = false;
      continue;
    }
    CRootCanal* canal = CRootCanal::New();
    if (canal == nullptr) {
      Keep(r, keep);
      return false;
    }
    ApplyRecord(canal, r, volume);
    canal->SetRadius(r.radius);
    // The points go in at once and the curve is built once.
    if (!canal->AddPoints(r.points)) {
      delete canal;
      Keep(r, keep);
      all = false;
      continue;
    }
    UpdateObjectLine(canal);
    lists->AddRootCanal(canal);
    if (manager->GetAction() == 1) lists->ShowObjectHandles(canal, true, false);
    r.id = canal->GetId();
    CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &r, 0);
  }
  // Unlike measures and panoramic curves, canals also ask for the 3D views to be rendered.
  ShowAndRender(manager, e_RootCanal, true);
  return all;
}

// Adds a curve from bare points and makes it the active one. Earlier curves are not deleted: their
// actors leave the layouts, they are set inactive and stay in the lists. The family is then shown
// again with the new curve among them.
bool CreatePanoramicCurveFromContainer(CVisuVolume* volume, const CVisuPointList& points,
                                       double level) {
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (lists == nullptr || points.size() < 2) return false;
  CVisuManager* manager = volume->GetManager();
  CResample* resample = CResample::New();
  if (resample == nullptr) return false;
  resample->SetPipelineType(5);
  resample->SetVisible(true);
  if (volume->IsSpacingSet()) resample->SetSpacing(volume->GetSpacing().data());
  // The steps that can fail end here, before layouts or earlier curves are touched, so a false
  // result leaves the display as it was.
  if (!resample->AddPoints(points)) {
    delete resample;
    return false;
  }
  resample->UpdateCurve();
  resample->ResetObliquePosition();
  resample->SetHandleSize(manager->GetDefaultActorScale());
  // A negative level means that none was given, and the band is then not centred.
  if (level >= 0) CentreResampleBandOn(volume, resample, level);
  for (CVisuLayout* layout : manager->GetLayouts())
    RemoveGraphicObjectsFromLayout(manager, layout, e_Resample, false);
  GraphicObjectList previous;
  lists->GetItems(e_Resample, previous);
  // This must run before AddResample, or the new curve would be set inactive along with the
  // others.
  for (CGraphicObject* o : previous) o->SetActive(false);
  lists->AddResample(resample);
  ApplyResampleToViews(manager, resample);
  ShowAndRender(manager, e_Resample, false);
  // The record is filled only after the curve was applied to the views, so the observer is told
  // the state the curve has then.
  CResampleObjectContainer record;
  resample->ToResampleContainer(record);
  CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &record, 0);
  return true;
}

bool CreateImplantFromContainer(CVisuVolume* volume, CImplantObjectContainerList& records,
                                UnresolvedGraphicObjects* unresolved) {
  CImplantObjectContainerList* keep = unresolved ? &unresolved->implants : nullptr;
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (lists == nullptr) {
    // Implant records are placed by a matrix and have no point list to check, so all of them are
    // kept.
    for (const auto& r : records) Keep(r, keep);
    return false;
  }
  CVisuManager* manager = volume->GetManager();
  DeleteGraphicObjects(manager, e_Implant, false);
  bool all = true;
  // The implants of one model and size share its surface, made and read once: a jaw's implants
  // are of a few models, and each model's text is written and read back through XML.
  std::map<std::tuple<std::string, double, double, double>, vtkSmartPointer<vtkPolyData>> models;
  for (CImplantObjectContainer& r : records) {
    if (!IsSameGraphicObjectFamily(r.objectType, e_Implant)) continue;
    // The lookup adds an empty entry for a new key. Three implants with the same name and sizes
    // 10, 2 and 1.5 ask for the model once if it can be read; if it cannot, the entry stays null
    // and the next such record asks again. The sizes are compared as exact doubles.
    vtkSmartPointer<vtkPolyData>& made = models[{r.name, r.height, r.topRadius, r.bottomRadius}];
    if (made == nullptr) {
      // The observer gets a pointer to a copy of the name, so the record's own name, used again
      // below, cannot be changed by the call.
      std::string name = r.name, model;
      CVisuObserver::GetInstance()->GetImplantModelFile(&name, r.height, r.topRadius,
                                                        r.bottomRadius, &model);
      vtkPolyData* read = nullptr;
      // TakeReference adopts the reference that came with the surface without adding one; the map
      // then releases it when the function ends.
      if (!model.empty() && ReadObject3DScaled(model, &read)) made.TakeReference(read);
    }
    if (made == nullptr) {
      // The model cannot be had today: the record stays with the case.
      Keep(r, keep);
      all = false;
      continue;
    }
    vtkPolyData* surface = made;
    // Takes a reference for this round, which each path below gives back with Delete; the map's
    // own reference stays for the next implant of the same model.
    surface->Register(nullptr);
    CImplant* implant = CreateImplantObject(r.objectType);
    if (implant == nullptr) {
      surface->Delete();
      Keep(r, keep);
      return false;
    }
    ApplyRecord(implant, r, volume);
    implant->SetGeometry(surface, r.height, r.topRadius, r.bottomRadius);
    surface->Delete();
    implant->SetMatrix(r.matrix.data());
    lists->AddImplant(implant);
    if (manager->GetAction() == e_Edit) lists->ShowObjectHandles(implant, true, false);
    r.id = implant->GetId();
    // The name is filed under the new id because GetImplantContainers later looks it up there by
    // id.
    if (manager->GetContext()) manager->GetContext()->SetObjectName(r.id, r.name);
    CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &r, 0);
    CVisuObserver::GetInstance()->NotifyImplant(&r);
  }
  ShowAndRender(manager, e_Implant, true);
  return all;
}

bool CreateObject3DsFromContainers(CVisuVolume* volume, CGenericObject3DContainerList& records,
                                   UnresolvedGraphicObjects* unresolved) {
  CGenericObject3DContainerList* keep = unresolved ? &unresolved->segmentations : nullptr;
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (lists == nullptr) {
    for (const auto& r : records) Keep(r, keep);
    return false;
  }
  CVisuManager* manager = volume->GetManager();
  DeleteGraphicObjects(manager, e_Segmentation, false);
  bool all = true;
  for (CGenericObject3DContainer& r : records) {
    // The name is the key by which the observer finds the stored document, so a record without one
    // cannot be loaded and is passed over.
    if (!IsSameGraphicObjectFamily(r.objectType, e_Segmentation) || r.name.empty()) continue;
    std::string name = r.name, document, data;
    CVisuObserver::GetInstance()->LoadObject3D(&name, &document);
    double matrix[16] = {0};
    vtkPolyData* surface = nullptr;
    // The tests run in order: a document must exist, then its data must be found, then the data
    // must give a surface. Whichever fails, `surface` is still null and nothing has to be
    // released.
    if (document.empty() || !ReadObject3DData(document, data) ||
        !(surface = PolyDataFromXmlText(data))) {
      Keep(r, keep);
      all = false;
      continue;
    }
    ReadObject3DMatrix(document, matrix);
    CGenericObject3D* object = CGenericObject3D::New(e_Segmentation);
    if (object == nullptr) {
      surface->Delete();
      Keep(r, keep);
      return false;
    }
    // This has to come before SetMatrix, which divides by the spacing: a translation of 10 mm at
    // spacing 0.5 is stored as 20, but as 10 if the spacing is not yet set.
    ApplyRecord(object, r, volume);
    // Opacity exists only in the records of 3D objects, so ApplyRecord does not handle it.
    object->SetOpacity(r.opacity);
    object->SetPolyData(surface);
    // SetPolyData took its own references; this gives back the one from reading, and the surface
    // now lives as long as its object.
    surface->Delete();
    object->SetMatrix(matrix);
    lists->AddSegmentation(object);
    r.id = object->GetId();
    if (manager->GetContext()) manager->GetContext()->SetObjectName(r.id, r.name);
    CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &r, 0);
  }
  ShowAndRender(manager, e_Segmentation, true);
  return all;
}

namespace {
// The family's objects of one kind as records, in the lists' order; false (records untouched)
// when the family has none.
template <typename Kind, typename List, typename Fill>
bool FamilyRecords(CVisuVolume* volume, int family, List& records, Fill fill) {
  CGraphicObjectsLists* lists = ListsOf(volume);
  GraphicObjectList objects;
  if (!lists || !lists->GetItems(family, objects) || objects.empty()) return false;
  records.clear();
  // Objects of another class in the family are left out, so a true result can come with fewer
  // records than objects, or even none.
  for (CGraphicObject* o : objects)
    if (auto* object = dynamic_cast<Kind*>(o)) {
      // A new record for each object keeps fields that `fill` does not set at their defaults
      // instead of the previous object's values.
      typename List::value_type r;
      fill(object, r);
      records.push_back(r);
    }
  return true;
}
}  // namespace

bool GetMeasureContainers(CVisuVolume* volume, CMeasureObjectContainerList& records) {
  return FamilyRecords<CMeasure2D>(volume, e_Measure2D, records,
                                   [](CMeasure2D* m, CMeasureObjectContainer& r) {
                                     m->ToMeasureContainer(r);
                                   });
}

bool GetResampleContainers(CVisuVolume* volume, CResampleObjectContainerList& records) {
  return FamilyRecords<CResample>(volume, e_Resample, records,
                                  [](CResample* o, CResampleObjectContainer& r) {
                                    o->ToResampleContainer(r);
                                  });
}

bool GetCanalContainers(CVisuVolume* volume, CTubeObjectContainerList& records) {
  return FamilyRecords<CRootCanal>(volume, e_RootCanal, records,
                                   [](CRootCanal* o, CTubeObjectContainer& r) {
                                     o->ToTubeContainer(r);
                                   });
}

// Does the work of FamilyRecords by itself because the implant's name has to be fetched from the
// context by id.
bool GetImplantContainers(CVisuVolume* volume, CImplantObjectContainerList& records) {
  CGraphicObjectsLists* lists = ListsOf(volume);
  GraphicObjectList objects;
  if (!lists || !lists->GetItems(e_Implant, objects) || objects.empty()) return false;
  records.clear();
  CContextVolume* context = volume->GetManager()->GetContext();
  for (CGraphicObject* o : objects)
    if (auto* implant = dynamic_cast<CImplant*>(o)) {
      CImplantObjectContainer r;
      implant->ToImplantContainer(r);
      if (context) r.name = context->GetObjectName(r.id);
      records.push_back(r);
    }
  return true;
}

// An object whose name the context knows is already stored, so its record needs only that name.
// For the others the surface and matrix are written to a document, the observer stores it, and the
// name it returns is filed in the context. The next call then finds the name and does not store
// the object again.
bool GetGraphicObjectContainers(CVisuVolume* volume, CGenericObject3DContainerList& records) {
  CGraphicObjectsLists* lists = ListsOf(volume);
  GraphicObjectList objects;
  if (!lists || !lists->GetItems(e_Segmentation, objects) || objects.empty()) return false;
  records.clear();
  CContextVolume* context = volume->GetManager()->GetContext();
  for (CGraphicObject* o : objects) {
    auto* object = dynamic_cast<CGenericObject3D*>(o);
    if (object == nullptr) continue;
    CGenericObject3DContainer r;
    object->ToObject3DContainer(r);
    const std::string name = context ? context->GetObjectName(r.id) : std::string();
    if (!name.empty()) {
      r.name = name;
      records.push_back(r);
      continue;
    }
    double matrix[16];
    // Returns the matrix to millimetres, the form in which SetMatrix expects it when the document
    // is read again.
    object->GetMatrixForContainer(matrix);
    std::string document, stored;
    if (!WriteObject3DFromPolyData(document, matrix, object->GetPolyData())) continue;
    CVisuObserver::GetInstance()->StoreObject3D(&document, &stored);
    r.name = stored;
    if (context && !stored.empty()) context->SetObjectName(r.id, stored);
    records.push_back(r);
  }
  return true;
}

// Adds one surface beside the existing ones, without deleting the family as the record reader
// does. No name is filed in the context here; GetGraphicObjectContainers stores an unnamed object
// and files one.
bool CreateObject3DFromXml(CVisuVolume* volume, const std::string& text, int typeRow,
                           const double color[3]) {
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (lists == nullptr || text.empty() || color == nullptr) return false;
  std::string data;
  if (!ReadObject3DData(text, data)) return false;
  vtkPolyData* surface = PolyDataFromXmlText(data);
  if (surface == nullptr) return false;
  double matrix[16] = {0};
  ReadObject3DMatrix(text, matrix);
  CGenericObject3D* object = CGenericObject3D::New(typeRow);
  if (object == nullptr) {
    surface->Delete();
    return false;
  }
  // One local record serves twice: it carries type and colour into ApplyRecord, and with the id
  // filled in it becomes the notice to the observer.
  CGenericObject3DContainer record;
  record.objectType = typeRow;
  record.pipelineType = 0;
  record.visible = true;
  record.r = color[0];
  record.g = color[1];
  record.b = color[2];
  ApplyRecord(object, record, volume);
  object->SetPolyData(surface);
  surface->Delete();
  object->SetMatrix(matrix);
  if (typeRow != e_Segmentation) {
    // Only segmentations have a family list to live in.
    delete object;
    return false;
  }
  lists->AddSegmentation(object);
  record.id = object->GetId();
  CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &record, 0);
  // Only the new object's actors are added, since the rest of the family was not removed from the
  // layouts.
  for (CVisuLayout* layout : volume->GetManager()->GetLayouts())
    volume->GetManager()->AddObjectActors(object, layout);
  volume->GetManager()->Render(true, true);
  return true;
}

namespace {

// Where a new implant goes, in voxels: the path's section on the panoramic curve at the height
// of the path window, or the ortho planes' crossing without a curve. Also the path's tilt
// (radians) and direction when there is a curve.
void ImplantPlace(CVisuManager* manager, double position[3], double& tilt, double axis[3]) {
  // The defaults are set first, so leaving early or finding no planes still gives usable values:
  // the origin, no tilt and the x axis.
  position[0] = position[1] = position[2] = 0;
  tilt = 0;
  axis[0] = 1, axis[1] = axis[2] = 0;
  CCutPlanes* planes = manager->GetCutPlanes();
  if (!planes) return;
  // The curve is reached through several links that can each be missing; if one is, or the line
  // has no points, the ortho planes are used below.
  auto* curved = dynamic_cast<CCutPlaneCurved*>(planes->GetCutPlane(kCutPlaneCurved));
  CResample* resample = curved ? curved->GetResample() : nullptr;
  vtkPolyData* line = resample && resample->GetSpline() ? resample->GetSpline()->GetLinePolyData()
                                                        : nullptr;
  if (line && line->GetNumberOfPoints() > 0) {
    int indices[3] = {0, 0, 0};
    curved->GetSliceIndices(indices);
    // The path index counts the arch's millimetre points, not the spline's own samples.
    if (!resample->GetPathPoint(indices[0], position)) {
      const vtkIdType n = line->GetNumberOfPoints();
      // The fallback clamps the index to the line: with 200 points, 250 gives point 199 and -3
      // gives point 0.
      line->GetPoint(std::min<vtkIdType>(std::max(indices[0], 0), n - 1), position);
    }
    double centre = 0, halfHeight = 0;
    // Only the height comes from the path window; x and y stay those of the point on the curve.
    if (curved->GetPathWindow(centre, halfHeight)) position[2] = centre;
    tilt = curved->GetTilt(PL_PATH);
    curved->GetPathDirection(PL_PATH, axis);
    return;
  }
  if (CCutPlane* ortho = planes->GetCutPlane(kCutPlaneOrtho)) {
    int indices[3] = {0, 0, 0};
    ortho->GetSliceIndices(indices);
    for (int i = 0; i < 3; ++i) position[i] = indices[i];
  }
}

}  // namespace

namespace CGraphicObjectSerializer {

// Makes one implant from a catalogue reference and places it where ImplantPlace says. The existing
// implants stay. False means that the lists, the model, the object or its geometry could not be
// had, and in those cases nothing has been added.
bool ImportImplant(CVisuVolume* volume, const std::string& reference, double height,
                   double topRadius, double bottomRadius, const double colour[3], bool render) {
  CGraphicObjectsLists* lists = ListsOf(volume);
  if (!lists) return false;
  CVisuManager* manager = volume->GetManager();
  std::string name = reference, model;
  CVisuObserver::GetInstance()->GetImplantModelFile(&name, height, topRadius, bottomRadius,
                                                    &model);
  vtkPolyData* surface = nullptr;
  if (model.empty() || !ReadObject3DScaled(model, &surface) || !surface) return false;
  CImplant* implant = CreateImplantObject(e_Implant_Cylinder);
  if (!implant) {
    surface->Delete();
    return false;
  }
  // A null colour is allowed and leaves the implant with the colour it was made with.
  if (colour) implant->SetColor(colour[0], colour[1], colour[2]);
  if (volume->IsSpacingSet()) implant->SetSpacing(volume->GetSpacing().data());
  const bool shaped = implant->SetGeometry(surface, height, topRadius, bottomRadius);
  // The reading reference is given back whether or not the geometry was accepted, so the failure
  // path below has only the implant to delete.
  surface->Delete();
  if (!shaped) {
    delete implant;
    return false;
  }
  static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The matrix is set first, because setting it afterwards would replace the position and tilt
  // applied below.
  implant->SetMatrix(kIdentity);
  double position[3], axis[3], tilt = 0;
  ImplantPlace(manager, position, tilt, axis);
  implant->SetPosition(position[0], position[1], position[2]);
  // The factor is 180 divided by pi, turning radians into degrees: a tilt of 0.5 becomes about
  // 28.65. A tilt of 0 needs no turn.
  if (tilt != 0) implant->Rotate(tilt * 57.29577951308232, axis[0], axis[1], axis[2]);
  lists->AddImplant(implant);
  if (manager->GetAction() == e_Edit) lists->ShowObjectHandles(implant, true, false);
  // Filled after placing and turning, so that both notices describe the implant where it finally
  // stands.
  CImplantObjectContainer record;
  implant->ToImplantContainer(record);
  record.name = reference;
  if (manager->GetContext()) manager->GetContext()->SetObjectName(record.id, reference);
  CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &record, 0);
  CVisuObserver::GetInstance()->NotifyImplant(&record);
  for (CVisuLayout* layout : manager->GetLayouts()) manager->AddObjectActors(implant, layout);
  // `render` decides both redraw flags, but the actors have been added to the layouts whatever its
  // value.
  manager->Render(render, render);
  return true;
}

}  // namespace CGraphicObjectSerializer
