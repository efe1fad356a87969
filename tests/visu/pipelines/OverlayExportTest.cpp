// The overlay document of a 2D view: its three layers (rulers and the cross-section number, the
// asked orientation grids, the graphic objects the view draws) in the pixels of the exported
// image, the shift of a document onto a larger canvas, the containers of annotation objects,
// and the document a raw capture of the view carries.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkImageData.h>
#include <vtkRenderer.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "visu/annotations/AnnotationLayer.h"
#include "visu/annotations/AnnotationModel.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuNotification.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/IntersectionDashboard.h"
#include "visu/objects/Object3DXml.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/OverlayExport.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kOverlayLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct OverlayPoint {
  int x, y;
};
struct OverlayObject {
  std::string type, unit, value, color;
  const TiXmlElement* element;
  std::vector<OverlayPoint> points;
};
// The objects of each layer of an overlay document, by layer id.
struct OverlayDoc {
  bool ok = false;
  std::string declaration;
  std::vector<int> ids;
  std::vector<std::vector<OverlayObject>> layers;
  TiXmlDocument document;
};

std::unique_ptr<OverlayDoc> ParseOverlay(const std::string& xml) {
  auto out = std::make_unique<OverlayDoc>();
  out->document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (out->document.Error()) return out;
  if (const TiXmlNode* first = out->document.FirstChild())
    if (const TiXmlDeclaration* d = first->ToDeclaration())
      out->declaration = std::string(d->Version()) + "|" + d->Encoding() + "|" + d->Standalone();
  const TiXmlElement* all = out->document.FirstChildElement("Layers");
  if (!all) return out;
  for (const TiXmlElement* l = all->FirstChildElement("Layer"); l;
       l = l->NextSiblingElement("Layer")) {
    int id = -1;
    l->QueryIntAttribute("id", &id);
    out->ids.push_back(id);
    out->layers.emplace_back();
    const TiXmlElement* objects = l->FirstChildElement("GraphicObjects");
    for (const TiXmlElement* o = objects ? objects->FirstChildElement("GraphicObject") : nullptr;
         o; o = o->NextSiblingElement("GraphicObject")) {
      OverlayObject object{o->Attribute("type") ? o->Attribute("type") : "",
                       o->Attribute("unit") ? o->Attribute("unit") : "",
                       o->Attribute("value") ? o->Attribute("value") : "",
                       o->Attribute("color") ? o->Attribute("color") : "", o, {}};
      for (const TiXmlElement* p = o->FirstChildElement("Point"); p;
           p = p->NextSiblingElement("Point")) {
        OverlayPoint point{0, 0};
        p->QueryIntAttribute("x", &point.x);
        p->QueryIntAttribute("y", &point.y);
        object.points.push_back(point);
      }
      out->layers.back().push_back(object);
    }
  }
  out->ok = true;
  return out;
}

std::string OverlayAttr(const OverlayObject& o, const char* name) {
  const char* v = o.element->Attribute(name);
  return v ? v : "";
}

// A 200 x 160 x 20 volume of 0.5 x 0.5 x 1 mm voxels in an axial and a coronal view, with the
// 2D measures and the panoramic curve shown.
class OverlayExport : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::LoadVisuVolume({200, 160, 20, {0.5, 0.5, 1.0}, 1000, 2000},
                                    [](int, int, int) { return uint16_t(40); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    layout = pltest::OpenLayout(volume, host, kOverlayLayout);
    ASSERT_NE(layout, nullptr);
    layout->SetGOFlag(e_Measure2D, true);
    layout->SetGOFlag(e_Resample, true);
    axial = manager->FindPipeline2D(PL_Z);
    ASSERT_NE(axial, nullptr);
    axial->Render(true);
    SetCurrentLengthUnit(0);
  }
  void TearDown() override {
    SetCurrentLengthUnit(0);
    pltest::CloseVolume(volume, layout);
  }
  // The axial view's image: origin and pixel size (millimetres).
  void ImageFrame(double origin[2], double spacing[2]) {
    vtkImageData* image = axial->GetInput();
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < 2; ++i) {
      origin[i] = image->GetOrigin()[i];
      spacing[i] = image->GetSpacing()[i];
    }
  }
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  CPipeline2D* axial = nullptr;
  COffscreenViewWindow host{400, 200};
  std::unique_ptr<CVisuLayout> layout;
};

