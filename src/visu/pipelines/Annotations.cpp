/*
 * Draws four short texts over a 2D view at one font size, either as corner texts with filled
 * placeholders or as direction letters at the edge middles. Setters record a value and mark the
 * prop modified. RenderOpaqueGeometry then compares times with BuildTime and, when something is
 * newer, runs the subclass's Rebuild, which measures the mappers, searches for a size and ends in
 * FinishBuild. RenderOverlay draws the last result without building, so it relies on the opaque
 * pass having run before it. Letters go straight into the mappers, while corner texts reach them
 * during Rebuild. Instances come from New, which makes the mappers and actors the render path
 * needs.
 */
#include "visu/pipelines/Annotations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProperty2D.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkViewport.h>
#include <vtkWindow.h>

#include "visu/core/CVisuInterface.h"
#include "visu/interaction/GeometryHelpers.h"

namespace {

// Any preference other than 0 or 2 gets the middle height.
double LineHeightOfPreference() {
  switch (GetAnnotationTextSize()) {
    case 0: return 0.03;
    case 2: return 0.07;
    default: return 0.05;
  }
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// expanded again and the loop ends. The pattern must not be empty, since an empty one matches
// everywhere.
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

// snprintf cuts a longer text at 63 characters instead of running past the buffer.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  // A value that rounds to zero reads as zero, not "-0.00" (a plane a hair short of the origin).
  const char* digits = buffer + 1;
  const auto zero = [](char c) { return c == '0' || c == '.'; };
  // -0.004 at two decimals prints as "-0.00" and is returned from its second character as "0.00";
  // "-0.01" has a digit other than zero and keeps its sign.
  if (buffer[0] == '-' && std::all_of(digits, digits + std::strlen(digits), zero)) return digits;
  return buffer;
}

// Lines are newlines plus one, so "a\nb" counts 2 and a trailing newline counts as a further line.
// Null or empty text counts 0, which Measure uses to skip a mapper.
int LineCount(vtkTextMapper* m) {
  const char* text = m->GetInput();
  if (!text || !*text) return 0;
  return 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
}

bool AllZero(const int* w, const int* h) {
  for (int i = 0; i < 4; ++i)
    if (w[i] != 0 || h[i] != 0) return false;
  return true;
}

// Patient directions at the negative (2k) and positive (2k + 1) ends of axis k.
const char* const kLetters[6] = {"R", "L", "A", "P", "F", "H"};

// The object the toolkit's factory makes under the class's name, else a plain one.
template <class T>
T* MadeByFactory(vtkObject* made) {
  // The caller owns the result. An object of another type is released here and null returned, so
  // that New falls back to a plain instance.
  T* object = T::SafeDownCast(made);
  if (!object && made) made->Delete();
  return object;
}

}  // namespace

CTextOverlay2D::CTextOverlay2D() { MaximumLineHeight = LineHeightOfPreference(); }

// Creation can stop halfway, so mappers and actors may still be null here.
CTextOverlay2D::~CTextOverlay2D() {
  SetTextProperty(nullptr);
  for (int i = 0; i < 4; ++i) {
    if (Mappers[i]) Mappers[i]->Delete();
    if (Actors[i]) Actors[i]->Delete();
  }
}

bool CTextOverlay2D::CreateTextActors() {
  // The overlay starts hidden; a caller has to switch its visibility on.
  VisibilityOff();
  vtkTextProperty* property = vtkTextProperty::New();
  if (!property) return false;
  switch (GetAnnotationFont()) {
    case 2: property->SetFontFamilyToArial(); break;
    case 3: property->SetFontFamilyToTimes(); break;
    default: property->SetFontFamilyToCourier(); break;
  }
  double colour[3];
  GetAnnotationTextColor(colour);
  property->SetColor(colour);
  SetTextProperty(property);
  // SetTextProperty has registered its own reference, so the one from New is given up here.
  property->Delete();
  for (int i = 0; i < 4; ++i) {
    Mappers[i] = vtkTextMapper::New();
    Actors[i] = vtkActor2D::New();
    // What was made so far stays in the arrays; New deletes the object on false and the destructor
    // releases it.
    if (!Mappers[i] || !Actors[i]) return false;
    Mappers[i]->SetInput("");
    Actors[i]->PickableOff();
    Actors[i]->SetMapper(Mappers[i]);
  }
  return true;
}

