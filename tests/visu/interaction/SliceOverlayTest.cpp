// The XML text of the graphic objects crossing each image of a printed slice series: only the
// implants and 3D measures the slice cuts are written, at the pixels of the slice image where the
// volume shows them, for an axial and a panoramic series; padding an image moves its objects
// with it.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../pipelines/PipelineTestSupport.h"
#include "CylinderImplant.h"
#include "OffscreenViewWindow.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/Measure3D.h"
#include "visu/interaction/SlicedImageSeries.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kAxialLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";
const char kSliceOverlayPanoramicLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

constexpr uint16_t kBright = 3000, kDark = 100;

struct XmlObject {
  std::string type, color, value;
  std::vector<std::pair<int, int>> points;
};

// The objects of one layer (2 unless told) of an overlay text.
bool ObjectsOf(const std::string& xml, std::vector<XmlObject>& out, int layer = 2) {
  out.clear();
  TiXmlDocument document;
  document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* all = document.Error() ? nullptr : document.FirstChildElement("Layers");
  if (!all) return false;
  for (const TiXmlElement* l = all->FirstChildElement("Layer"); l;
       l = l->NextSiblingElement("Layer")) {
    int id = -1;
    l->QueryIntAttribute("id", &id);
    if (id != layer) continue;
    const TiXmlElement* objects = l->FirstChildElement("GraphicObjects");
    for (const TiXmlElement* o = objects ? objects->FirstChildElement("GraphicObject") : nullptr;
         o; o = o->NextSiblingElement("GraphicObject")) {
      XmlObject object{o->Attribute("type") ? o->Attribute("type") : "",
                       o->Attribute("color") ? o->Attribute("color") : "",
                       o->Attribute("value") ? o->Attribute("value") : "", {}};
      for (const TiXmlElement* p = o->FirstChildElement("Point"); p;
           p = p->NextSiblingElement("Point")) {
        int x = 0, y = 0;
        p->QueryIntAttribute("x", &x);
        p->QueryIntAttribute("y", &y);
        object.points.emplace_back(x, y);
      }
      out.push_back(object);
    }
    return true;
  }
  return false;
}

std::vector<XmlObject> OfColour(const std::vector<XmlObject>& all, const std::string& colour,
                                const std::string& type) {
  std::vector<XmlObject> out;
  for (const XmlObject& o : all)
    if (o.color == colour && o.type == type) out.push_back(o);
  return out;
}

uint16_t SliceOverlaySample(const CVisuImageContainer& c, int x, int y) {
  if (x < 0 || y < 0 || x >= c.image->width || y >= c.image->height) return 0;
  uint16_t v;
  std::memcpy(&v, c.image->planes[0] + c.image->RowOffset(y) + 2 * x, 2);
  return v;
}

// The brightest sample within one pixel of (x, y).
uint16_t Near(const CVisuImageContainer& c, int x, int y) {
  uint16_t best = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) best = std::max(best, SliceOverlaySample(c, x + dx, y + dy));
  return best;
}

CImplant* AddImplant(CVisuManager* manager, CVisuVolume* volume, const double at[3],
                     double radius, double height, const double rgb[3]) {
  const double matrix[16] = {1, 0, 0, at[0], 0, 1, 0, at[1], 0, 0, 1, at[2], 0, 0, 0, 1};
  CImplant* implant = MakeCylinderImplant(radius, height, volume->GetSpacing().data(), matrix);
  if (!implant) return nullptr;
  implant->SetColor(rgb[0], rgb[1], rgb[2]);
  manager->GetGraphicObjectsLists()->AddImplant(implant);
  AddObjectActors(manager, implant);
  return implant;
}

CMeasure3D* AddMeasure(CVisuManager* manager, CVisuVolume* volume, const double a[3],
                       const double b[3], const double rgb[3]) {
  CMeasure3D* measure = CMeasure3D::New(e_Measure3D_Segment);
  if (!measure) return nullptr;
  measure->SetSpacing(volume->GetSpacing().data());
  measure->AddPoint(a);
  measure->AddPoint(b);
  measure->UpdateValue();
  measure->UpdateLabel();
  measure->SetColor(rgb[0], rgb[1], rgb[2]);
  manager->GetGraphicObjectsLists()->AddMeasure3D(measure);
  AddObjectActors(manager, measure);
  return measure;
}

