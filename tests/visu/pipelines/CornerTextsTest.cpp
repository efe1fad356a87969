// The corner texts and the orientation letters of the 2D views: placeholders, font fitting and
// its arithmetic, letters from the view axes and the curves, and where they are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextProperty.h>
#include <vtkTransform.h>

#include "TextOverlayProbe.h"
#include "PipelineTestSupport.h"
#include "visu/core/CVisuInterface.h"
#include "visu/pipelines/Annotations.h"

namespace {

// An off-screen window of one renderer on black, with the overlay in it.
struct CornerTextsWindow {
  CornerTextsWindow(int width, int height) {
    window->SetSize(width, height);
    window->SetOffScreenRendering(1);
    renderer->SetBackground(0, 0, 0);
    window->AddRenderer(renderer);
  }
  pltest::Pixels Draw() {
    window->Render();
    return pltest::Grab(window);
  }
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
};

// The box (x0, y0, x1, y1) of the non-black pixels inside a region; count 0 when none.
struct CornerTextsLit {
  int count = 0;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

CornerTextsLit CornerTextsLitIn(const pltest::Pixels& p, int x0, int y0, int x1, int y1) {
  CornerTextsLit lit;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
      const unsigned char* c = p.At(x, y);
      if (c[0] + c[1] + c[2] < 60) continue;
      ++lit.count;
      lit.x0 = std::min(lit.x0, x);
      lit.y0 = std::min(lit.y0, y);
      lit.x1 = std::max(lit.x1, x);
      lit.y1 = std::max(lit.y1, y);
    }
  return lit;
}

// The lit pixels of a box as a mask, rows from the bottom, to compare glyphs drawn in two places.
std::vector<bool> CornerTextsMask(const pltest::Pixels& p, const CornerTextsLit& box) {
  std::vector<bool> mask;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      const unsigned char* c = p.At(x, y);
      mask.push_back(c[0] + c[1] + c[2] >= 200);
    }
  return mask;
}

// Puts the annotation preferences back when a test ends.
struct CornerTextsPreferences {
  CornerTextsPreferences() {
    size = GetAnnotationTextSize();
    font = GetAnnotationFont();
    GetAnnotationTextColor(colour);
    unit = GetCurrentLengthUnit();
  }
  ~CornerTextsPreferences() {
    SetAnnotationTextSize(size);
    SetAnnotationFont(font);
    SetAnnotationTextColor(colour[0], colour[1], colour[2]);
    SetCurrentLengthUnit(unit);
  }
  int size, font, unit;
  double colour[3];
};

}  // namespace

TEST(CornerTexts, DefaultsPreferencesAndDescription) {
  CornerTextsPreferences keep;
  struct Case {
    int textSize;
    double lineHeight;
  } cases[] = {{0, 0.03}, {1, 0.05}, {2, 0.07}, {7, 0.05}};
  for (const Case& c : cases) {
    SetAnnotationTextSize(c.textSize);
    vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetMaximumLineHeight(), c.lineHeight) << c.textSize;
    EXPECT_FALSE(a->GetVisibility());
  }
  // A new preference reaches an existing overlay through UpdateTextSize.
  vtkSmartPointer<COrientationLetters2D> letters =
      vtkSmartPointer<COrientationLetters2D>::Take(COrientationLetters2D::New());
  SetAnnotationTextSize(0);
  const vtkMTimeType before = letters->GetMTime();
  letters->UpdateTextSize();
  EXPECT_EQ(letters->GetMaximumLineHeight(), 0.03);
  EXPECT_GT(letters->GetMTime(), before);
  EXPECT_EQ(letters->GetMinimumFontSize(), 6);
  EXPECT_EQ(letters->GetMaximumFontSize(), 200);
  EXPECT_EQ(letters->GetFontScaleExponent(), 0.7);
  EXPECT_EQ(letters->GetFontScaleTarget(), 10.0);
  // Setters touch the object only when the value changes.
  const vtkMTimeType now = letters->GetMTime();
  letters->SetFontScaleTarget(10.0);
  letters->SetMinimumFontSize(6);
  EXPECT_EQ(letters->GetMTime(), now);

  // Font family and colour from the preferences.
  const struct {
    int font, family;
  } fonts[] = {{1, VTK_COURIER}, {2, VTK_ARIAL}, {3, VTK_TIMES}, {9, VTK_COURIER}};
  for (const auto& f : fonts) {
    SetAnnotationFont(f.font);
    SetAnnotationTextColor(0.1, 0.2, 0.3);
    vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
    EXPECT_EQ(a->GetTextProperty()->GetFontFamily(), f.family) << f.font;
    EXPECT_EQ(a->GetTextProperty()->GetColor()[2], 0.3);
  }
  std::ostringstream text;
  letters->PrintSelf(text, vtkIndent());
  EXPECT_NE(text.str().find("COrientationLetters2D $Revision: 1.0 $\n"), std::string::npos);
  std::ostringstream corners;
  vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
  a->PrintSelf(corners, vtkIndent());
  EXPECT_NE(corners.str().find("CAnnotations $Revision: 1.0 $\n"), std::string::npos);
}