// An equal value leaves the modification time alone and so avoids a refit, which measures the
// texts repeatedly. A new value makes GetMTime newer than BuildTime, and the next opaque render
// rebuilds. The setters below work the same way.
void CTextOverlay2D::SetMaximumLineHeight(double fraction) {
  if (fraction == MaximumLineHeight) return;
  MaximumLineHeight = fraction;
  Modified();
}

void CTextOverlay2D::SetMinimumFontSize(int size) {
  if (size == MinimumFontSize) return;
  MinimumFontSize = size;
  Modified();
}

void CTextOverlay2D::SetMaximumFontSize(int size) {
  if (size == MaximumFontSize) return;
  MaximumFontSize = size;
  Modified();
}

void CTextOverlay2D::SetFontScaleExponent(double exponent) {
  if (exponent == FontScaleExponent) return;
  FontScaleExponent = exponent;
  Modified();
}

void CTextOverlay2D::SetFontScaleTarget(double target) {
  if (target == FontScaleTarget) return;
  FontScaleTarget = target;
  Modified();
}

void CTextOverlay2D::SetTextProperty(vtkTextProperty* property) {
  if (property == TextProperty) return;
  // The new property is registered before the old one is released, so it cannot be destroyed in
  // between if the old one held its last reference.
  if (property) property->Register(this);
  if (TextProperty) TextProperty->UnRegister(this);
  TextProperty = property;
  Modified();
}

// Replaces a height given earlier through SetMaximumLineHeight, and asks for a refit even when the
// preference is unchanged.
void CTextOverlay2D::UpdateTextSize() {
  MaximumLineHeight = LineHeightOfPreference();
  Modified();
}

// With the default exponent 0.7 and target 10, a fitted 100 becomes 100^0.7 x 10^0.3 = 25.1 x
// 1.995, truncated to 50. The cap applies to the compressed size, not to n.
int CTextOverlay2D::CompressFontSize(int n) const {
  const int size = static_cast<int>(std::pow(n, FontScaleExponent) *
                                    std::pow(FontScaleTarget, 1.0 - FontScaleExponent));
  return std::min(size, MaximumFontSize);
}

// Writes to the mappers' own text properties, not to the shared TextProperty, so trying out sizes
// does not look like a property change at the next render.
void CTextOverlay2D::SetFontSize(int n) {
  for (vtkTextMapper* m : Mappers) m->GetTextProperty()->SetFontSize(n);
}

void CTextOverlay2D::Measure(vtkViewport* viewport, int* w, int* h) {
  for (int i = 0; i < 4; ++i) {
    int size[2] = {0, 0};
    // An empty text keeps size 0 x 0, so it takes no room in the fit and lets AllZero recognise an
    // overlay without texts.
    if (LineCount(Mappers[i]) > 0) Mappers[i]->GetSize(viewport, size);
    w[i] = size[0];
    h[i] = size[1];
  }
}

template <typename Fits>
int CTextOverlay2D::FitFontSize(vtkViewport* viewport, int n, int* w, int* h, Fits fits) {
  // Growing stops at the first size that is too large, and the second loop then steps back to one
  // that fits. `fits` must read the same w and h that Measure refills here, otherwise its answer
  // would never change.
  while (fits() && n < 100) {
    SetFontSize(++n);
    Measure(viewport, w, h);
  }
  while (!fits() && n > 0) {
    SetFontSize(--n);
    Measure(viewport, w, h);
  }
  return n;
}