const double kRed[3] = {1, 0, 0}, kBlue[3] = {0, 0, 1}, kGreen[3] = {0, 1, 0},
             kYellow[3] = {1, 1, 0};

}  // namespace

// Axial slices at z = 5 .. 9 mm of a 48 x 40 x 20 volume of 0.5 x 0.5 x 1 mm voxels. A red
// implant 3 mm high stands at voxel (24, 20, 7): slices 6, 7 and 8 cut it. A green measure lies
// in the plane z = 7 between voxels (10, 10) and (30, 10). A blue implant and a yellow measure
// lie far above every slice. The volume is bright under the implant's axis and at the measure's
// ends, so the written points must land on bright pixels of their slice image, however the view
// crops it. The coronal reference image carries the implant as the coronal view cuts it.
TEST(SliceOverlay, AxialSeriesWritesWhatCrossesEachSliceAtItsPixels) {
  auto bright = [](int x, int y, int) {
    // The implant's axis is three voxels deep, so that the coronal view's plane meets it.
    return uint16_t((x == 24 && y >= 19 && y <= 21) || (y == 10 && (x == 10 || x == 30)) ? kBright
                                                                                         : kDark);
  };
  CVisuVolume* volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 1.0}, 2000, 4000}, bright);
  ASSERT_NE(volume, nullptr);
  CVisuManager* manager = volume->GetManager();
  // Two and a half pixels a millimetre at fit: room to zoom in.
  COffscreenViewWindow host(120, 60);
  auto layout = pltest::OpenLayout(volume, host, kAxialLayout, true);
  ASSERT_NE(layout, nullptr);
  for (int family : {e_Measure3D, e_Implant}) layout->SetGOFlag(family, true);
  CPipeline2D* axial = manager->FindPipeline2D(PL_Z);
  ASSERT_NE(axial, nullptr);
  const double centre[3] = {24, 20, 7}, far[3] = {24, 20, 17};
  ASSERT_NE(AddImplant(manager, volume, centre, 2.0, 3.0, kRed), nullptr);
  ASSERT_NE(AddImplant(manager, volume, far, 2.0, 3.0, kBlue), nullptr);
  const double a[3] = {10, 10, 7}, b[3] = {30, 10, 7}, c[3] = {10, 10, 16}, d[3] = {30, 10, 16};
  ASSERT_NE(AddMeasure(manager, volume, a, b, kGreen), nullptr);
  ASSERT_NE(AddMeasure(manager, volume, c, d, kYellow), nullptr);
  axial->Render(true);

  CPrintController* controller = layout->GetSliceMaker();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(axial, 1.0));
  const double first[3] = {12, 10, 5}, last[3] = {12, 10, 9};
  ASSERT_TRUE(controller->GetSlicer()->GetOrthoSlicer()->SetRecord(4, first));
  ASSERT_TRUE(controller->GetSlicer()->GetOrthoSlicer()->SetRecord(5, last));

  // Both ways the view may show its rows, and zoomed in so that each image is a crop.
  for (bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoomed in" : "whole slice");
    if (zoomed) {
      ASSERT_TRUE(axial->SetZoom(0.7));
      const double pan[3] = {1.5, -1.0, 0};
      axial->Pan(pan, false);
      axial->Render(true);
    }
    CVisuImageContainerList images;
    ASSERT_TRUE(controller->CreateSlicedImages(axial, images));
    ASSERT_GE(images.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const CVisuImageContainer& image = images[size_t(i)];
      ASSERT_NE(image.image, nullptr);
      if (zoomed) { EXPECT_LT(image.image->width, 48); }
      std::vector<XmlObject> objects;
      ASSERT_TRUE(ObjectsOf(image.overlayXml, objects)) << image.overlayXml;
      // Its number at the bottom right of the picture, in hundredths of it.
      std::vector<XmlObject> scale;
      ASSERT_TRUE(ObjectsOf(image.overlayXml, scale, 0));
      const std::vector<XmlObject> number = OfColour(scale, "255,255,255", "text");
      ASSERT_EQ(number.size(), 1u);
      EXPECT_EQ(number[0].value, std::to_string(i + 1));
      EXPECT_EQ(number[0].points, (std::vector<std::pair<int, int>>{{80, 95}}));
      EXPECT_TRUE(OfColour(objects, "0,0,255", "polyline").empty());
      EXPECT_TRUE(OfColour(objects, "255,255,0", "polyline").empty());
      const std::vector<XmlObject> implant = OfColour(objects, "255,0,0", "polyline");
      const std::vector<XmlObject> measure = OfColour(objects, "0,255,0", "polyline");
      // z = 5 + i; the implant spans z 5.5 .. 8.5, the measure lies at 7.
      EXPECT_EQ(!implant.empty(), i >= 1 && i <= 3);
      ASSERT_EQ(measure.size(), i == 2 ? 1u : 0u);
      if (!implant.empty()) {
        // A ring of 2 mm (4 pixels) about the bright axis.
        double sx = 0, sy = 0;
        size_t n = 0;
        for (const XmlObject& piece : implant)
          for (const auto& p : piece.points) sx += p.first, sy += p.second, ++n;
        ASSERT_GT(n, 8u);
        const int cx = int(std::lround(sx / n)), cy = int(std::lround(sy / n));
        EXPECT_EQ(Near(image, cx, cy), kBright) << cx << "," << cy;
        for (const auto& p : implant.front().points)
          EXPECT_NEAR(std::hypot(p.first - sx / n, p.second - sy / n), 4.0, 1.0);
      }
      if (i == 2) {
        ASSERT_EQ(measure[0].points.size(), 2u);
        for (const auto& p : measure[0].points)
          EXPECT_EQ(Near(image, p.first, p.second), kBright) << p.first << "," << p.second;
        EXPECT_EQ(std::abs(measure[0].points[1].first - measure[0].points[0].first), 20);
        // Its value is written at its first point.
        const std::vector<XmlObject> texts = OfColour(objects, "0,255,0", "text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].points[0], measure[0].points[0]);
      }
    }
    // The coronal reference image carries the implant's section as the coronal view cuts it,
    // over the implant's bright axis.
    const CVisuImageContainer* reference = nullptr;
    for (const CVisuImageContainer& c : images)
      if (c.pipelineType == PL_Y) reference = &c;
    ASSERT_NE(reference, nullptr);
    std::vector<XmlObject> objects;
    ASSERT_TRUE(ObjectsOf(reference->overlayXml, objects)) << reference->overlayXml;
    const std::vector<XmlObject> section = OfColour(objects, "255,0,0", "polyline");
    ASSERT_FALSE(section.empty());
    double sx = 0;
    size_t n = 0;
    for (const XmlObject& piece : section)
      for (const auto& p : piece.points) sx += p.first, ++n;
    // The brightest grey column of the reference.
    int brightest = -1, most = 0;
    for (int x = 0; x < reference->image->width; ++x) {
      int sum = 0;
      for (int y = 0; y < reference->image->height; ++y) {
        const size_t at = reference->image->RowOffset(y) + x;
        const uint8_t r = reference->image->planes[0][at], g = reference->image->planes[1][at];
        sum += r == g ? r : 0;  // the grey of the slice, not the range lines
      }
      if (sum > most) most = sum, brightest = x;
    }
    EXPECT_NEAR(sx / n, brightest, 1.0);
  }
  pltest::CloseVolume(volume, layout);
}