// The drawn size from the fitted one: (int)(n ^ 0.7 x 10 ^ 0.3), at most the maximum.
TEST(CornerTexts, FontSizeCompression) {
  vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
  // Truncated: 10 ^ 0.7 x 10 ^ 0.3 comes out just below 10.
  const int fitted[][2] = {{100, 50}, {10, 9}, {5, 6}, {4, 5}, {1, 1}, {0, 0}, {30, 21}};
  for (const auto& f : fitted) EXPECT_EQ(a->CompressFontSize(f[0]), f[1]) << f[0];
  a->SetMaximumFontSize(20);
  EXPECT_EQ(a->CompressFontSize(100), 20);
  a->SetFontScaleExponent(1.0);
  a->SetMaximumFontSize(200);
  EXPECT_EQ(a->CompressFontSize(37), 37);
}

// Placeholders: the unit and two decimals only with a known spacing, in the current unit.
TEST(CornerTexts, PlaceholdersFollowSpacingAndUnit) {
  CornerTextsPreferences keep;
  struct Case {
    const char* text;
    double slice, spacing, zoom;
    int unit;
    const char* expected;
  } cases[] = {
      {"<slice> <unit>", 42, -1.0, 1, 0, "42 "},
      {"<slice> <unit>", 42, 0.3, 1, 0, "12.60 mm"},
      {"<slice> <unit>", 42, 0.3, 1, 2, "0.50 in"},
      {"<slice> <unit>", 0, 0.5, 1, 1, "0.00 mi"},
      // A slice a hair short of zero reads 0, not -0; one further off keeps its sign.
      {"<slice> <unit>", -0.001, 1.0, 1, 0, "0.00 mm"},
      {"<slice> <unit>", -1, 0.5, 1, 0, "-0.50 mm"},
      {"zoom: <zoom>", 0, -1.0, -0.0001, 0, "zoom: 0.00"},
      {"zoom: <zoom>", 0, -1.0, 1.0, 0, "zoom: 1.00"},
      {"zoom: <zoom>", 0, -1.0, 2.345, 0, "zoom: 2.35"},
      {"<zoom>/<zoom> <unit><unit>", 0, 1.0, 3, 0, "3.00/3.00 mmmm"},
  };
  for (const Case& c : cases) {
    SetCurrentLengthUnit(c.unit);
    vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
    a->SetCornerText(3, c.text);
    a->SetSliceValue(c.slice);
    a->SetSliceSpacing(c.spacing);
    a->SetZoomValue(c.zoom);
    a->BuildCornerTexts();
    EXPECT_EQ(a->GetCornerText(3), c.expected) << c.text << " " << c.spacing;
    EXPECT_EQ(TextOverlayProbe::Shown(a, 3), c.expected);
  }
  // Ignored: a corner above 3, a null text, the same text again.
  vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
  a->SetCornerText(0, "x");
  const vtkMTimeType t = a->GetMTime();
  a->SetCornerText(4, "y");
  a->SetCornerText(0, nullptr);
  a->SetCornerText(0, "x");
  EXPECT_EQ(a->GetMTime(), t);
}

