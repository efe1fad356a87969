#include "visu/pipelines/OverlayExport.h"

#include "common/XmlText.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkCollection.h>
#include <vtkCoordinate.h>
#include <vtkDoubleArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3D.h>
#include <vtkProperty.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>

#include "visu/annotations/AnnotationLayer.h"
#include "visu/annotations/AnnotationModel.h"
#include "visu/annotations/AnnotationXml.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/Measure3D.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/SegmentWidget.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const GraphicObjectColor kWhite(255, 255, 255);

// v rounded half up (points left of or below the image keep their distance from it).
int RoundHalf(double v) { return static_cast<int>(std::floor(v + 0.5)); }

uint8_t Byte(double unit) { return static_cast<uint8_t>(static_cast<int>(unit * 255.0)); }

GraphicObjectColor ColorOf(const double rgb[3]) {
  return GraphicObjectColor(Byte(rgb[0]), Byte(rgb[1]), Byte(rgb[2]));
}

// The documents are UTF-8; the measures' own texts may carry Latin-1 signs (the degree).
std::string AsUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
                                   : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size() && !(length == 2 && c < 0xC2);
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return out;
}

GraphicObjectText* NewText(const std::string& value, int x, int y, int unit,
                           const GraphicObjectColor& color) {
  return new GraphicObjectText(AsUtf8(value), x, y, 0.0f, unit, color, 8, 0, 0, 0, false, "", 0);
}

// A solid polyline, one pixel wide, through mapped view points.
GraphicObjectPolyLine* NewPolyLine(const OverlayExportContext& context,
                                   const std::vector<std::array<double, 2>>& points,
                                   const GraphicObjectColor& color) {
  AnnotationPointList list;
  list.reserve(points.size());
  for (const auto& p : points) {
    int x = 0, y = 0;
    context.Map(p[0], p[1], x, y);
    list.push_back(std::make_unique<GraphicObjectPoint>(x, y, kAnnotationPixel, color, 1, 1, 0));
  }
  return new GraphicObjectPolyLine(std::move(list), 0, 0, kAnnotationPixel, color, 1, 1, 0);
}

bool AddTo(GraphicObjectContainerSorted& layer, GraphicObjectBase* object) {
  if (object == nullptr) return false;
  layer.Add(object);
  return true;
}

bool BuildScaleLayer(const OverlayExportContext& context, GraphicObjectContainerSorted& layer) {
  // The place as the view shows it (its value with the unit, not the slice's count) and where
  // the view shows it, at the top left, clear of the left scale's ticks.
  if (!context.sliceText.empty() &&
      !AddTo(layer, NewText(context.sliceText, 8, 2, kAnnotationDisplay, kWhite)))
    return false;
  // The number of an image of a series keeps its own place, at the bottom right, where the
  // printed series have always carried it.
  if (!context.seriesNumber.empty() &&
      !AddTo(layer, NewText(context.seriesNumber, 80, 95, kAnnotationDisplay, kWhite)))
    return false;
  const std::string units = GetCurrentUnitText();
  for (int placement : {3, 0}) {
    auto* ruler = new GraphicObjectRuler(kAnnotationPixel, kWhite, placement, placement == 3,
                                         true, true, false, false, units);
    ruler->SetFontSize(8);
    ruler->SetFontFamily(0);
    if (!AddTo(layer, ruler)) return false;
  }
  return true;
}

bool AddMarks(const OverlayExportContext& context, GraphicObjectContainerSorted& layer);

bool BuildGridLayer(const OverlayExportContext& context, GraphicObjectContainerSorted& layer) {
  // Directions as the exported image runs: rows downwards, columns as the view shows them.
  const double sx = context.screen.xRight ? 1.0 : -1.0;
  const double sy = context.screen.yUp ? -1.0 : 1.0;
  for (const OverlayGridRecord& r : context.grids) {
    const GraphicObjectColor color(Byte(r.red), Byte(r.green), Byte(r.blue));
    int x = 0, y = 0;
    context.Map(r.x, r.y, x, y);
    auto* grid = new GraphicObjectGridOrient(
        kAnnotationPixel, color, 0, r.tickStart, 10, r.tickCount,
        RoundHalf(r.tickBranch * context.scale), true, false, r.tickLabelStep,
        static_cast<float>(r.tickSpacing * context.scale),
        static_cast<float>(sx * r.orientationX), static_cast<float>(sy * r.orientationY),
        static_cast<float>(sx * r.directionX), static_cast<float>(sy * r.directionY));
    grid->SetFontSize(8);
    grid->SetX(x);
    grid->SetY(y);
    if (!AddTo(layer, grid)) return false;
  }
  return AddMarks(context, layer);
}