// Panoramic slices at offsets -2, 0 and 2 of an arch whose apex is voxel (24, 8). The red implant
// stands on the apex and crosses every slice; the blue one stands inside the arch and crosses
// none. The green 3D measure runs up the apex's column of voxels: the panoramic view does not
// draw 3D measures, so no slice of its series holds it either.
TEST(SliceOverlay, PanoramicSeriesWritesWhatCrossesEachOffsetCurve) {
  auto bright = [](int x, int y, int z) {
    return uint16_t(x == 24 && y == 8 && z >= 6 && z <= 14 ? kBright : kDark);
  };
  CVisuVolume* volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 0.5}, 2000, 4000}, bright);
  ASSERT_NE(volume, nullptr);
  CVisuManager* manager = volume->GetManager();
  COffscreenViewWindow host(512, 256);
  auto layout = pltest::OpenLayout(volume, host, kSliceOverlayPanoramicLayout, true);
  ASSERT_NE(layout, nullptr);
  for (int family : {e_Measure3D, e_Implant}) layout->SetGOFlag(family, true);
  CVisuPointList arch;
  arch.emplace_back(6, 32, 10);
  arch.emplace_back(24, 8, 10);
  arch.emplace_back(42, 32, 10);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(volume, arch));
  CPipeline2D* pano = manager->FindPipeline2D(PL_PANO);
  ASSERT_NE(pano, nullptr);
  const double apex[3] = {24, 8, 10}, inside[3] = {24, 30, 10};
  ASSERT_NE(AddImplant(manager, volume, apex, 2.0, 6.0, kRed), nullptr);
  ASSERT_NE(AddImplant(manager, volume, inside, 1.0, 6.0, kBlue), nullptr);
  const double a[3] = {24, 8, 6}, b[3] = {24, 8, 14};
  ASSERT_NE(AddMeasure(manager, volume, a, b, kGreen), nullptr);
  pano->Render(true);

  CPrintController* controller = layout->GetSliceMaker();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(pano, 1.0));
  // The panoramic view's own range: offsets -2 .. 2 (component 1 of records 2 and 3).
  const double from[3] = {0, -2, 0}, to[3] = {0, 2, 0};
  ASSERT_TRUE(controller->GetSlicer()->GetCurvedSlicer()->SetRecord(2, from));
  ASSERT_TRUE(controller->GetSlicer()->GetCurvedSlicer()->SetRecord(3, to));
  CVisuImageContainerList images;
  ASSERT_TRUE(controller->CreateSlicedImages(pano, images));
  int slices = 0;
  for (const CVisuImageContainer& c : images) slices += c.pipelineType == PL_PANO ? 1 : 0;
  ASSERT_EQ(slices, 3);
  for (int i = 0; i < slices; ++i) {
    SCOPED_TRACE(i);
    const CVisuImageContainer& image = images[size_t(i)];
    std::vector<XmlObject> objects;
    ASSERT_TRUE(ObjectsOf(image.overlayXml, objects)) << image.overlayXml;
    EXPECT_TRUE(OfColour(objects, "0,0,255", "polyline").empty());
    const std::vector<XmlObject> implant = OfColour(objects, "255,0,0", "polyline");
    ASSERT_FALSE(implant.empty());
    // The section stands about the middle of the slice image, where the apex is.
    int x0 = 1 << 20, x1 = -1;
    for (const XmlObject& piece : implant)
      for (const auto& p : piece.points) x0 = std::min(x0, p.first), x1 = std::max(x1, p.first);
    EXPECT_NEAR((x0 + x1) / 2.0, image.image->width / 2.0, image.image->width * 0.08);
    EXPECT_TRUE(OfColour(objects, "0,255,0", "polyline").empty()) << "a 3D measure on slice " << i;
  }
  pltest::CloseVolume(volume, layout);
}