TEST_F(OverlayExport, AViewWithoutObjectsHasItsRulersAndEmptyLayers) {
  std::string xml = "stale";
  const int offset[2] = {0, 0}, size[2] = {200, 160};
  SetCurrentLengthUnit(2);
  ASSERT_TRUE(ExportOverlayXml(axial, offset, size, {}, xml));
  auto doc = ParseOverlay(xml);
  ASSERT_TRUE(doc->ok) << xml;
  EXPECT_EQ(doc->declaration, "1.0|UTF-8|");
  ASSERT_EQ(doc->ids, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(doc->layers[0].size(), 2u);
  const char* placements[2] = {"bottom", "left"};
  const char* labels[2] = {"true", "false"};
  for (int i = 0; i < 2; ++i) {
    const OverlayObject& ruler = doc->layers[0][static_cast<size_t>(i)];
    EXPECT_EQ(ruler.type, "ruler");
    EXPECT_EQ(ruler.unit, "pixel");
    EXPECT_EQ(OverlayAttr(ruler, "placement"), placements[i]);
    EXPECT_EQ(OverlayAttr(ruler, "showlabels"), labels[i]);
    EXPECT_EQ(OverlayAttr(ruler, "showsecondarylabels"), "true");
    EXPECT_EQ(OverlayAttr(ruler, "showfirstunitonly"), "true");
    EXPECT_EQ(OverlayAttr(ruler, "showbaseline"), "false");
    EXPECT_EQ(OverlayAttr(ruler, "showzero"), "false");
    EXPECT_EQ(OverlayAttr(ruler, "units"), "in");
    EXPECT_EQ(OverlayAttr(ruler, "fontsize"), "8");
  }
  EXPECT_TRUE(doc->layers[1].empty());
  EXPECT_TRUE(doc->layers[2].empty());

  EXPECT_FALSE(ExportOverlayXml(nullptr, offset, size, {}, xml));
}

TEST_F(OverlayExport, CrossSectionNumberAndGridsInExportedPixels) {
  double origin[2], spacing[2];
  ImageFrame(origin, spacing);
  // A grid starting at image pixel (40, 30) of an export that starts at pixel (10, 5).
  OverlayGridRecord grid;
  grid.tickStart = 3;
  grid.tickLabelStep = 2;
  grid.tickCount = 7;
  grid.x = origin[0] + 40 * spacing[0];
  grid.y = origin[1] + 30 * spacing[1];
  grid.directionX = 0.6;
  grid.directionY = 0.8;
  grid.orientationX = -0.8;
  grid.orientationY = 0.6;
  grid.tickBranch = 4.5;
  grid.tickSpacing = 12.25;
  grid.red = 1.0;
  grid.green = 0.5;
  grid.blue = 0.0;
  OverlayExportContext context;
  const int offset[2] = {10, -5}, size[2] = {120, 100};
  ASSERT_TRUE(context.Init(axial, offset, size, {grid}));
  EXPECT_TRUE(context.sliceText.empty()) << "an axial view has no cross-section's place";
  EXPECT_EQ(context.offset[1], 0);  // a negative offset counts as none
  // A cross-section's place at the picture's top left, in percentages of the picture.
  context.sliceText = "60.00 mm";
  std::string xml;
  ASSERT_TRUE(BuildOverlayXml(context, xml));
  auto doc = ParseOverlay(xml);
  ASSERT_TRUE(doc->ok) << xml;
  ASSERT_EQ(doc->layers[0].size(), 3u);
  const OverlayObject& number = doc->layers[0][0];
  EXPECT_EQ(number.type, "text");
  EXPECT_EQ(number.value, "60.00 mm");
  EXPECT_EQ(number.unit, "display");
  ASSERT_EQ(number.points.size(), 1u);
  EXPECT_LT(number.points[0].x, 10);
  EXPECT_LT(number.points[0].y, 5);

  ASSERT_EQ(doc->layers[1].size(), 1u);
  const OverlayObject& g = doc->layers[1][0];
  EXPECT_EQ(g.type, "gridorient");
  EXPECT_EQ(g.color, "255,127,0");
  EXPECT_EQ(OverlayAttr(g, "tickstart"), "3");
  EXPECT_EQ(OverlayAttr(g, "ticklabelstep"), "2");
  EXPECT_EQ(OverlayAttr(g, "tickcount"), "7");
  EXPECT_EQ(OverlayAttr(g, "ticksperunit"), "10");
  EXPECT_EQ(OverlayAttr(g, "tickbranch"), "5");
  EXPECT_EQ(OverlayAttr(g, "tickspacing"), "12.25");
  // Directions as the exported image runs: rows downwards.
  EXPECT_EQ(OverlayAttr(g, "directionx"), "0.60");
  // The axial view shows its rows downwards (anterior at the top), as the export stores them:
  // its y directions keep their sign.
  ASSERT_FALSE(ScreenAxesOf(axial).yUp);
  EXPECT_EQ(OverlayAttr(g, "directiony"), "0.80");
  EXPECT_EQ(OverlayAttr(g, "orientationx"), "-0.80");
  EXPECT_EQ(OverlayAttr(g, "orientationy"), "0.60");
  EXPECT_EQ(OverlayAttr(g, "showlabels"), "true");
  EXPECT_EQ(OverlayAttr(g, "showsecondarylabels"), "false");
  ASSERT_EQ(g.points.size(), 1u);
  EXPECT_EQ(g.points[0].x, 40 - 10);
  EXPECT_EQ(g.points[0].y, 30);
}

// An overlay drawn larger than its image (a printed page) divides the image's pixels: a point
// keeps its place between two pixels' centres instead of following the pixels in steps; with
// one point a pixel the image's pixels are counted as before (rounded half up).
TEST_F(OverlayExport, FinerOverlaysKeepThePlaceOfPointsBetweenPixels) {
  double origin[2], spacing[2];
  ImageFrame(origin, spacing);
  OverlayExportContext context;
  const int offset[2] = {10, 5}, size[2] = {120, 100};
  ASSERT_TRUE(context.Init(axial, offset, size, {}));
  context.screen = ScreenAxes();
  context.screen.xRight = true;
  context.screen.yUp = false;
  const struct {
    int scale;
    double px, py;  // image pixels (centres at whole numbers)
    bool mirrored;
    int x, y;
  } cases[] = {
      {1, 40.0, 30.0, false, 30, 25},         {1, 40.3, 30.6, false, 30, 26},
      {64, 40.0, 30.0, false, 30 * 64 + 32, 25 * 64 + 32},
      {64, 40.3, 30.6, false, 30 * 64 + 51, 26 * 64 + 6},
      {64, 9.1, 4.1, false, -26, -26},  // left of and above the export
      {1, 40.0, 30.0, true, 120 - 1 - 30, 25}, {64, 40.3, 30.0, true, 120 * 64 - 1 - (30 * 64 + 51), 25 * 64 + 32},
  };
  for (const auto& c : cases) {
    context.scale = c.scale;
    context.screen.xRight = !c.mirrored;
    int x = 0, y = 0;
    context.Map(origin[0] + c.px * spacing[0], origin[1] + c.py * spacing[1], x, y);
    EXPECT_EQ(x, c.x) << c.scale << " " << c.px;
    EXPECT_EQ(y, c.y) << c.scale << " " << c.py;
  }
  // The grids' lengths in the overlay's points.
  OverlayGridRecord grid;
  grid.tickCount = 3;
  grid.tickBranch = 4.5;
  grid.tickSpacing = 12.25;
  ASSERT_TRUE(context.Init(axial, offset, size, {grid}));
  context.scale = 4;
  std::string xml;
  ASSERT_TRUE(BuildOverlayXml(context, xml));
  auto doc = ParseOverlay(xml);
  ASSERT_TRUE(doc->ok) << xml;
  ASSERT_EQ(doc->layers[1].size(), 1u);
  EXPECT_EQ(OverlayAttr(doc->layers[1][0], "tickbranch"), "18");
  EXPECT_EQ(OverlayAttr(doc->layers[1][0], "tickspacing"), "49.00");
}

// Measures of the axial view: one polyline through the points, then the values at the points
// ("Total" first with three values or more, only the first of two, an angle's at its vertex).
TEST_F(OverlayExport, MeasuresBecomePolylinesAndValueTexts) {
  double origin[2], spacing[2];
  ImageFrame(origin, spacing);
  auto at = [&](int px, int py) {
    return CVisuPoint(origin[0] + px * spacing[0], origin[1] + py * spacing[1], 0);
  };
  struct Case {
    int type;
    std::vector<OverlayPoint> pixels;
    std::vector<std::string> texts;  // expected prefixes of the texts, in order
    size_t firstTextPoint;
  };
  const std::vector<Case> cases = {
      {e_Measure2D_Polyline, {{20, 20}, {60, 20}, {60, 50}, {100, 50}}, {"Total 55.0", "20.0",
                                                                       "15.0", "20.0"}, 0},
      {e_Measure2D_Segment, {{20, 100}, {80, 100}}, {"30.0"}, 0},
      {e_Measure2D_Angle, {{150, 20}, {120, 20}, {120, 60}}, {"90\xC2\xB0"}, 1},
  };
  CMeasureObjectContainerList records;
  for (const Case& c : cases) {
    CMeasureObjectContainer r;
    r.objectType = c.type;
    r.pipelineType = PL_Z;
    r.r = 0.0;
    r.g = 1.0;
    r.b = 0.5;
    for (const OverlayPoint& p : c.pixels) r.points.push_back(at(p.x, p.y));
    records.push_back(r);
  }
  ASSERT_TRUE(CreateMeasureFromContainer(volume, records, nullptr));
  axial->Render(true);

  std::string xml;
  const int offset[2] = {0, 0}, size[2] = {200, 160};
  ASSERT_TRUE(ExportOverlayXml(axial, offset, size, {}, xml));
  auto doc = ParseOverlay(xml);
  ASSERT_TRUE(doc->ok) << xml;
  const std::vector<OverlayObject>& objects = doc->layers[2];
  size_t k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_LT(k, objects.size());
    const OverlayObject& line = objects[k++];
    EXPECT_EQ(line.type, "polyline");
    EXPECT_EQ(line.color, "0,255,127");
    EXPECT_EQ(OverlayAttr(line, "penstyle"), "solid");
    ASSERT_EQ(line.points.size(), c.pixels.size());
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      EXPECT_EQ(line.points[i].x, c.pixels[i].x);
      EXPECT_EQ(line.points[i].y, c.pixels[i].y);
    }
    for (size_t t = 0; t < c.texts.size(); ++t) {
      ASSERT_LT(k, objects.size());
      const OverlayObject& text = objects[k++];
      EXPECT_EQ(text.type, "text");
      EXPECT_EQ(text.value.rfind(c.texts[t], 0), 0u) << text.value;
      ASSERT_EQ(text.points.size(), 1u);
      EXPECT_EQ(text.points[0].x, c.pixels[c.firstTextPoint + t].x);
      EXPECT_EQ(text.points[0].y, c.pixels[c.firstTextPoint + t].y);
    }
  }
  EXPECT_EQ(k, objects.size());

  // Hidden measures and views that do not draw them export nothing of them.
  ASSERT_TRUE(CVisuInterface::SetGraphicObjectsVisibility(volume, e_Measure2D, false));
  ASSERT_TRUE(ExportOverlayXml(axial, offset, size, {}, xml));
  EXPECT_TRUE(ParseOverlay(xml)->layers[2].empty());
  ASSERT_TRUE(CVisuInterface::SetGraphicObjectsVisibility(volume, e_Measure2D, true));
  ASSERT_TRUE(ExportOverlayXml(manager->FindPipeline2D(PL_Y), offset, size, {}, xml));
  EXPECT_TRUE(ParseOverlay(xml)->layers[2].empty());

  // A raw capture of the view carries the document of its exported region.
  CVisuImageContainerList images;
  ASSERT_TRUE(CollectLayoutImagesOfType(layout.get(), PL_Z, images, true));
  ASSERT_EQ(images.size(), 1u);
  auto captured = ParseOverlay(images[0].overlayXml);
  ASSERT_TRUE(captured->ok) << images[0].overlayXml;
  EXPECT_EQ(captured->layers[2].size(), objects.size());
}