// Each of the four texts drawn in its own corner, the middle of the view left clear; a change
// of the zoom value alone refits the font.
TEST(CornerTexts, DrawnInTheirCorners) {
  CornerTextsWindow w(300, 240);
  vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
  a->VisibilityOn();
  a->SetCornerText(0, "zoom: <zoom>");
  a->SetCornerText(1, "LR");
  a->SetCornerText(2, "<slice> <unit>");
  a->SetCornerText(3, "UR");
  a->SetSliceValue(13);
  a->SetSliceSpacing(5);
  w.renderer->AddActor2D(a);
  pltest::Pixels p = w.Draw();
  pltest::SavePng(p, "corner_texts");
  const int W = p.width, H = p.height;
  const CornerTextsLit corners[4] = {
      CornerTextsLitIn(p, 0, 0, W / 2, H / 4), CornerTextsLitIn(p, W / 2, 0, W, H / 4),
      CornerTextsLitIn(p, 0, 3 * H / 4, W / 2, H), CornerTextsLitIn(p, W / 2, 3 * H / 4, W, H)};
  for (int i = 0; i < 4; ++i) EXPECT_GT(corners[i].count, 10) << "corner " << i;
  // Five pixels in from their edges (glyphs sit a little inside their boxes).
  EXPECT_TRUE(corners[0].x0 >= 4 && corners[0].x0 <= 7) << corners[0].x0;
  EXPECT_TRUE(corners[0].y0 >= 4 && corners[0].y0 <= 10) << corners[0].y0;
  EXPECT_TRUE(corners[1].x1 >= W - 9 && corners[1].x1 <= W - 5) << corners[1].x1;
  EXPECT_TRUE(corners[3].y1 >= H - 12 && corners[3].y1 <= H - 5) << corners[3].y1;
  EXPECT_EQ(CornerTextsLitIn(p, 0, H / 4, W, 3 * H / 4).count, 0);
  // Two lines per column may take at most 2 x (int)(240 x 0.05) = 24 pixels.
  EXPECT_LE(corners[0].y1 - corners[0].y0 + corners[2].y1 - corners[2].y0 + 2, 24);
  const int fitted = a->GetCurrentFontSize();
  EXPECT_GE(fitted, 6);
  EXPECT_LE(fitted, 50);

  // A zoom text too wide for the bottom row: the font shrinks until the row takes at most
  // 0.4 of the width.
  a->SetZoomValue(1e15);
  p = w.Draw();
  EXPECT_EQ(a->GetCornerText(0), "zoom: 1000000000000000.00");
  EXPECT_LT(a->GetCurrentFontSize(), fitted);
  const CornerTextsLit zoomText = CornerTextsLitIn(p, 0, 0, W / 2, H / 4);
  const CornerTextsLit lowerRight = CornerTextsLitIn(p, W / 2, 0, W, H / 4);
  EXPECT_LE(zoomText.x1 - zoomText.x0 + lowerRight.x1 - lowerRight.x0 + 2,
            static_cast<int>(W * 0.4));
}

// No text: nothing drawn and no build recorded, so texts set later show at the next render;
// a tiny viewport draws nothing until it grows.
TEST(CornerTexts, EmptyTextsAndTinyViewports) {
  CornerTextsWindow w(200, 200);
  vtkSmartPointer<CAnnotations> a = vtkSmartPointer<CAnnotations>::Take(CAnnotations::New());
  a->VisibilityOn();
  w.renderer->AddActor2D(a);
  w.window->Render();
  EXPECT_EQ(a->RenderOpaqueGeometry(w.renderer), 0);
  a->SetCornerText(2, "text");
  pltest::Pixels p = w.Draw();
  EXPECT_GT(CornerTextsLitIn(p, 0, 150, 100, 200).count, 10);

  // 40 pixels high: one line may take (int)(40 x 0.05) = 2 pixels, no font fits above 4
  // and the drawn size falls below 6.
  w.window->SetSize(200, 40);
  p = w.Draw();
  EXPECT_LT(a->GetCurrentFontSize(), a->GetMinimumFontSize());
  EXPECT_EQ(CornerTextsLitIn(p, 0, 0, p.width, p.height).count, 0);
  w.window->SetSize(200, 200);
  p = w.Draw();
  EXPECT_GE(a->GetCurrentFontSize(), a->GetMinimumFontSize());
  EXPECT_GT(CornerTextsLitIn(p, 0, 150, 100, 200).count, 10);
}

