#include "visu/pipelines/OverlayExport.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <set>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3D.h>

#include "visu/annotations/AnnotationLayer.h"
#include "visu/annotations/AnnotationModel.h"
#include "visu/annotations/AnnotationXml.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const GraphicObjectColor kWhite(255, 255, 255);

// v + 0.5 truncated toward zero.
int RoundHalf(double v) { return static_cast<int>(v + 0.5); }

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
  if (context.pathView &&
      !AddTo(layer, NewText(std::to_string(context.sliceNumber), 80, 95, kAnnotationDisplay,
                            kWhite)))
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

bool BuildGridLayer(const OverlayExportContext& context, GraphicObjectContainerSorted& layer) {
  for (const OverlayGridRecord& r : context.grids) {
    const GraphicObjectColor color(Byte(r.red), Byte(r.green), Byte(r.blue));
    int x = 0, y = 0;
    context.Map(r.x, r.y, x, y);
    auto* grid = new GraphicObjectGridOrient(
        kAnnotationPixel, color, 0, r.tickStart, 10, r.tickCount, RoundHalf(r.tickBranch), true,
        false, r.tickLabelStep, static_cast<float>(r.tickSpacing),
        static_cast<float>(r.orientationX), static_cast<float>(-r.orientationY),
        static_cast<float>(r.directionX), static_cast<float>(-r.directionY));
    grid->SetFontSize(8);
    grid->SetX(x);
    grid->SetY(y);
    if (!AddTo(layer, grid)) return false;
  }
  return true;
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

void ConvertMeasure(const OverlayExportContext& context, CMeasure2D* measure,
                    GraphicObjectContainerSorted& layer) {
  CMeasureObjectContainer record;
  if (!measure->ToMeasureContainer(record) || !record.visible) return;
  const double rgb[3] = {record.r, record.g, record.b};
  const GraphicObjectColor color = ColorOf(rgb);
  std::vector<std::array<double, 2>> points;
  for (const CVisuPoint& p : record.points) points.push_back({p.x, p.y});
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
  ends->InsertNextPoint(resample->GetSegmentPoint(0));
  ends->InsertNextPoint(resample->GetSegmentPoint(1));
  const CGraphicItem* line = resample->GetSegmentLineItem();
  const double* lineColor = line ? line->color : resample->GetColor();
  AddTo(layer, NewPolyLine(context, ViewPoints(prop, ends), ColorOf(lineColor)));
}

void ConvertObjectOutline(const OverlayExportContext& context, CGraphicObject* object,
                          vtkProp3D* prop, GraphicObjectContainerSorted& layer) {
  vtkPolyData* outline = DrawnPolyData(prop);
  if (!outline || !outline->GetPoints()) return;
  const std::vector<std::array<double, 2>> points = ViewPoints(prop, outline->GetPoints());
  const GraphicObjectColor color = ColorOf(object->GetColor());
  for (vtkCellArray* cells : {outline->GetLines(), outline->GetPolys()}) {
    if (!cells) continue;
    vtkNew<vtkIdList> ids;
    for (cells->InitTraversal(); cells->GetNextCell(ids);) {
      std::vector<std::array<double, 2>> cell;
      for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
        const vtkIdType id = ids->GetId(k);
        if (id >= 0 && static_cast<size_t>(id) < points.size())
          cell.push_back(points[static_cast<size_t>(id)]);
      }
      if (!cell.empty()) AddTo(layer, NewPolyLine(context, cell, color));
    }
  }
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
    case e_RootCanal:
    case e_Segmentation:
      ConvertObjectOutline(context, object, prop, layer);
      return true;
    default:
      return false;
  }
}

bool BuildObjectLayer(const OverlayExportContext& context, GraphicObjectContainerSorted& layer) {
  IViewManager* services = context.view->GetVisuManager();
  CVisuManager* manager = services ? services->GetCoreManager() : nullptr;
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists) return true;  // a view on its own draws no graphic objects
  CPipelineWnd* view = context.view;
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
      for (int i = 0; items && items[i]; ++i) {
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
          if (auto* measure = dynamic_cast<CMeasure2D*>(object))
            ConvertMeasure(context, measure, layer);
          exported.insert(object);
          break;
        }
        std::set<vtkProp3D*> found;
        if (!props->Find(item, found)) continue;
        vtkProp3D* drawn = nullptr;
        for (vtkProp3D* prop : found) {
          auto where = propViews->find(prop);
          if (prop->GetVisibility() && where != propViews->end() && where->second == view) {
            drawn = prop;
            break;
          }
        }
        if (!drawn) continue;
        ConvertGraphicObject(context, object, drawn, layer);
        exported.insert(object);
        break;
      }
    }
  }
  return ok;
}

}  // namespace

bool OverlayExportContext::Init(CPipelineWnd* window, const int exportOffset[2],
                                const int exportSize[2], const OverlayGridRecordList& gridRecords) {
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
  pathView = view->GetPipelineType() == PL_PATH;
  sliceNumber = pathView ? view->GetSliceIndex() + 1 : 0;
  grids = gridRecords;
  return true;
}

void OverlayExportContext::Map(double x, double y, int& outX, int& outY) const {
  // The view draws its image in world units; the export counts the image's pixels.
  outX = RoundHalf((x - imageOrigin[0]) / imageSpacing[0]) - offset[0];
  outY = size[1] - RoundHalf((y - imageOrigin[1]) / imageSpacing[1]) - offset[1];
}

bool ExportOverlayXml(CPipelineWnd* window, const int offset[2], const int size[2],
                      const OverlayGridRecordList& grids, std::string& out) {
  OverlayExportContext context;
  if (!context.Init(window, offset, size, grids)) return false;
  return BuildOverlayXml(context, out);
}

bool BuildOverlayXml(const OverlayExportContext& context, std::string& out) {
  if (!context.view) return false;
  using LayerBuilder = bool (*)(const OverlayExportContext&, GraphicObjectContainerSorted&);
  const LayerBuilder builders[3] = {BuildScaleLayer, BuildGridLayer, BuildObjectLayer};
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
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  if (!document.Accept(&printer)) return false;
  out.assign(printer.CStr(), printer.Size());
  return ok;
}

bool OffsetOverlayXml(std::string& xml, const int offset[2]) {
  if (xml.empty()) return false;
  TiXmlDocument document;
  document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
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
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  if (!document.Accept(&printer)) return false;
  xml.assign(printer.CStr(), printer.Size());
  return true;
}