TEST_F(OverlayExport, PanoramicCurveThinnedAlongTheAxialView) {
  CVisuPointList arch;
  arch.emplace_back(20, 120, 10);
  arch.emplace_back(100, 20, 10);
  arch.emplace_back(180, 120, 10);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(volume, arch));
  axial->Render(true);
  GraphicObjectList resamples;
  ASSERT_TRUE(manager->GetGraphicObjectsLists()->GetItems(e_Resample, resamples));
  ASSERT_EQ(resamples.size(), 1u);
  auto* resample = dynamic_cast<CResample*>(resamples.front());
  ASSERT_NE(resample, nullptr);
  const vtkIdType n = resample->GetCurveMapper()->GetInput()->GetNumberOfPoints();
  ASSERT_GT(n, 200);  // the arch is some 280 voxels long
  const size_t step = n <= 100 ? 1 : n <= 200 ? 2 : n <= 500 ? 4 : 10;
  const size_t kept = (static_cast<size_t>(n) - 1) / step + 1 + ((n - 1) % step != 0 ? 1 : 0);

  std::string xml;
  const int offset[2] = {0, 0}, size[2] = {200, 160};
  ASSERT_TRUE(ExportOverlayXml(axial, offset, size, {}, xml));
  auto doc = ParseOverlay(xml);
  ASSERT_TRUE(doc->ok);
  ASSERT_EQ(doc->layers[2].size(), 2u) << xml;
  const OverlayObject& curve = doc->layers[2][0];
  EXPECT_EQ(curve.type, "polyline");
  ASSERT_EQ(curve.points.size(), kept);
  // Its ends are the arch's ends (voxel x, y; rows counted from the top of the image).
  EXPECT_NEAR(curve.points.front().x, 20, 1);
  EXPECT_NEAR(curve.points.front().y, 120, 1);
  EXPECT_NEAR(curve.points.back().x, 180, 1);
  EXPECT_NEAR(curve.points.back().y, 120, 1);
  // Then the cross-section segment: two points across the arch.
  EXPECT_EQ(doc->layers[2][1].points.size(), 2u);
}