void CTextOverlay2D::FinishBuild(int n, const int size[2]) {
  // This is the compressed size, the one both render methods compare with MinimumFontSize. With
  // the defaults a fitted 4 becomes 5.27, truncated to 5, which is below 6 and hides the texts.
  CurrentFontSize = CompressFontSize(n);
  SetFontSize(CurrentFontSize);
  PositionTextActors(size);
  vtkProperty2D* property = GetProperty();
  for (vtkActor2D* a : Actors) a->SetProperty(property);
  // Stamped last, so that changes made during the build are not newer than it and do not cause
  // another one.
  BuildTime.Modified();
}

int CTextOverlay2D::RenderOpaqueGeometry(vtkViewport* viewport) {
  if (!viewport) return 0;
  const int* viewportSize = viewport->GetSize();
  const int size[2] = {viewportSize[0], viewportSize[1]};
  // A newer viewport or window time alone is not enough, as it can change without a resize; the
  // size must also differ from the one last built for.
  const bool viewportChanged =
      (viewport->GetMTime() > BuildTime ||
       (viewport->GetVTKWindow() && viewport->GetVTKWindow()->GetMTime() > BuildTime)) &&
      (size[0] != LastSize[0] || size[1] != LastSize[1]);
  // Also true at the first render, because the property was made after the still unset BuildTime.
  // That is how the mappers first get their font, colour and justification.
  const bool propertyChanged = TextProperty && TextProperty->GetMTime() > BuildTime;
  if (viewportChanged || propertyChanged || GetMTime() > BuildTime) {
    if (propertyChanged) {
      // The mappers take the shared template at their current size, then their own places.
      const int n = Mappers[0]->GetTextProperty()->GetFontSize();
      for (vtkTextMapper* m : Mappers) {
        m->GetTextProperty()->ShallowCopy(TextProperty);
        m->GetTextProperty()->SetFontSize(n);
      }
      // ShallowCopy has overwritten the justification of each place with the template's, so it
      // must be set again before the texts are placed.
      JustifyTextActors();
    }
    // Without a successful build BuildTime stays old, so the next render tries again.
    if (!Rebuild(viewport, size)) return 0;
  }
  if (CurrentFontSize < MinimumFontSize) return 1;
  for (int i = 0; i < 4; ++i)
    if (DrawAll || Actors[i]->GetVisibility()) Actors[i]->RenderOpaqueGeometry(viewport);
  return 1;
}

// Uses the size and positions left by RenderOpaqueGeometry and does not check whether they are out
// of date.
int CTextOverlay2D::RenderOverlay(vtkViewport* viewport) {
  if (CurrentFontSize < MinimumFontSize) return 1;
  for (int i = 0; i < 4; ++i)
    if (DrawAll || Actors[i]->GetVisibility()) Actors[i]->RenderOverlay(viewport);
  return 1;
}

void CTextOverlay2D::ReleaseGraphicsResources(vtkWindow* window) {
  vtkActor2D::ReleaseGraphicsResources(window);
  for (vtkActor2D* a : Actors)
    if (a) a->ReleaseGraphicsResources(window);
}

CAnnotations* CAnnotations::New() {
  CAnnotations* object =
      MadeByFactory<CAnnotations>(vtkObjectFactory::CreateInstance("CAnnotations", false));
  if (!object) {
    object = new CAnnotations;
    // An object made with plain new needs this VTK base set-up, which vtkStandardNewMacro would
    // otherwise do.
    object->InitializeObjectBase();
  }
  if (!object->CreateTextActors()) {
    object->Delete();
    return nullptr;
  }
  return object;
}

void CAnnotations::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << "CAnnotations $Revision: 1.0 $\n";
}

void CTextOverlay2D::SetEdgeInsets(int left, int bottom, int right, int top) {
  if (left == LeftInset && bottom == BottomInset && right == RightInset && top == TopInset) return;
  LeftInset = left;
  BottomInset = bottom;
  RightInset = right;
  TopInset = top;
  Modified();
}

// A corner above 3 or a null text is ignored; an empty string clears the corner. The comparison is
// with the template, so placeholders are filled later, in Rebuild.
void CAnnotations::SetCornerText(unsigned corner, const char* text) {
  if (corner > 3 || !text || Templates[corner] == text) return;
  Templates[corner] = text;
  Modified();
}