// The points of the geometry a prop draws, as the view places them.
std::vector<std::array<double, 2>> ViewPoints(vtkProp3D* prop, vtkPoints* points) {
  std::vector<std::array<double, 2>> out;
  if (!prop || !points) return out;
  vtkMatrix4x4* m = prop->GetMatrix();
  out.reserve(static_cast<size_t>(points->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[4] = {0, 0, 0, 1}, q[4];
    points->GetPoint(i, p);
    p[3] = 1.0;
    m->MultiplyPoint(p, q);
    const double w = q[3] != 0.0 ? q[3] : 1.0;
    out.push_back({q[0] / w, q[1] / w});
  }
  return out;
}

vtkPolyData* DrawnPolyData(vtkProp3D* prop) {
  auto* actor = vtkActor::SafeDownCast(prop);
  vtkMapper* mapper = actor ? actor->GetMapper() : nullptr;
  return mapper ? vtkPolyData::SafeDownCast(mapper->GetInputDataObject(0, 0)) : nullptr;
}

// `scaleX` takes the view's x to the exported image's (a panoramic slice of another length).
void ConvertMeasure(const OverlayExportContext& context, CMeasure2D* measure,
                    GraphicObjectContainerSorted& layer, double scaleX = 1.0) {
  CMeasureObjectContainer record;
  if (!measure->ToMeasureContainer(record) || !record.visible) return;
  const double rgb[3] = {record.r, record.g, record.b};
  const GraphicObjectColor color = ColorOf(rgb);
  std::vector<std::array<double, 2>> points;
  for (const CVisuPoint& p : record.points) points.push_back({p.x * scaleX, p.y});
  AddTo(layer, NewPolyLine(context, points, color));
  const int count = measure->GetValueCount();
  size_t at = measure->GetType() == e_Measure2D_Angle ? 1 : 0;
  for (int i = 0; i < count && at < points.size(); ++i, ++at) {
    std::string text = measure->FormatValue(measure->GetValue(i));
    if (i == 0 && count >= 3) text = "Total " + text;
    int x = 0, y = 0;
    context.Map(points[at][0], points[at][1], x, y);
    AddTo(layer, NewText(text, x, y, kAnnotationPixel, color));
    if (count == 2) break;
  }
}

void ConvertResample(const OverlayExportContext& context, CResample* resample, vtkProp3D* prop,
                     GraphicObjectContainerSorted& layer) {
  vtkPolyDataMapper* mapper = resample->GetCurveMapper();
  vtkPolyData* curve = mapper ? mapper->GetInput() : nullptr;
  const std::vector<std::array<double, 2>> all =
      ViewPoints(prop, curve ? curve->GetPoints() : nullptr);
  const size_t n = all.size();
  const size_t step = n <= 100 ? 1 : n <= 200 ? 2 : n <= 500 ? 4 : 10;
  std::vector<std::array<double, 2>> kept;
  for (size_t i = 0; i < n; ++i)
    if (i % step == 0 || i + 1 == n) kept.push_back(all[i]);
  AddTo(layer, NewPolyLine(context, kept, ColorOf(resample->GetColor())));

  vtkNew<vtkPoints> ends;
  if (CSegmentWidget* segment = resample->GetSegmentWidget()) {
    double end[3];
    for (int i = 0; i < 2; ++i) {
      segment->GetEndPoint(i, end);
      ends->InsertNextPoint(end);
    }
  }
  const CGraphicItem* line = resample->GetSegmentLineItem();
  const double* lineColor = line ? line->color : resample->GetColor();
  AddTo(layer, NewPolyLine(context, ViewPoints(prop, ends), ColorOf(lineColor)));
}

// One polyline per line or polygon cell of `cells`, through the points already mapped; cells
// with fewer than `minPoints` mapped points are left out.
void AddCellPolyLines(const OverlayExportContext& context, vtkPolyData* data,
                      const std::vector<std::array<double, 2>>& points, const GraphicObjectColor& color,
                      size_t minPoints, GraphicObjectContainerSorted& layer) {
  for (vtkCellArray* cells : {data->GetLines(), data->GetPolys()}) {
    if (!cells) continue;
    vtkNew<vtkIdList> ids;
    for (cells->InitTraversal(); cells->GetNextCell(ids);) {
      std::vector<std::array<double, 2>> cell;
      for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
        const vtkIdType id = ids->GetId(k);
        if (id >= 0 && static_cast<size_t>(id) < points.size())
          cell.push_back(points[static_cast<size_t>(id)]);
      }
      if (cell.size() >= minPoints) AddTo(layer, NewPolyLine(context, cell, color));
    }
  }
}

