// Annotation layers drawn on a memory device context: what is drawn where, in which colour, with
// the unit mask, hidden layers, mirroring and the output resolution.
#include <gtest/gtest.h>

#include "TestData.h"

#include <tinyxml.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "visu/annotations/AnnotationRenderer.h"

namespace {

AnnotationDrawingInfos Infos(int mirror = 0) {
  AnnotationDrawingInfos i;
  i.width = 100;
  i.height = 100;
  i.pixelSizeX = i.pixelSizeY = 0.2f;
  i.orientation = mirror;
  return i;
}

// A crossed red point at (10, 10) in layer 1 (pixel unit) and a green display-unit line across
// the middle in layer 2.
const char kLayers[] =
    "<Layers><Layer id=\"1\"><GraphicObjects>"
    "<GraphicObject type=\"point\" unit=\"pixel\" color=\"255,0,0\" crossed=\"true\">"
    "<Point x=\"10\" y=\"10\"/></GraphicObject></GraphicObjects></Layer>"
    "<Layer id=\"2\"><GraphicObjects>"
    "<GraphicObject type=\"line\" unit=\"display\" color=\"0,255,0\" penwidth=\"1\">"
    "<Point x=\"0\" y=\"50\"/><Point x=\"100\" y=\"50\"/></GraphicObject>"
    "</GraphicObjects></Layer></Layers>";

class AnnotationRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) ZD_WITHOUT_DISPLAY("no display for wxWidgets");
    static char name[] = "test_visu";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp);
    m_wx = std::make_unique<wxInitializer>(argc, argv);
    ASSERT_TRUE(m_wx->IsOk());
    m_document.Parse(kLayers);
  }
  // Draws into a black 100 x 100 picture.
  wxImage DrawWith(wxRenderer& renderer, bool expect = true) {
    wxBitmap bitmap(100, 100, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxBLACK_BRUSH);
      dc.Clear();
      EXPECT_EQ(renderer.Draw(dc), expect);
      dc.SelectObject(wxNullBitmap);
    }
    return bitmap.ConvertToImage();
  }
  const TiXmlElement* Layers() const { return m_document.FirstChildElement("Layers"); }

  std::unique_ptr<wxInitializer> m_wx;
  TiXmlDocument m_document;
};

bool Red(const wxImage& i, int x, int y) { return i.GetRed(x, y) > 200 && i.GetGreen(x, y) < 50; }
bool Green(const wxImage& i, int x, int y) { return i.GetGreen(x, y) > 200 && i.GetRed(x, y) < 50; }

}  // namespace

TEST_F(AnnotationRenderer, ObjectsWhereTheModelPutsThem) {
  wxRenderer renderer(Infos());
  ASSERT_TRUE(renderer.Load(Layers()));
  EXPECT_TRUE(renderer.Load(nullptr));  // loaded once: the first layers stay
  ASSERT_EQ(renderer.GetLayers().size(), 2u);
  const wxImage image = DrawWith(renderer);
  // The cross: (10, 5)-(10, 16) and (5, 10)-(16, 10).
  EXPECT_TRUE(Red(image, 10, 6));
  EXPECT_TRUE(Red(image, 10, 15));
  EXPECT_TRUE(Red(image, 6, 10));
  EXPECT_TRUE(Red(image, 15, 10));
  EXPECT_FALSE(Red(image, 13, 13));
  // The display-unit line at half the height.
  EXPECT_TRUE(Green(image, 30, 50));
  EXPECT_TRUE(Green(image, 80, 50));
  EXPECT_FALSE(Green(image, 30, 40));
}

TEST(AnnotationFonts, DeviceSizeAddsAHalfAndTruncatesWhateverTheSign) {
  struct Case {
    int size;
    float scale;
    int device;
  };
  // The callers' scale of -1: a negative size, the character cell's height, one pixel under.
  for (const Case& c : {Case{12, -1.f, -11}, Case{11, -1.f, -10}, Case{4, -1.5f, -5},
                        Case{12, 2.f, 24}, Case{5, 1.5f, 8}}) {
    AnnotationDrawingInfos infos;
    infos.fontScale = c.scale;
    EXPECT_EQ(infos.DeviceFontSize(c.size), c.device) << c.size << " x " << c.scale;
  }
}