void CAnnotations::SetSliceValue(double value) {
  if (value == SliceValue) return;
  SliceValue = value;
  Modified();
}

void CAnnotations::SetSliceSpacing(double spacing) {
  if (spacing == SliceSpacing) return;
  SliceSpacing = spacing;
  Modified();
}

void CAnnotations::SetZoomValue(double zoom) {
  if (zoom == ZoomValue) return;
  ZoomValue = zoom;
  Modified();
}

std::string CAnnotations::FormatCornerText(int corner, double sliceValue) const {
  // The mask wraps the index into 0 to 3, so 4 means corner 0.
  std::string text = Templates[corner & 3];
  if (text.empty()) return text;
  std::string unit;
  double factor = 1.0;
  int decimals = 0;
  // Without a spacing the unit is empty and the slice is rounded to a whole number: 12.7 reads
  // "13". With spacing 0.5 and a unit factor of 1, slice 25 reads "12.50".
  if (SliceSpacing != -1.0) {
    unit = GetCurrentUnitText();
    factor = GetCurrentUnitFactor() * SliceSpacing;
    decimals = 2;
  }
  ReplaceAll(text, "<unit>", unit);
  ReplaceAll(text, "<slice>", Fixed(sliceValue * factor, decimals));
  ReplaceAll(text, "<zoom>", Fixed(ZoomValue, 2));
  return text;
}

void CAnnotations::BuildCornerTexts() {
  for (int i = 0; i < 4; ++i) {
    // Built is kept beside the mapper's copy because PositionTextActors takes visibility from it
    // and GetCornerText returns it, so both reflect the last build.
    Built[i] = FormatCornerText(i, SliceValue);
    if (Mappers[i]) Mappers[i]->SetInput(Built[i].c_str());
  }
}

void CAnnotations::JustifyTextActors() {
  static const int kJustify[4][2] = {{VTK_TEXT_LEFT, VTK_TEXT_BOTTOM},
                                     {VTK_TEXT_RIGHT, VTK_TEXT_BOTTOM},
                                     {VTK_TEXT_LEFT, VTK_TEXT_TOP},
                                     {VTK_TEXT_RIGHT, VTK_TEXT_TOP}};
  for (int i = 0; i < 4; ++i) {
    Mappers[i]->GetTextProperty()->SetJustification(kJustify[i][0]);
    Mappers[i]->GetTextProperty()->SetVerticalJustification(kJustify[i][1]);
  }
}

// Needs the Built texts of this build, hence runs after BuildCornerTexts. The origin is the lower
// left, and each point is the text's own corner by the justification, so texts grow inwards.
void CAnnotations::PositionTextActors(const int size[2]) {
  const double W = size[0], H = size[1], left = LeftInset, bottom = BottomInset;
  const double right = W - RightInset, top = H - TopInset;
  const double positions[4][2] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
  for (int i = 0; i < 4; ++i) {
    Actors[i]->SetPosition(positions[i][0], positions[i][1]);
    Actors[i]->SetVisibility(!Built[i].empty());
  }
}

// Heights are summed per side (corners 0 and 2, 1 and 3) and widths per row (0 and 1, 2 and 3),
// since those pairs share room. In a 1000 x 600 view with line height 0.05, a side of three lines
// may take min(150, 3 x 30) = 90 pixels and a row 400.
bool CAnnotations::Fits(const int* w, const int* h, int W, int H) const {
  const int leftLines = std::max(1, LineCount(Mappers[0]) + LineCount(Mappers[2]));
  const int rightLines = std::max(1, LineCount(Mappers[1]) + LineCount(Mappers[3]));
  const int left = h[0] + h[2], right = h[1] + h[3];
  const int widest = std::max(w[0] + w[1], w[2] + w[3]);
  // The height of one line is truncated before multiplying: at H = 590 it is 29, so three lines
  // get 87 pixels, not 88.
  const int leftLimit = static_cast<int>(H * MaximumLineHeight) * leftLines;
  const int rightLimit = static_cast<int>(H * MaximumLineHeight) * rightLines;
  const int targetW = static_cast<int>(W * 0.4), targetH = static_cast<int>(H * 0.25);
  return left <= targetH && right <= targetH && widest <= targetW && left <= leftLimit &&
         right <= rightLimit;
}