// The application answering the implant model: a 4 mm cube.
class CubeImplantModels : public CVisuInterfaceNotification {
 public:
  void GetImplantModelFile(std::string*, double, double, double, std::string* out) override {
    auto cube = vtkSmartPointer<vtkCubeSource>::New();
    cube->SetXLength(4);
    cube->SetYLength(4);
    cube->SetZLength(4);
    cube->Update();
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    WriteObject3DFromPolyData(*out, identity, cube->GetOutput());
  }
};

TEST_F(OverlayExport, ImplantSectionTravelsWithTheView) {
  CubeImplantModels models;
  pltest::NotificationScope scope(&models);
  layout->SetGOFlag(e_Implant, true);
  CImplantObjectContainer record;
  record.objectType = e_Implant_Cylinder;  // as every implant the user places
  record.name = "cube";
  record.height = 10;
  record.topRadius = 2;
  record.bottomRadius = 1.5;
  record.matrix[3] = 50;
  record.matrix[7] = 40;
  record.matrix[11] = 9;
  record.r = 1.0;
  record.g = 0.0;
  record.b = 0.0;
  CImplantObjectContainerList records{record};
  ASSERT_TRUE(CreateImplantFromContainer(volume, records, nullptr));
  axial->Render(true);
  GraphicObjectList implants;
  ASSERT_TRUE(manager->GetGraphicObjectsLists()->GetItems(e_Implant, implants));
  ASSERT_EQ(implants.size(), 1u);
  ASSERT_NE(manager->GetGraphicObjectsLists()->GetDashboard()->GetState(implants.front(), axial),
            0)
      << "the implant does not cross the axial slice";

  std::string xml;
  const int offset[2] = {0, 0}, size[2] = {200, 160};
  ASSERT_TRUE(ExportOverlayXml(axial, offset, size, {}, xml));
  auto doc = ParseOverlay(xml);
  ASSERT_TRUE(doc->ok) << xml;
  size_t sections = 0;
  for (const OverlayObject& o : doc->layers[2])
    if (o.type == "polyline" && o.color == "255,0,0" && o.points.size() >= 2) ++sections;
  EXPECT_GT(sections, 0u) << xml;
}