// The marks as they are drawn: an actor's line cells (its mapper's input, placed by the actor),
// a 2D text at its world anchor in its own colour.
bool AddMarks(const OverlayExportContext& context, GraphicObjectContainerSorted& layer) {
  for (const vtkSmartPointer<vtkProp>& prop : context.marks) {
    if (auto* actor = vtkActor::SafeDownCast(prop)) {
      vtkMapper* mapper = actor->GetMapper();
      if (!mapper) continue;
      mapper->Update();
      auto* lines = vtkPolyData::SafeDownCast(mapper->GetInputDataObject(0, 0));
      if (!lines || !lines->GetPoints()) continue;
      AddCellPolyLines(context, lines, ViewPoints(actor, lines->GetPoints()),
                       ColorOf(actor->GetProperty()->GetColor()), 2, layer);
    } else if (auto* label = vtkActor2D::SafeDownCast(prop)) {
      auto* text = vtkTextMapper::SafeDownCast(label->GetMapper());
      if (!text || !text->GetInput()) continue;
      const double* at = label->GetPositionCoordinate()->GetValue();
      int x = 0, y = 0;
      context.Map(at[0], at[1], x, y);
      if (!AddTo(layer, NewText(text->GetInput(), x, y, kAnnotationPixel,
                                ColorOf(text->GetTextProperty()->GetColor()))))
        return false;
    }
  }
  return true;
}

void ConvertObjectOutline(const OverlayExportContext& context, CGraphicObject* object,
                          vtkProp3D* prop, GraphicObjectContainerSorted& layer) {
  vtkPolyData* outline = DrawnPolyData(prop);
  if (!outline || !outline->GetPoints()) return;
  const std::vector<std::array<double, 2>> points = ViewPoints(prop, outline->GetPoints());
  AddCellPolyLines(context, outline, points, ColorOf(object->GetColor()), 1, layer);
}

bool ConvertGraphicObject(const OverlayExportContext& context, CGraphicObject* object,
                          vtkProp3D* prop, GraphicObjectContainerSorted& layer) {
  switch (object->GetType()) {
    case e_Resample:
      if (auto* resample = dynamic_cast<CResample*>(object)) {
        ConvertResample(context, resample, prop, layer);
        return true;
      }
      return false;
    case e_Implant:
    case e_Implant_Cylinder:  // the row every implant placed by the user has
    case e_RootCanal:
    case e_Segmentation:
      ConvertObjectOutline(context, object, prop, layer);
      return true;
    default:
      return false;
  }
}

// Every visible graphic object that `view` draws, once, with the prop that draws it there (null
// for a 2D measure): `use(family, object, prop)`. False when the objects or the relations of a
// family cannot be had (the other families are still walked).
template <typename Use>
bool ForEachDrawnObject(CPipelineWnd* view, Use&& use) {
  IViewManager* services = view->GetVisuManager();
  CVisuManager* manager = services ? services->GetCoreManager() : nullptr;
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists) return true;  // a view on its own draws no graphic objects
  bool ok = true;
  std::set<CGraphicObject*> exported;
  for (int family : kGraphicObjectFamilies) {
    GraphicObjectList objects;
    if (!lists->GetItems(family, objects)) {
      ok = false;
      continue;
    }
    Actor2DMap* actors2D = nullptr;
    Actor2DViewMap* actorViews = nullptr;
    PropMap* props = nullptr;
    PropViewMap* propViews = nullptr;
    const bool measures = family == e_Measure2D;
    const bool maps = measures ? lists->GetMeasureMaps(family, actors2D, actorViews) &&
                                     actors2D && actorViews
                               : lists->GetTypeMaps(family, props, propViews) && props &&
                                     propViews;
    if (!maps) {
      ok = false;
      continue;
    }
    for (CGraphicObject* object : objects) {
      if (!object || !object->IsVisible() || exported.count(object)) continue;
      std::unique_ptr<CGraphicItem*[]> items = object->GetItems();
      // The prop of the object's own drawing (body, outline, curve) in the view; a handle's
      // only when the view draws nothing else of it. A selected object shows its handles too,
      // and a canal lists its point handles before its tube: taken first, the handle's marker
      // (a small circle at the canal's first point) stood for the whole canal.
      vtkProp3D* drawn = nullptr;
      bool handle = true;
      for (int i = 0; items && items[i] && handle; ++i) {
        CGraphicItem* item = items[i];
        if (!item->shown) continue;
        if (measures) {
          std::set<vtkActor2D*> found;
          if (!actors2D->Find(item, found)) continue;
          vtkActor2D* first = *found.begin();
          std::set<CPipelineWnd*> drawnIn;
          if (!first->GetVisibility() || !actorViews->Find(first, drawnIn) ||
              !drawnIn.count(view))
            continue;
          use(family, object, nullptr);
          exported.insert(object);
          break;
        }
        const bool isHandle = item->kind == kItemPoint || item->kind == kItemHandle;
        if (drawn && isHandle) continue;
        std::set<vtkProp3D*> found;
        if (!props->Find(item, found)) continue;
        for (vtkProp3D* prop : found) {
          auto where = propViews->find(prop);
          if (prop->GetVisibility() && where != propViews->end() && where->second == view) {
            drawn = prop;
            handle = isHandle;
            break;
          }
        }
      }
      if (!drawn) continue;
      use(family, object, drawn);
      exported.insert(object);
    }
  }
  return ok;
}

