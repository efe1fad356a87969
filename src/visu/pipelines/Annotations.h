// Overlays of the 2D views: four corner texts (zoom, slice position with its unit) and four
// patient-direction letters at the middles of the view edges, each fitting one font size to the
// viewport whenever the viewport, the text property or the texts change.
#pragma once

#include <string>

#include <vtkActor2D.h>

class vtkTextProperty;
class vtkTextMapper;
class vtkLinearTransform;

// The volume's x, y and z directions in patient space one after the other, as the letters and
// the orientation cube take them, from the direction-cosine matrix stored row by row whose
// columns they are.
inline void OrientationVectorsOf(const double* matrixRowByRow9, double* vectors9) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) vectors9[3 * j + i] = matrixRowByRow9[3 * i + j];
}

// Common font fitting of the two overlays: four text mappers and actors sharing one text
// property, drawn at one size fitted to the viewport.
class CTextOverlay2D : public vtkActor2D {
 public:
  vtkTypeMacro(CTextOverlay2D, vtkActor2D);
  // Takes the line height of the current annotation text size (0.03, 0.05 or 0.07 of the
  // viewport height) and refits at the next render.
  void UpdateTextSize();

  // Fraction of the viewport height one text line may take.
  virtual void SetMaximumLineHeight(double fraction);
  virtual double GetMaximumLineHeight() { return MaximumLineHeight; }
  // Below this fitted size nothing is drawn.
  virtual void SetMinimumFontSize(int size);
  virtual int GetMinimumFontSize() { return MinimumFontSize; }
  virtual void SetMaximumFontSize(int size);
  virtual int GetMaximumFontSize() { return MaximumFontSize; }
  // The fitted size n is drawn at n ^ exponent x target ^ (1 - exponent): large views get
  // smaller texts than the room allows, small ones a little larger.
  virtual void SetFontScaleExponent(double exponent);
  virtual double GetFontScaleExponent() { return FontScaleExponent; }
  virtual void SetFontScaleTarget(double target);
  virtual double GetFontScaleTarget() { return FontScaleTarget; }
  // The shared template of the four texts (font family, colour, style).
  virtual void SetTextProperty(vtkTextProperty* property);
  virtual vtkTextProperty* GetTextProperty() { return TextProperty; }
  // Places the four actors for a viewport of size[0] x size[1] pixels.
  virtual void PositionTextActors(const int size[2]) = 0;
  // Gives the four mappers the justification of their places.
  virtual void JustifyTextActors() = 0;

  // Distance of the texts from the left, bottom, right and top edges (5 pixels by default), so
  // that rulers and marks drawn along those edges do not run through them.
  void SetEdgeInsets(int left, int bottom, int right = 5, int top = 5);

  int GetCurrentFontSize() const { return CurrentFontSize; }
  // (int)(n ^ exponent x target ^ (1 - exponent)), at most MaximumFontSize.
  int CompressFontSize(int n) const;

  int RenderOpaqueGeometry(vtkViewport* viewport) override;
  int RenderOverlay(vtkViewport* viewport) override;
  int RenderTranslucentPolygonalGeometry(vtkViewport*) override { return 0; }
  vtkTypeBool HasTranslucentPolygonalGeometry() override { return 0; }
  void ReleaseGraphicsResources(vtkWindow* window) override;

 protected:
  // The tests read what each place shows.
  friend struct TextOverlayProbe;
  CTextOverlay2D();
  ~CTextOverlay2D() override;
  // Hides the prop and makes the text property (font and colour of the annotation preferences),
  // the four mappers and the four actors; false at the first object that cannot be made.
  bool CreateTextActors();
  // Fits the font and places the texts; false (nothing drawn, nothing marked as built) when all
  // four texts are empty.
  virtual bool Rebuild(vtkViewport* viewport, const int size[2]) = 0;
  void SetFontSize(int n);
  void Measure(vtkViewport* viewport, int* w4, int* h4);
  // Grows n up to 100 while `fits`, then shrinks it while not, measuring each time.
  template <typename Fits>
  int FitFontSize(vtkViewport* viewport, int n, int* w, int* h, Fits fits);
  // Sets the compressed size of n on the mappers, places the actors and marks the build.
  void FinishBuild(int n, const int size[2]);

