// Drawing of the 2D crop box in a 2D view: the rectangle's outline with four disc handles at the
// edge midpoints and a picker (CropBox2DFrame), and the semi-transparent shade outside or inside
// the box (CropBox2DShade).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <vtkSmartPointer.h>

class vtkActor;
class vtkActor2D;
class vtkDelaunay2D;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkPolyDataMapper2D;
class vtkProp;
class vtkPropPicker;
class vtkRenderer;

using CropPoint = std::array<double, 3>;

// Parts: 0..3 the handles (in the order of the midpoints), 4 the outline, 5 nothing.
class CropBox2DFrame {
 public:
  // Null when the handle glyph cannot be made.
  static std::unique_ptr<CropBox2DFrame> Create(const double normal[3], const double highlight[3]);
  ~CropBox2DFrame();
  CropBox2DFrame(const CropBox2DFrame&) = delete;
  CropBox2DFrame& operator=(const CropBox2DFrame&) = delete;

  void Show();
  void Hide();
  void SetPartColor(int part, const double rgb[3]);
  void HighlightPart(int part) { SetPartColor(part, m_highlight); }
  void UnhighlightPart(int part) { SetPartColor(part, m_normal); }
  bool Pick(vtkRenderer* renderer, int x, int y);
  int PickPart(vtkRenderer* renderer, int x, int y);
  void GetProps(std::vector<vtkProp*>& props);
  void SetEdgeMidpoints(const CropPoint midpoints[4]);
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }

  vtkPolyData* GetOutline() { return m_outline; }
  vtkActor2D* GetHandle(int i) { return m_handles[i]; }
  vtkActor* GetOutlineActor() { return m_outlineActor; }

 private:
  CropBox2DFrame(const double normal[3], const double highlight[3]);
  bool Build();

  double m_normal[3];
  double m_highlight[3];
  bool m_enabled = true;
  vtkSmartPointer<vtkPolyData> m_outline;
  vtkSmartPointer<vtkPolyDataMapper> m_outlineMapper;
  vtkSmartPointer<vtkActor> m_outlineActor;
  vtkSmartPointer<vtkPolyDataMapper2D> m_handleMapper;
  vtkActor2D* m_handles[4] = {nullptr, nullptr, nullptr, nullptr};
  vtkSmartPointer<vtkPropPicker> m_picker;
};

class CropBox2DShade {
 public:
  CropBox2DShade(const double rgb[3], double opacity);
  ~CropBox2DShade();
  CropBox2DShade(const CropBox2DShade&) = delete;
  CropBox2DShade& operator=(const CropBox2DShade&) = delete;

  void SetColorAndOpacity(const double rgb[3], double opacity);
  void ShowRing();
  void ShowInner();
  void SetRegion(const std::vector<CropPoint>& outer, const std::vector<CropPoint>& inner);
  void GetProps(std::vector<vtkProp*>& props);

  vtkPolyData* GetOuter() { return m_outer; }
  vtkPolyData* GetInner() { return m_inner; }

 private:
  double m_color[3];
  vtkSmartPointer<vtkPolyData> m_outer;
  vtkSmartPointer<vtkPolyData> m_inner;
  vtkSmartPointer<vtkDelaunay2D> m_triangulation;
  vtkSmartPointer<vtkPolyDataMapper> m_mapper;
  vtkSmartPointer<vtkActor> m_actor;
};

// The mean point; an empty range throws an int -1.
CropPoint Centroid(const std::vector<CropPoint>& points);
// Sorts the points by their angle about the centroid in the x-y plane, from the +x direction.
void SortByAngle(std::vector<CropPoint>& points, bool mode);
// The four corners of a rectangle from its edge midpoints, in angular order.
std::vector<CropPoint> ComputeRectangleCorners(const CropPoint midpoints[4]);