bool BuildObjectLayer(const OverlayExportContext& context, GraphicObjectContainerSorted& layer) {
  return ForEachDrawnObject(context.view, [&](int, CGraphicObject* object, vtkProp3D* prop) {
    if (!prop) {
      if (auto* measure = dynamic_cast<CMeasure2D*>(object)) ConvertMeasure(context, measure, layer);
      return;
    }
    ConvertGraphicObject(context, object, prop, layer);
  });
}

// ---- the objects crossing one slice of a series ---------------------------------------------

// The section of a solid object by the slice's own cut surface, one polyline per piece.
void ConvertSliceSection(const OverlayExportContext& context, const SliceOverlaySource& slice,
                         CGraphicObject* object, GraphicObjectContainerSorted& layer) {
  vtkNew<vtkPolyDataMapper> mapper;
  if (!object->IntersectWithView(context.view, slice.surface, mapper)) return;
  vtkPolyData* section = mapper->GetInput();
  vtkPoints* points = section ? section->GetPoints() : nullptr;
  if (!points) return;
  // A plane's section is in world millimetres, a panoramic one already in the slice's frame
  // (position along the curve, height).
  std::vector<std::array<double, 2>> inSlice;
  inSlice.reserve(static_cast<size_t>(points->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[4] = {0, 0, 0, 1}, q[4];
    points->GetPoint(i, p);
    p[3] = 1.0;
    if (slice.fromWorld) {
      slice.fromWorld->MultiplyPoint(p, q);
      inSlice.push_back({q[0], q[1]});
    } else {
      inSlice.push_back({p[0], p[1]});
    }
  }
  AddCellPolyLines(context, section, inSlice, ColorOf(object->GetColor()), 2, layer);
}

// A point of the world in the slice's frame: (x, y) in the slice image's units and the signed
// distance from the slice's surface. False when the surface cannot place it.
bool ToSliceFrame(const SliceOverlaySource& slice, const double world[3], double out[3]) {
  if (slice.fromWorld) {
    const double p[4] = {world[0], world[1], world[2], 1.0};
    double q[4];
    slice.fromWorld->MultiplyPoint(p, q);
    out[0] = q[0];
    out[1] = q[1];
    out[2] = q[2];
    return true;
  }
  // The panoramic surface: the nearest place on the offset curve, the curve's normal there.
  auto* curve = dynamic_cast<CIntersectorInfo_Points*>(slice.surface);
  if (!curve || !curve->IsValid()) return false;
  const vtkIdType n = curve->points->GetNumberOfPoints();
  if (n < 1 || curve->normals->GetNumberOfTuples() != n) return false;
  const double flat[3] = {world[0], world[1], 0.0};
  double t = 0.0;
  const int segment = n > 1 ? FindClosestSegment(curve->points, flat, t) : 0;
  if (segment < 0) return false;
  const vtkIdType a = segment, b = std::min<vtkIdType>(segment + 1, n - 1);
  double pa[3], pb[3], na[3], nb[3];
  curve->points->GetPoint(a, pa);
  curve->points->GetPoint(b, pb);
  curve->normals->GetTuple(a, na);
  curve->normals->GetTuple(b, nb);
  double distance = 0.0;
  for (int k = 0; k < 2; ++k)
    distance += (world[k] - (pa[k] + t * (pb[k] - pa[k]))) * (na[k] + t * (nb[k] - na[k]));
  out[0] = segment + t;
  out[1] = world[2];
  out[2] = distance;
  return true;
}

// A 3D measure that passes through the slab of the slice: its line as it lies over the slice,
// and its value at its first point.
void ConvertSliceMeasure3D(const OverlayExportContext& context, const SliceOverlaySource& slice,
                           CMeasure3D* measure, GraphicObjectContainerSorted& layer) {
  const int count = measure->GetPointCount();
  if (count < 1) return;
  IViewManager* services = context.view->GetVisuManager();
  double origin[3], spacing[3];
  GetVolumeSceneFrame(services ? services->GetCoreManager() : nullptr, origin, spacing);
  std::vector<std::array<double, 2>> points;
  bool crosses = false;
  double previous = 0.0;
  for (int i = 0; i < count; ++i) {
    double voxel[3], world[3], here[3];
    measure->GetPoint(i, voxel);
    VoxelToScene(origin, spacing, voxel, world);
    if (!ToSliceFrame(slice, world, here)) return;
    // Within the slab, or on the other side of the slice than the point before.
    crosses = crosses || std::fabs(here[2]) <= slice.halfThickness ||
              (i > 0 && (previous < 0) != (here[2] < 0));
    previous = here[2];
    points.push_back({here[0], here[1]});
  }
  if (!crosses) return;
  const GraphicObjectColor color = ColorOf(measure->GetColor());
  AddTo(layer, NewPolyLine(context, points, color));
  int x = 0, y = 0;
  context.Map(points[0][0], points[0][1], x, y);
  AddTo(layer, NewText(measure->FormatValue(measure->GetValue()), x, y, kAnnotationPixel, color));
}

bool BuildSliceObjectLayer(const OverlayExportContext& context, const SliceOverlaySource& slice,
                           GraphicObjectContainerSorted& layer) {
  return ForEachDrawnObject(context.view, [&](int family, CGraphicObject* object,
                                              vtkProp3D* prop) {
    switch (family) {
      case e_Measure2D:
        // The view draws its measures over every one of its slices.
        if (auto* measure = dynamic_cast<CMeasure2D*>(object))
          ConvertMeasure(context, measure, layer, slice.viewScaleX);
        break;
      case e_Measure3D:
        if (auto* measure = dynamic_cast<CMeasure3D*>(object))
          ConvertSliceMeasure3D(context, slice, measure, layer);
        break;
      case e_Resample:
        // The panoramic curve lies over every axial slice as over the view.
        ConvertGraphicObject(context, object, prop, layer);
        break;
      default:
        ConvertSliceSection(context, slice, object, layer);
        break;
    }
  });
}

using LayerBuilder = std::function<bool(const OverlayExportContext&, GraphicObjectContainerSorted&)>;

// The three layers into one document.
bool WriteLayers(const OverlayExportContext& context, const LayerBuilder builders[3],
                 std::string& out) {
  AnnotationLayerList layers;
  bool ok = true;
  for (int id = 0; id < 3; ++id) {
    layers.push_back(std::make_unique<GraphicObjectContainerSorted>(id, true));
    ok = builders[id](context, *layers.back()) && ok;
  }
  TiXmlDocument document;
  document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement overlay("Overlay");
  if (!WriteLayersToNode(layers, &overlay) || !overlay.FirstChildElement("Layers")) return false;
  document.InsertEndChild(*overlay.FirstChildElement("Layers"));
  return ZenaraDental::PrintXmlText(document, out, "", "") && ok;
}

}  // namespace

