// The graduated rulers along the bottom and left edges of a 2D view: a tick every few
// millimetres (every second tick long) so the user can judge sizes at the current zoom.
#pragma once

#include <vtkActor2D.h>

class vtkPolyData;
class vtkPolyDataMapper2D;
class vtkViewport;

class CScaleRuler : public vtkActor2D {
 public:
  // Null when a toolkit object cannot be made.
  static CScaleRuler* New();
  vtkTypeMacro(CScaleRuler, vtkActor2D);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  // Distance between ticks along x and y: millimetres once the pixel spacing is known, else
  // half the pixels between ticks.
  void SetTickSpacing(double x, double y);
  const double* GetTickSpacing() const { return m_tickSpacing; }
  void SetTickLength(int pixels) {
    if (pixels == m_tickLength) return;
    m_tickLength = pixels;
    Modified();
  }
  int GetTickLength() const { return m_tickLength; }
  void SetLongTickPeriod(int period) {
    period = period > 0 ? period : 1;
    if (period == m_longTickPeriod) return;
    m_longTickPeriod = period;
    Modified();
  }
  int GetLongTickPeriod() const { return m_longTickPeriod; }
  // Pixels between the viewport's lower-left corner and the rulers.
  void SetMargin(int x, int y);
  const int* GetMargin() const { return m_margin; }
  // Pixels the ruler along the bottom (0) or left (1) edge reaches in from that edge, long ticks
  // included: texts placed beyond it stay clear of the ticks.
  int GetDepth(int edge) const;
  // Millimetres per viewport pixel along x and y; a pair with a zero is ignored.
  void SetPixelSpacing(double x, double y);
  bool IsPixelSizeKnown() const { return m_pixelSpacingKnown; }
  const double* GetPixelSize() const { return m_pixelSpacing; }
  // Takes the pixel spacing from the parallel camera of the renderer it is drawn in, so the
  // ticks follow the zoom.
  void SetFollowCamera(bool on) {
    if (on == m_followCamera) return;
    m_followCamera = on;
    Modified();
  }
  // A line along each edge under the ticks (off by default).
  void SetShowBaseLine(bool on) {
    if (on == m_showBaseLine) return;
    m_showBaseLine = on;
    Modified();
  }

  int RenderOpaqueGeometry(vtkViewport* viewport) override;
  int RenderOverlay(vtkViewport* viewport) override;
  vtkTypeBool HasTranslucentPolygonalGeometry() override { return 0; }
  void ReleaseGraphicsResources(vtkWindow* window) override;

  // Lays the two rulers out for the viewport's size (and, following the camera, its zoom);
  // nothing for a null viewport.
  virtual void BuildRuler(vtkViewport* viewport);
  // The same for a viewport of `width` x `height` pixels.
  void BuildRulers(int width, int height);
  // The ruler geometry (0 horizontal, 1 vertical), in viewport pixels.
  vtkPolyData* GetRulerGeometry(int i) const { return (i == 0 || i == 1) ? m_geometry[i] : nullptr; }

 protected:
  CScaleRuler();
  ~CScaleRuler() override;
  // The poly data, mapper and actor of each ruler; false when one cannot be made.
  bool CreateRulerActors();

 private:
  CScaleRuler(const CScaleRuler&) = delete;
  void operator=(const CScaleRuler&) = delete;
  // Distance between ticks in pixels along axis a.
  double TickStep(int a) const;

  vtkPolyData* m_geometry[2] = {nullptr, nullptr};
  vtkPolyDataMapper2D* m_mappers[2] = {nullptr, nullptr};
  vtkActor2D* m_actors[2] = {nullptr, nullptr};
  double m_tickSpacing[2] = {5.0, 5.0};
  int m_tickLength = 3;
  int m_longTickPeriod = 2;
  int m_margin[2] = {0, 0};
  bool m_pixelSpacingKnown = false;
  double m_pixelSpacing[2] = {1.0, 1.0};
  bool m_followCamera = false;
  bool m_showBaseLine = false;
};