TEST(OverlayOffset, ShiftsPixelPointsOfIdentifiedLayersOnly) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Layers>"
      "<Layer id=\"2\"><GraphicObjects>"
      "<GraphicObject type=\"polyline\" unit=\"pixel\"><Point x=\"1\" y=\"2\"/>"
      "<Point x=\"-3\" y=\"4\"/></GraphicObject>"
      "<GraphicObject type=\"text\" unit=\"display\" value=\"7\"><Point x=\"80\" y=\"95\"/>"
      "</GraphicObject></GraphicObjects></Layer>"
      "<Layer><GraphicObjects><GraphicObject type=\"point\" unit=\"pixel\">"
      "<Point x=\"5\" y=\"5\"/></GraphicObject></GraphicObjects></Layer></Layers>";
  std::string once = xml, twice = xml;
  const int a[2] = {7, -2}, doubled[2] = {14, -4};
  ASSERT_TRUE(OffsetOverlayXml(once, doubled));
  ASSERT_TRUE(OffsetOverlayXml(twice, a));
  ASSERT_TRUE(OffsetOverlayXml(twice, a));
  EXPECT_EQ(once, twice);
  auto doc = ParseOverlay(once);
  ASSERT_TRUE(doc->ok);
  EXPECT_EQ(doc->layers[0][0].points[0].x, 15);
  EXPECT_EQ(doc->layers[0][0].points[0].y, -2);
  EXPECT_EQ(doc->layers[0][0].points[1].x, 11);
  // Percentages of the picture and layers without an id stay.
  EXPECT_EQ(doc->layers[0][1].points[0].x, 80);
  EXPECT_EQ(doc->layers[1][0].points[0].x, 5);

  for (std::string bad : {std::string(), std::string("<Layers><Layer"),
                          std::string("<Other/>")}) {
    const std::string before = bad;
    EXPECT_FALSE(OffsetOverlayXml(bad, a));
    EXPECT_EQ(bad, before);
  }
}