bool OverlayExportContext::Init(CPipelineWnd* window, const int exportOffset[2],
                                const int exportSize[2], const OverlayGridRecordList& gridRecords,
                                vtkCollection* markProps) {
  view = dynamic_cast<CPipeline2D*>(window);
  vtkImageData* image = view ? view->GetInput() : nullptr;
  if (!image) return false;
  double origin[3], spacing[3];
  int dims[3];
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  image->GetDimensions(dims);
  for (int i = 0; i < 2; ++i) {
    imageOrigin[i] = origin[i];
    imageSpacing[i] = spacing[i] != 0.0 ? spacing[i] : 1.0;
    offset[i] = std::max(exportOffset[i], 0);
    size[i] = exportSize[i];
  }
  imageRows = dims[1];
  screen = ScreenAxesOf(view);
  sliceText = SectionPlaceText(view);
  grids = gridRecords;
  marks.clear();
  for (int i = 0; markProps && i < markProps->GetNumberOfItems(); ++i)
    if (vtkProp* prop = vtkProp::SafeDownCast(markProps->GetItemAsObject(i))) marks.emplace_back(prop);
  return true;
}

void OverlayExportContext::Map(double x, double y, int& outX, int& outY) const {
  // The view draws its image in world units; the export counts the pixels of the region it
  // took (in cells of 1 / scale of a pixel, from the pixel's edge half a pixel before its
  // centre), in the order the view shows them.
  const int k = std::max(scale, 1);
  const double u = (x - imageOrigin[0]) / imageSpacing[0] - offset[0];
  const double v = (y - imageOrigin[1]) / imageSpacing[1] - offset[1];
  const int column = static_cast<int>(std::floor(k * (u + 0.5)));
  const int row = static_cast<int>(std::floor(k * (v + 0.5)));
  outX = screen.xRight ? column : k * size[0] - 1 - column;
  outY = screen.yUp ? k * size[1] - 1 - row : row;
}