// Letters of the view axes: the dominant component of each view direction (orientation x view
// transform) names the ends of the view's edges.
TEST(OrientationLetters, FromTheViewAxes) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    const char* name;
    double orientation[9];
    double rotateZ, scaleX, scaleY;  // the view transform
    const char* letters[4];          // left, right, bottom, top
  } cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 1, 1, {"R", "L", "A", "P"}},
      {"mirrored horizontally", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, -1, 1, {"L", "R", "A", "P"}},
      {"radiological axial", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 1, -1, {"R", "L", "P", "A"}},
      {"volume x along -x", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 1, 1, {"L", "R", "A", "P"}},
      {"turned a quarter", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 90, 1, 1, {"A", "P", "L", "R"}},
      {"tilted volume", {0.8, 0.6, 0, 0.6, -0.8, 0, 0, 0, -1}, 0, 1, 1, {"R", "L", "P", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vtkSmartPointer<COrientationLetters2D> l =
        vtkSmartPointer<COrientationLetters2D>::Take(COrientationLetters2D::New());
    vtkNew<vtkTransform> t;
    t->RotateZ(c.rotateZ);
    t->Scale(c.scaleX, c.scaleY, 1);
    l->UpdateFromAxes(c.orientation, t);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TextOverlayProbe::Shown(l, i), c.letters[i]) << i;
  }
  // A coronal view: vertical along z.
  vtkSmartPointer<COrientationLetters2D> l =
      vtkSmartPointer<COrientationLetters2D>::Take(COrientationLetters2D::New());
  vtkNew<vtkTransform> coronal;
  coronal->RotateX(90);
  l->UpdateFromAxes(identity, coronal);
  EXPECT_EQ(TextOverlayProbe::Shown(l, 2), "F");
  EXPECT_EQ(TextOverlayProbe::Shown(l, 3), "H");
}

// The panoramic curve and the path: the end lying further to the patient's right on the left.
TEST(OrientationLetters, FromTheCurves) {
  struct Case {
    bool path;
    double orientation[9];
    double first[4], last[4];
    const char* left;
    const char* right;
    double lastX;  // the last point after the call
  } cases[] = {
      {false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, "R", "L", 10},
      {false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0, 1}, {0, 5, 0, 1}, "L", "R", 0},
      {false, {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}, "L", "R", -10},
      {true, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {2, 0, 0, 1}, {2, 9, 0, 1}, "B", "L", 2},
      {true, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0, 1}, {0, 9, 0, 1}, "L", "B", -9},
  };
  for (const Case& c : cases) {
    vtkSmartPointer<COrientationLetters2D> l =
        vtkSmartPointer<COrientationLetters2D>::Take(COrientationLetters2D::New());
    double first[4], last[4];
    std::copy(c.first, c.first + 4, first);
    std::copy(c.last, c.last + 4, last);
    if (c.path)
      l->UpdateFromPath(c.orientation, first, last);
    else
      l->UpdateFromCurve(c.orientation, first, last);
    EXPECT_EQ(TextOverlayProbe::Shown(l, 0), c.left);
    EXPECT_EQ(TextOverlayProbe::Shown(l, 1), c.right);
    EXPECT_EQ(TextOverlayProbe::Shown(l, 2), "");
    EXPECT_DOUBLE_EQ(last[0], c.lastX);
    EXPECT_EQ(last[3], 1.0);
  }
}