// Centring an image on a larger canvas moves the points of its objects by the same offset.
TEST(SliceOverlay, PaddingShiftsTheObjectsWithTheImage) {
  CVisuImageContainerList list;
  CVisuImageContainer record;
  record.image = new ZDImage;
  list.push_back(record);
  CVisuImageContainer& c = list.back();
  ASSERT_TRUE(c.image->AllocateAs(ZDBuffer2DInfo(300, 200, 1, 16, true), 1));
  c.pipelineType = PL_Z;
  c.overlayXml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Layers><Layer id=\"2\"><GraphicObjects>"
      "<GraphicObject type=\"polyline\" unit=\"pixel\" color=\"0,255,0\">"
      "<Point x=\"5\" y=\"7\"/><Point x=\"100\" y=\"150\"/></GraphicObject>"
      "</GraphicObjects></Layer></Layers>";
  ASSERT_TRUE(CSlicedImageSeries::PadSliceImage(c, 320, 240));
  std::vector<XmlObject> objects;
  ASSERT_TRUE(ObjectsOf(c.overlayXml, objects)) << c.overlayXml;
  ASSERT_EQ(objects.size(), 1u);
  ASSERT_EQ(objects[0].points.size(), 2u);
  EXPECT_EQ(objects[0].points[0], std::make_pair(15, 27));
  EXPECT_EQ(objects[0].points[1], std::make_pair(110, 170));
}