std::string SectionPlaceText(CPipelineWnd* view, double index) {
  const CAnnotations* shown = view ? view->GetAnnotations() : nullptr;
  if (!shown || view->GetPipelineType() != PL_PATH) return std::string();
  return shown->FormatCornerText(CAnnotations::kSliceCorner, index);
}

std::string SectionPlaceText(CPipelineWnd* view) {
  const CAnnotations* shown = view ? view->GetAnnotations() : nullptr;
  return shown ? SectionPlaceText(view, shown->GetSliceValue()) : std::string();
}

bool ExportOverlayXml(CPipelineWnd* window, const int offset[2], const int size[2],
                      const OverlayGridRecordList& grids, std::string& out,
                      vtkCollection* marks, int scale) {
  OverlayExportContext context;
  if (!context.Init(window, offset, size, grids, marks)) return false;
  context.scale = std::max(scale, 1);
  return BuildOverlayXml(context, out);
}

bool BuildOverlayXml(const OverlayExportContext& context, std::string& out) {
  if (!context.view) return false;
  const LayerBuilder builders[3] = {BuildScaleLayer, BuildGridLayer, BuildObjectLayer};
  return WriteLayers(context, builders, out);
}

bool BuildSliceOverlayXml(const OverlayExportContext& context, const SliceOverlaySource& slice,
                          std::string& out) {
  if (!context.view || !slice.surface || !slice.surface->IsValid()) return false;
  const LayerBuilder builders[3] = {
      BuildScaleLayer, [](const OverlayExportContext&, GraphicObjectContainerSorted&) { return true; },
      [&slice](const OverlayExportContext& c, GraphicObjectContainerSorted& layer) {
        return BuildSliceObjectLayer(c, slice, layer);
      }};
  return WriteLayers(context, builders, out);
}

bool OffsetOverlayXml(std::string& xml, const int offset[2]) {
  if (xml.empty()) return false;
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, xml, TIXML_ENCODING_UTF8);
  if (document.Error()) return false;
  TiXmlElement* all = document.FirstChildElement("Layers");
  if (!all) return false;
  for (TiXmlElement* layer = all->FirstChildElement("Layer"); layer;
       layer = layer->NextSiblingElement("Layer")) {
    if (!layer->Attribute("id")) continue;
    TiXmlElement* objects = layer->FirstChildElement("GraphicObjects");
    for (TiXmlElement* object = objects ? objects->FirstChildElement("GraphicObject") : nullptr;
         object; object = object->NextSiblingElement("GraphicObject")) {
      // Positions in percentages of the drawing area stay where they are.
      const char* unit = object->Attribute("unit");
      if (unit && ParseUnit(unit) == kAnnotationDisplay) continue;
      for (TiXmlElement* point = object->FirstChildElement("Point"); point;
           point = point->NextSiblingElement("Point")) {
        int x = 0, y = 0;
        point->QueryIntAttribute("x", &x);
        point->QueryIntAttribute("y", &y);
        point->SetAttribute("x", x + offset[0]);
        point->SetAttribute("y", y + offset[1]);
      }
    }
  }
  return ZenaraDental::PrintXmlText(document, xml, "", "");
}