// A ruler of 12 at the callers' font scale: its labels' cell is 11 pixels high, not 12 points.
TEST_F(AnnotationRenderer, RulerLabelsTakeTheSignedCellHeight) {
  TiXmlDocument document;
  document.Parse(
      "<Layers><Layer id=\"1\"><GraphicObjects>"
      "<GraphicObject type=\"ruler\" unit=\"display\" color=\"255,255,255\" fontsize=\"12\" "
      "placement=\"bottom\" showlabels=\"true\"/>"
      "</GraphicObjects></Layer></Layers>");
  AnnotationDrawingInfos infos = Infos();
  infos.width = 400;
  infos.pixelSizeX = infos.pixelSizeY = 0.1f;  // 40 mm across
  ASSERT_EQ(infos.fontScale, -1.f);
  wxRenderer renderer(infos);
  ASSERT_TRUE(renderer.Load(document.FirstChildElement("Layers")));
  wxBitmap bitmap(400, 100, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    ASSERT_TRUE(renderer.Draw(dc));
    dc.SelectObject(wxNullBitmap);
  }
  const wxImage image = bitmap.ConvertToImage();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage(image).SaveFile("screenshots/annotation_ruler_labels.png", wxBITMAP_TYPE_PNG);
  // The first label ("10 mm") above the tick at 100 pixels, clear of the ticks' 16 rows.
  int x0 = 400, x1 = -1, y0 = 100, y1 = -1;
  for (int y = 0; y < 100 - 17; ++y)
    for (int x = 60; x < 140; ++x)
      if (image.GetRed(x, y) > 128) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, x0) << "a label is drawn";
  EXPECT_LE(y1 - y0 + 1, 11);
  EXPECT_LT(x1 - x0 + 1, 45);
}

// The same layers from an annotation file on disk: loaded once, drawn alike; an empty path, a
// missing file and invalid drawing properties load nothing.
TEST_F(AnnotationRenderer, LayersFromAnnotationFile) {
  const std::string path = zdtest::MakeTempDir() + "/overlay.xml";
  std::ofstream(path, std::ios::binary) << kLayers;
  AnnotationDrawingInfos invalid = Infos();
  invalid.pixelSizeX = 0;
  wxRenderer refused(invalid);
  EXPECT_FALSE(refused.LoadFile(path));
  wxRenderer renderer(Infos());
  EXPECT_FALSE(renderer.LoadFile(""));
  EXPECT_FALSE(renderer.LoadFile(path + ".missing"));
  EXPECT_FALSE(renderer.IsLoaded());
  ASSERT_TRUE(renderer.LoadFile(path));
  EXPECT_TRUE(renderer.LoadFile(path + ".missing"));  // loaded once: the first layers stay
  ASSERT_EQ(renderer.GetLayers().size(), 2u);
  const wxImage image = DrawWith(renderer);
  EXPECT_TRUE(Red(image, 10, 6));
  EXPECT_TRUE(Green(image, 30, 50));
  std::remove(path.c_str());
}

TEST_F(AnnotationRenderer, UnitMaskHiddenLayersAndOverrideColour) {
  wxRenderer renderer(Infos());
  ASSERT_TRUE(renderer.Load(Layers()));
  ASSERT_TRUE(renderer.SetUnitMask(1));
  wxImage image = DrawWith(renderer);
  EXPECT_TRUE(Red(image, 10, 6));
  EXPECT_FALSE(Green(image, 30, 50));
  ASSERT_TRUE(renderer.SetUnitMask(0));
  image = DrawWith(renderer);
  EXPECT_FALSE(Red(image, 10, 6));
  EXPECT_FALSE(renderer.SetUnitMask(4));

  renderer.SetUnitMask(3);
  ASSERT_TRUE(renderer.HideLayer(99));  // no such layer: nothing changes
  image = DrawWith(renderer);
  EXPECT_TRUE(Red(image, 10, 6));
  ASSERT_TRUE(renderer.HideAllLayers());
  ASSERT_TRUE(renderer.ShowLayer(2));
  image = DrawWith(renderer);
  EXPECT_FALSE(Red(image, 10, 6));
  EXPECT_TRUE(Green(image, 30, 50));

  renderer.ShowAllLayers();
  renderer.SetColor(wxColour(0, 0, 255));
  wxColour colour;
  ASSERT_TRUE(renderer.GetColor(&colour));
  image = DrawWith(renderer);
  EXPECT_GT(image.GetBlue(10, 6), 200);
  EXPECT_LT(image.GetRed(10, 6), 50);
  EXPECT_GT(image.GetBlue(30, 50), 200);
  renderer.ClearColor();
  EXPECT_FALSE(renderer.GetColor(nullptr));
}