// Drawn at the middles of the four edges; mirrored orientation puts the very glyph that was on
// the right on the left.
TEST(OrientationLetters, DrawnAtTheEdgesAndMirrored) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double mirrored[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  pltest::Pixels shots[2];
  for (int k = 0; k < 2; ++k) {
    CornerTextsWindow w(240, 240);
    vtkSmartPointer<COrientationLetters2D> l =
        vtkSmartPointer<COrientationLetters2D>::Take(COrientationLetters2D::New());
    l->VisibilityOn();
    l->UpdateFromAxes(k == 0 ? identity : mirrored, nullptr);
    w.renderer->AddActor2D(l);
    shots[k] = w.Draw();
    EXPECT_GE(l->GetCurrentFontSize(), 6);
    // Two letters on a side may take 2 x 0.05 x 240 = 24 pixels and the view's quarter.
    EXPECT_LE(l->GetCurrentFontSize(), 24);
  }
  pltest::SavePng(shots[0], "orientation_letters");
  const pltest::Pixels& p = shots[0];
  const int W = p.width, H = p.height;
  const CornerTextsLit left = CornerTextsLitIn(p, 0, H / 3, W / 4, 2 * H / 3);
  const CornerTextsLit right = CornerTextsLitIn(p, 3 * W / 4, H / 3, W, 2 * H / 3);
  const CornerTextsLit bottom = CornerTextsLitIn(p, W / 3, 0, 2 * W / 3, H / 4);
  const CornerTextsLit top = CornerTextsLitIn(p, W / 3, 3 * H / 4, 2 * W / 3, H);
  for (const CornerTextsLit& b : {left, right, bottom, top}) EXPECT_GT(b.count, 5);
  EXPECT_NEAR(left.x0, 5, 2);
  EXPECT_NEAR(right.x1, W - 6, 2);
  EXPECT_NEAR((left.y0 + left.y1) / 2.0, H / 2.0, 3);
  EXPECT_NEAR((bottom.x0 + bottom.x1) / 2.0, W / 2.0, 3);
  // Nothing anywhere else.
  EXPECT_EQ(CornerTextsLitIn(p, W / 4, H / 4, 3 * W / 4, 3 * H / 4).count, 0);
  // The mirrored view: "L" on the left is the glyph drawn on the right before, "R" moved over.
  const pltest::Pixels& q = shots[1];
  const CornerTextsLit mirroredLeft = CornerTextsLitIn(q, 0, H / 3, W / 4, 2 * H / 3);
  const CornerTextsLit mirroredRight = CornerTextsLitIn(q, 3 * W / 4, H / 3, W, 2 * H / 3);
  EXPECT_EQ(CornerTextsMask(q, mirroredLeft), CornerTextsMask(p, right));
  EXPECT_EQ(CornerTextsMask(q, mirroredRight), CornerTextsMask(p, left));
  EXPECT_NE(CornerTextsMask(p, left), CornerTextsMask(p, right));
}

// The views ask for their letters at every slice step: the same letters leave the overlay as it
// was (its next frame fits nothing again), other letters mark it for a new fit.
TEST(OrientationLetters, TheSameLettersAskedAgainLeaveTheOverlayUnchanged) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double mirrored[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  vtkSmartPointer<COrientationLetters2D> l =
      vtkSmartPointer<COrientationLetters2D>::Take(COrientationLetters2D::New());
  l->UpdateFromAxes(identity, nullptr);
  const vtkMTimeType axes = l->GetMTime();
  l->UpdateFromAxes(identity, nullptr);
  EXPECT_EQ(l->GetMTime(), axes);
  l->UpdateFromAxes(mirrored, nullptr);
  EXPECT_GT(l->GetMTime(), axes);
  EXPECT_EQ(TextOverlayProbe::Shown(l, 0), "L");
  const double orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double first[4] = {0, 0, 0, 1}, last[4] = {10, 0, 0, 1};
  l->UpdateFromCurve(orientation, first, last);
  const vtkMTimeType curve = l->GetMTime();
  EXPECT_GT(curve, axes);
  double again[4] = {0, 0, 0, 1}, end[4] = {10, 0, 0, 1};
  l->UpdateFromCurve(orientation, again, end);
  EXPECT_EQ(l->GetMTime(), curve);
  EXPECT_EQ(TextOverlayProbe::Shown(l, 0), "R");
  EXPECT_EQ(TextOverlayProbe::Shown(l, 1), "L");
}