bool CAnnotations::Rebuild(vtkViewport* viewport, const int size[2]) {
  // Must come first, as Measure and Fits read the texts from the mappers.
  BuildCornerTexts();
  LastSize[0] = size[0];
  LastSize[1] = size[1];
  int n = Mappers[0]->GetTextProperty()->GetFontSize();
  int w[4], h[4];
  Measure(viewport, w, h);
  if (AllZero(w, h)) return false;
  // The search starts at the size left on the mappers by the last build. The lambda holds w and h
  // by reference and so sees each new measurement.
  n = FitFontSize(viewport, n, w, h, [&]() { return Fits(w, h, size[0], size[1]); });
  FinishBuild(n, size);
  return true;
}

COrientationLetters2D* COrientationLetters2D::New() {
  COrientationLetters2D* object = MadeByFactory<COrientationLetters2D>(
      vtkObjectFactory::CreateInstance("COrientationLetters2D", false));
  if (!object) {
    object = new COrientationLetters2D;
    object->InitializeObjectBase();
  }
  if (!object->CreateTextActors()) {
    object->Delete();
    return nullptr;
  }
  return object;
}

void COrientationLetters2D::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << "COrientationLetters2D $Revision: 1.0 $\n";
}

void COrientationLetters2D::UpdateFromAxes(const double* o, vtkLinearTransform* transform) {
  vtkNew<vtkMatrix4x4> M;
  // The input holds three vectors one after the other, and each becomes a column of M. The fourth
  // row and column stay those of the identity.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M->SetElement(i, j, o[3 * j + i]);
  vtkNew<vtkMatrix4x4> P;
  if (transform)
    vtkMatrix4x4::Multiply4x4(M, transform->GetMatrix(), P);
  else
    P->DeepCopy(M);
  // Column 0 is the view's horizontal direction (left, right letters), column 1 its vertical
  // direction (bottom, top letters).
  bool changed = false;
  for (int column = 0; column < 2; ++column) {
    const double d[3] = {P->GetElement(0, column), P->GetElement(1, column),
                         P->GetElement(2, column)};
    const int k = VisuGeometry::GetDominantAxis(d[0], d[1], d[2]);
    // The positive end of axis k goes to the right or top place when the component is positive.
    // With k = 0 and d[0] = 1 the left shows "R" and the right "L"; with k = 2 and d[2] = -1 the
    // bottom shows "H" and the top "F".
    const bool positive = d[k] >= 0;
    // The |= form still calls SetLetter when an earlier letter has changed; a short-circuiting ||
    // would skip it.
    changed |= SetLetter(column * 2, kLetters[2 * k + (positive ? 0 : 1)]);
    changed |= SetLetter(column * 2 + 1, kLetters[2 * k + (positive ? 1 : 0)]);
  }
  if (changed) Modified();
}

void COrientationLetters2D::UpdateFromPair(const double* o, double* first, double* last,
                                           const char* a, const char* b) {
  // The sums are built apart because each output component needs the three original inputs. The
  // fourth component of the points is neither read nor changed.
  double f[3] = {0, 0, 0}, l[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      f[i] += o[3 * j + i] * first[j];
      l[i] += o[3 * j + i] * last[j];
    }
  for (int i = 0; i < 3; ++i) {
    first[i] = f[i];
    last[i] = l[i];
  }
  // Patient x grows from right to left. With first x = -40 and last x = 35 the curve runs forward,
  // so `a` goes left and `b` right; equal x counts as forward. The bottom and top letters are not
  // touched.
  const bool forward = last[0] >= first[0];
  const bool left = SetLetter(0, forward ? a : b);
  // SetLetter stands before the || so that the right letter is set even when the left one has
  // changed.
  if (SetLetter(1, forward ? b : a) || left) Modified();
}