TEST_F(AnnotationRenderer, MirroringResolutionAndRefusals) {
  // Mirrored vertically: the device origin is at the bottom row, y runs upwards.
  AnnotationDrawingInfos mirrored = Infos(2);
  int ox = 0, oy = 0;
  bool leftToRight = false, bottomUp = false;
  ASSERT_TRUE(ComputeDeviceOrigin(mirrored, ox, oy));
  ASSERT_TRUE(ComputeAxisOrientation(mirrored, leftToRight, bottomUp));
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 99);
  EXPECT_TRUE(leftToRight);
  EXPECT_TRUE(bottomUp);
  wxRenderer renderer(mirrored);
  ASSERT_TRUE(renderer.Load(Layers()));
  const wxImage image = DrawWith(renderer);
  EXPECT_TRUE(Red(image, 10, 99 - 6));
  EXPECT_FALSE(Red(image, 10, 6));

  // Pens follow the output resolution: 3 at 96 -> 600 dpi is 9; equal dpis keep it.
  AnnotationDrawingInfos print = Infos();
  print.SetDpis(96, 600);
  EXPECT_EQ(print.ScaleForOutputDpi(3), 9);
  EXPECT_FLOAT_EQ(print.fontScale, 6.25f);
  EXPECT_EQ(Infos().ScaleForOutputDpi(3), 3);

  AnnotationDrawingInfos invalid = Infos();
  invalid.pixelSizeX = 0;
  wxRenderer refused(invalid);
  EXPECT_FALSE(refused.Load(Layers()));
  EXPECT_FALSE(refused.IsLoaded());
  wxRenderer unloaded(Infos());
  DrawWith(unloaded, false);
  EXPECT_FALSE(renderer.SetDrawingInfos(invalid));
  EXPECT_EQ(renderer.GetDrawingInfos(), mirrored);
  // Valid properties are taken whole: the next pass is unmirrored.
  AnnotationDrawingInfos plain = Infos();
  plain.SetUnitMask(1);
  EXPECT_FALSE(plain == Infos());
  ASSERT_TRUE(renderer.SetDrawingInfos(plain));
  EXPECT_EQ(renderer.GetDrawingInfos(), plain);
  const wxImage unmirrored = DrawWith(renderer);
  EXPECT_TRUE(Red(unmirrored, 10, 6));
  EXPECT_FALSE(Green(unmirrored, 30, 50));
}

TEST_F(AnnotationRenderer, HidingSeveralLayersAtOnce) {
  wxRenderer renderer(Infos());
  ASSERT_TRUE(renderer.Load(Layers()));
  ASSERT_TRUE(renderer.HideLayers({1, 2, 1}));
  EXPECT_EQ(renderer.GetDrawingInfos().hiddenLayers, (std::vector<int>{1, 2}));
  wxImage image = DrawWith(renderer);
  EXPECT_FALSE(Red(image, 10, 6));
  EXPECT_FALSE(Green(image, 30, 50));
  ASSERT_TRUE(renderer.ShowLayer(1));
  image = DrawWith(renderer);
  EXPECT_TRUE(Red(image, 10, 6));
  EXPECT_FALSE(Green(image, 30, 50));
}

// The pass works in device pixels, left to right, at the context's user scale as the drawing
// scale; the context's user scale, layout direction and map mode come back afterwards, with the
// device origin the caller asks for.
TEST_F(AnnotationRenderer, ThePassLeavesTheContextAsItFoundIt) {
  wxRenderer renderer(Infos());
  ASSERT_TRUE(renderer.Load(Layers()));
  wxBitmap bitmap(200, 200, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  dc.SetUserScale(2.0, 2.0);
  dc.SetLayoutDirection(wxLayout_RightToLeft);
  const wxLayoutDirection before = dc.GetLayoutDirection();
  dc.SetMapMode(wxMM_POINTS);
  const int restore = 0;
  ASSERT_TRUE(renderer.Draw(dc, nullptr, nullptr, &restore, &restore));
  EXPECT_EQ(dc.GetLayoutDirection(), before);
  EXPECT_EQ(dc.GetMapMode(), wxMM_POINTS);
  double sx = 0, sy = 0;
  dc.GetUserScale(&sx, &sy);
  EXPECT_EQ(sx, 2.0);
  EXPECT_EQ(sy, 2.0);
  EXPECT_EQ(dc.GetDeviceOrigin(), wxPoint(0, 0));
  dc.SelectObject(wxNullBitmap);
  // The cross at image pixel (10, 10) lies at device pixel (20, 20); the line at row 100.
  const wxImage image = bitmap.ConvertToImage();
  EXPECT_TRUE(Red(image, 20, 17));
  EXPECT_TRUE(Red(image, 17, 20));
  EXPECT_FALSE(Red(image, 200 - 20, 17));
  EXPECT_TRUE(Green(image, 150, 100));
}