  vtkTextProperty* TextProperty = nullptr;
  vtkTextMapper* Mappers[4] = {nullptr, nullptr, nullptr, nullptr};
  vtkActor2D* Actors[4] = {nullptr, nullptr, nullptr, nullptr};
  vtkTimeStamp BuildTime;
  int LastSize[2] = {0, 0};
  int CurrentFontSize = 10;
  int MinimumFontSize = 6;
  int MaximumFontSize = 200;
  double FontScaleExponent = 0.7;
  double FontScaleTarget = 10.0;
  double MaximumLineHeight = 0.05;
  int LeftInset = 5;
  int BottomInset = 5;
  int RightInset = 5;
  int TopInset = 5;
  bool DrawAll = false;

 private:
  CTextOverlay2D(const CTextOverlay2D&) = delete;
  void operator=(const CTextOverlay2D&) = delete;
};

class CAnnotations : public CTextOverlay2D {
 public:
  // Null when a toolkit object cannot be made.
  static CAnnotations* New();
  vtkTypeMacro(CAnnotations, CTextOverlay2D);
  void PrintSelf(ostream& os, vtkIndent indent) override;
  // Corner 0 lower left, 1 lower right, 2 upper left, 3 upper right; placeholders "<zoom>",
  // "<slice>" and "<unit>".
  void SetCornerText(unsigned corner, const char* text);
  void SetSliceValue(double value);
  // Millimetres per slice unit; -1.0 (no spacing known) shows the raw slice value.
  void SetSliceSpacing(double spacing);
  void SetZoomValue(double zoom);
  double GetZoomValue() const { return ZoomValue; }
  // The corner texts with their placeholders filled, given to the mappers.
  virtual void BuildCornerTexts();
  // What a corner shows with its placeholders filled, for a slice value of the caller's (the
  // view's own with GetSliceValue): the text of a place printed beside the view's picture.
  std::string FormatCornerText(int corner, double sliceValue) const;
  // The corner where the 2D views show their slice's place ("<slice> <unit>").
  static constexpr int kSliceCorner = 2;
  double GetSliceValue() const { return SliceValue; }
  std::string GetCornerText(int corner) const { return Built[corner & 3]; }
  void PositionTextActors(const int size[2]) override;
  void JustifyTextActors() override;

 protected:
  CAnnotations() = default;
  bool Rebuild(vtkViewport* viewport, const int size[2]) override;

 private:
  bool Fits(const int* w, const int* h, int width, int height) const;
  std::string Templates[4];
  std::string Built[4];
  double SliceValue = 0.0;
  double SliceSpacing = -1.0;
  double ZoomValue = 1.0;
};

class COrientationLetters2D : public CTextOverlay2D {
 public:
  // Null when a toolkit object cannot be made.
  static COrientationLetters2D* New();
  vtkTypeMacro(COrientationLetters2D, CTextOverlay2D);
  void PrintSelf(ostream& os, vtkIndent indent) override;
  // Orientation: three direction vectors (the volume's x, y, z in patient space); the letters
  // follow the first two columns of orientation x transform.
  void UpdateFromAxes(const double* orientation9, vtkLinearTransform* transform);
  // The panoramic curve ("R"/"L") and the path ("B"/"L") from their first and last points
  // (homogeneous, overwritten with their patient positions): the end further to the patient's
  // right is on the left.
  void UpdateFromCurve(const double* orientation9, double* first4, double* last4);
  void UpdateFromPath(const double* orientation9, double* first4, double* last4);
  // The letter shown at place 0 to 3 (left, right, bottom, top); empty when none.
  std::string GetLetter(int place) const;
  // Places the letters left, right, bottom, top.
  void PositionTextActors(const int size[2]) override;
  void JustifyTextActors() override;

 protected:
  COrientationLetters2D() { DrawAll = true; }
  bool Rebuild(vtkViewport* viewport, const int size[2]) override;

 private:
  void UpdateFromPair(const double* orientation9, double* first4, double* last4,
                      const char* a, const char* b);
  // Shows `letter` at place 0 to 3 (left, right, bottom, top); false when it was shown already.
  bool SetLetter(int place, const char* letter);
};