bool COrientationLetters2D::SetLetter(int place, const char* letter) {
  // The views ask again at every slice: letters that stay are not fitted to the view again (a
  // fit measures the text at one font size after another).
  const char* shown = Mappers[place]->GetInput();
  // A null on either side counts as a change. The caller must pass a place from 0 to 3, as it is
  // not checked here.
  if (shown && letter && std::strcmp(shown, letter) == 0) return false;
  Mappers[place]->SetInput(letter);
  return true;
}

std::string COrientationLetters2D::GetLetter(int place) const {
  if (place < 0 || place > 3 || !Mappers[place]) return std::string();
  const char* shown = Mappers[place]->GetInput();
  return shown ? std::string(shown) : std::string();
}

void COrientationLetters2D::UpdateFromCurve(const double* o, double* first, double* last) {
  UpdateFromPair(o, first, last, "R", "L");
}

void COrientationLetters2D::UpdateFromPath(const double* o, double* first, double* last) {
  UpdateFromPair(o, first, last, "B", "L");
}

void COrientationLetters2D::JustifyTextActors() {
  static const int kJustify[4][2] = {{VTK_TEXT_LEFT, VTK_TEXT_CENTERED},
                                     {VTK_TEXT_RIGHT, VTK_TEXT_CENTERED},
                                     {VTK_TEXT_CENTERED, VTK_TEXT_BOTTOM},
                                     {VTK_TEXT_CENTERED, VTK_TEXT_TOP}};
  for (int i = 0; i < 4; ++i) {
    Mappers[i]->GetTextProperty()->SetJustification(kJustify[i][0]);
    Mappers[i]->GetTextProperty()->SetVerticalJustification(kJustify[i][1]);
  }
}

// The insets move each letter away from its own edge, while the other coordinate is the plain
// middle of the viewport. Visibility is not set here, because DrawAll makes the render methods
// draw the four actors regardless.
void COrientationLetters2D::PositionTextActors(const int size[2]) {
  const double W = size[0], H = size[1];
  const double left = LeftInset, bottom = BottomInset, right = W - RightInset, top = H - TopInset;
  const double positions[4][2] = {{left, H * 0.5}, {right, H * 0.5}, {W * 0.5, bottom}, {W * 0.5, top}};
  for (int i = 0; i < 4; ++i) Actors[i]->SetPosition(positions[i][0], positions[i][1]);
}

bool COrientationLetters2D::Rebuild(vtkViewport* viewport, const int size[2]) {
  LastSize[0] = size[0];
  LastSize[1] = size[1];
  int n = Mappers[0]->GetTextProperty()->GetFontSize();
  int w[4], h[4];
  Measure(viewport, w, h);
  if (AllZero(w, h)) return false;
  const int targetW = static_cast<int>(size[0] * 0.25), targetH = static_cast<int>(size[1] * 0.25);
  // Left and right heights are compared as a sum, hence two lines: at height 600 and line height
  // 0.05 the limit is 60 pixels, tighter than the 150 of targetH.
  const int lineLimit = static_cast<int>(2 * MaximumLineHeight * size[1]);
  // First guess in proportion to the room (never above the largest fitted size, 100), then
  // fitted a point at a time.
  const int side = h[0] + h[1], edge = w[2] + w[3];
  // A zero sum would divide by zero, so that direction counts as unlimited. If both are zero, the
  // ratio is infinite and the guess is skipped.
  const float ratio = std::min(side ? static_cast<float>(targetH) / side : INFINITY,
                               edge ? static_cast<float>(targetW) / edge : INFINITY);
  if (std::isfinite(ratio)) {
    // At size 12 with a ratio of 5 the guess is 60. The line limit is not part of the ratio, so
    // the fit below may still have to shrink it.
    n = std::min(100, static_cast<int>(std::ceil(n * ratio)));
    SetFontSize(n);
    Measure(viewport, w, h);
  }
  n = FitFontSize(viewport, n, w, h, [&]() {
    const int s = h[0] + h[1], e = w[2] + w[3];
    return s <= targetH && s <= lineLimit && e <= targetW;
  });
  FinishBuild(n, size);
  return true;
}
