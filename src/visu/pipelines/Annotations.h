// Overlays of the 2D views: four corner texts (zoom, slice position with its unit) and four
// patient-direction letters at the middles of the view edges, each fitting one font size to the
// viewport whenever the viewport, the text property or the texts change.
#pragma once

#include <string>

#include <vtkActor2D.h>

class vtkTextProperty;
class vtkTextMapper;
class vtkLinearTransform;

// Common font fitting of the two overlays.
class CTextOverlay2D : public vtkActor2D {
 public:
  vtkTypeMacro(CTextOverlay2D, vtkActor2D);
  void UpdateTextSize();
  vtkSetMacro(MaximumLineHeight, double);
  vtkGetMacro(MaximumLineHeight, double);
  vtkSetMacro(MinimumFontSize, int);
  vtkGetMacro(MinimumFontSize, int);
  vtkSetMacro(MaximumFontSize, int);
  vtkGetMacro(MaximumFontSize, int);
  vtkSetMacro(FontScaleExponent, double);
  vtkGetMacro(FontScaleExponent, double);
  vtkSetMacro(FontScaleTarget, double);
  vtkGetMacro(FontScaleTarget, double);
  void SetTextProperty(vtkTextProperty* property);
  vtkTextProperty* GetTextProperty() { return TextProperty; }
  int GetCurrentFontSize() const { return CurrentFontSize; }
  // The text shown at place i (0..3), for tests.
  std::string GetShownText(int i) const;
  // The viewport pixels (x0, y0, x1, y1) the text at place i covers after the last render;
  // false when it shows nothing.
  bool GetTextBox(vtkViewport* viewport, int i, int box[4]) const;

  int RenderOpaqueGeometry(vtkViewport* viewport) override;
  int RenderOverlay(vtkViewport* viewport) override;
  int RenderTranslucentPolygonalGeometry(vtkViewport*) override { return 0; }
  vtkTypeBool HasTranslucentPolygonalGeometry() override { return 0; }
  void ReleaseGraphicsResources(vtkWindow* window) override;
  // (int)(n ^ exponent x target ^ (1 - exponent)), at most MaximumFontSize.
  int CompressFontSize(int n) const;

 protected:
  CTextOverlay2D();
  ~CTextOverlay2D() override;
  bool CreateTextActors();
  virtual bool Rebuild(vtkViewport* viewport, int width, int height) = 0;
  // Only the texts changed (same viewport and property): true when they were refreshed at the
  // current font size; false asks for a full Rebuild.
  virtual bool RefreshTexts(vtkViewport* /*viewport*/) { return false; }
  void SetFontSize(int n);
  void Measure(vtkViewport* viewport, int* w4, int* h4);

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
  bool DrawAll = false;

 private:
  CTextOverlay2D(const CTextOverlay2D&) = delete;
  void operator=(const CTextOverlay2D&) = delete;
};

class CAnnotations : public CTextOverlay2D {
 public:
  static CAnnotations* New();
  vtkTypeMacro(CAnnotations, CTextOverlay2D);
  // Corner 0 lower left, 1 lower right, 2 upper left, 3 upper right; placeholders "<zoom>",
  // "<slice>" and "<unit>".
  void SetCornerText(unsigned corner, const char* text);
  void SetSliceValue(double value);
  void SetSliceSpacing(double spacing);
  void SetZoomValue(double zoom);
  double GetZoomValue() const { return ZoomValue; }
  // The corner texts with their placeholders filled.
  void BuildCornerTexts();
  std::string GetCornerText(int corner) const { return Built[corner & 3]; }
  // Distance of the texts from the left and the bottom edges (5 pixels by default), so that
  // rulers drawn along those edges do not run through them.
  void SetEdgeInsets(int left, int bottom);

 protected:
  CAnnotations() { CreateTextActors(); }
  bool Rebuild(vtkViewport* viewport, int width, int height) override;
  bool RefreshTexts(vtkViewport* viewport) override;

 private:
  bool Fits(const int* w, const int* h, int width, int height) const;
  std::string Templates[4];
  std::string Built[4];
  double SliceValue = 0.0;
  double SliceSpacing = -1.0;
  double ZoomValue = 1.0;
  int LeftInset = 5;
  int BottomInset = 5;
};

class COrientationLetters2D : public CTextOverlay2D {
 public:
  static COrientationLetters2D* New();
  vtkTypeMacro(COrientationLetters2D, CTextOverlay2D);
  // Orientation: three direction vectors (the volume's x, y, z in patient space); the letters
  // follow the first two columns of orientation x transform.
  void UpdateFromAxes(const double* orientation9, vtkLinearTransform* transform);
  void UpdateFromCurve(const double* orientation9, double* first4, double* last4);
  void UpdateFromPath(const double* orientation9, double* first4, double* last4);
  // Letters left, right, bottom, top.
  std::string GetLetter(int i) const;

 protected:
  COrientationLetters2D() {
    DrawAll = true;
    CreateTextActors();
  }
  bool Rebuild(vtkViewport* viewport, int width, int height) override;

 private:
  void UpdateFromPair(const double* orientation9, double* first4, double* last4,
                      const char* a, const char* b);
};