// Counts the objects it visits; refuses the one at `stopAt`.
class CountingVisitor : public CallbackBase<GraphicObjectBase> {
 public:
  explicit CountingVisitor(int stop) : stopAt(stop) {}
  bool Call(GraphicObjectBase*) override { return ++visited != stopAt; }
  int visited = 0;
  int stopAt;
};

TEST(AnnotationContainers, LayersSortByUnitAndOwnTheirObjects) {
  GraphicObjectContainerSorted layer(4);
  EXPECT_EQ(layer.GetLayer(), 4);
  const GraphicObjectColor c(1, 2, 3);
  EXPECT_FALSE(layer.Add(nullptr));
  EXPECT_TRUE(layer.Add(new GraphicObjectPoint(1, 1, kAnnotationPixel, c, 1, 1, 0)));
  EXPECT_TRUE(layer.Add(new GraphicObjectPoint(2, 2, kAnnotationDisplay, c, 1, 1, 0)));
  auto* chained = new GraphicObjectPoint(4, 4, kAnnotationPixel, c, 1, 1, 0);
  chained->SetNext(new GraphicObjectPoint(5, 5, kAnnotationPixel, c, 1, 1, 0));
  EXPECT_TRUE(layer.Add(chained));
  EXPECT_EQ(layer.Count(), 3u);
  EXPECT_EQ(layer.CountPixelObjects(), 2u);
  EXPECT_EQ(layer.CountDisplayObjects(), 1u);
  EXPECT_EQ(layer.GetList().size(), 3u);

  CountingVisitor all(-1), second(2);
  EXPECT_TRUE(layer.ForEach(all));
  EXPECT_EQ(all.visited, 3);
  EXPECT_FALSE(layer.ForEach(second));
  EXPECT_EQ(second.visited, 2);

  // Deleting clears both unit lists and counts the followers.
  EXPECT_EQ(layer.Clear(true), 4);
  EXPECT_TRUE(layer.IsEmpty());
  EXPECT_TRUE(layer.GetPixelObjects().empty());

  // A layer that does not own leaves its objects alone.
  GraphicObjectPoint kept(1, 1, kAnnotationPixel, c, 1, 1, 0);
  {
    GraphicObjectContainerSorted borrowed(0, false);
    EXPECT_TRUE(borrowed.Add(&kept));
    EXPECT_EQ(borrowed.Clear(false), 0);
    EXPECT_TRUE(borrowed.Add(&kept));
  }
  EXPECT_EQ(kept.GetX(), 1);
}

}  // namespace

// A raw capture and its overlay agree however the view shows the slice: the points of a measure
// drawn on two bright voxels land on those voxels' pixels of the captured image, with the view
// upright or turned half round, whole or zoomed in on a part of the slice.
TEST(OverlayExportCapture, PointsLandOnTheirPixelsOfTheCapture) {
  auto bright = [](int x, int y, int) {
    return uint16_t((x == 30 && y == 25) || (x == 70 && y == 50) ? 3000 : 100);
  };
  CVisuVolume* volume = pltest::LoadVisuVolume({100, 80, 10, {0.5, 0.5, 1.0}, 2000, 4000}, bright);
  ASSERT_NE(volume, nullptr);
  CVisuManager* manager = volume->GetManager();
  // Two pixels a millimetre at fit: room to zoom in.
  COffscreenViewWindow host(200, 100);
  auto layout = pltest::OpenLayout(volume, host, kOverlayLayout);
  ASSERT_NE(layout, nullptr);
  layout->SetGOFlag(e_Measure2D, true);
  CPipeline2D* axial = manager->FindPipeline2D(PL_Z);
  ASSERT_NE(axial, nullptr);
  axial->Render(true);
  vtkImageData* slice = axial->GetInput();
  ASSERT_NE(slice, nullptr);
  CMeasureObjectContainer record;
  record.objectType = e_Measure2D_Segment;
  record.pipelineType = PL_Z;
  for (const auto& voxel : {std::make_pair(30, 25), std::make_pair(70, 50)})
    record.points.push_back(CVisuPoint(slice->GetOrigin()[0] + voxel.first * slice->GetSpacing()[0],
                                       slice->GetOrigin()[1] + voxel.second * slice->GetSpacing()[1],
                                       0));
  CMeasureObjectContainerList records{record};
  ASSERT_TRUE(CreateMeasureFromContainer(volume, records, nullptr));
  axial->Render(true);
  vtkCamera* camera = axial->GetRenderer()->GetActiveCamera();
  for (bool turned : {false, true})
    for (bool zoomed : {false, true}) {
      SCOPED_TRACE(std::string(turned ? "turned" : "upright") + (zoomed ? ", zoomed" : ""));
      // Turned half round in its plane: both axes run the other way.
      if (turned) camera->SetViewUp(0, -1, 0);
      if (zoomed) {
        ASSERT_TRUE(axial->SetZoom(0.5));
        const double pan[3] = {4.0, 3.0, 0};
        axial->Pan(pan, false);
      }
      CVisuImageContainerList images;
      ASSERT_TRUE(CollectLayoutImagesOfType(layout.get(), PL_Z, images, true));
      ASSERT_EQ(images.size(), 1u);
      const CVisuImageContainer& c = images[0];
      if (zoomed) {
        EXPECT_LT(c.image->width, 100);
      }
      auto doc = ParseOverlay(c.overlayXml);
      ASSERT_TRUE(doc->ok) << c.overlayXml;
      ASSERT_FALSE(doc->layers[2].empty());
      const OverlayObject& line = doc->layers[2][0];
      ASSERT_EQ(line.points.size(), 2u);
      int checked = 0;
      for (const OverlayPoint& p : line.points) {
        // Only the points inside the cropped part can be checked.
        if (p.x < 0 || p.y < 0 || p.x >= c.image->width || p.y >= c.image->height) continue;
        uint16_t v = 0;
        std::memcpy(&v, c.image->planes[0] + c.image->RowOffset(p.y) + 2 * p.x, 2);
        EXPECT_EQ(v, 3000) << p.x << "," << p.y;
        ++checked;
      }
      EXPECT_GE(checked, 1);
      if (zoomed) {
        ASSERT_TRUE(axial->SetZoom(1.0));
      }
    }
  pltest::CloseVolume(volume, layout);
}
