// The geometric state behind one family of reslice views: positions kept in the volume context,
// clamped to the volume and reported to the manager so that the other views follow. One object
// of each kind per volume: ortho (1), curved (2), oblique (3), oriented (4).
#pragma once

#include <cstdint>

class CVisuManager;
class CPipelineWnd;
class vtkImageData;
class vtkPolyData;
class vtkAlgorithmOutput;

enum CutPlaneKind : int { kCutPlaneOrtho = 1, kCutPlaneCurved = 2, kCutPlaneOblique = 3, kCutPlaneOriented = 4 };

class CCutPlane {
 public:
  virtual ~CCutPlane() = default;
  CCutPlane(const CCutPlane&) = delete;
  CCutPlane& operator=(const CCutPlane&) = delete;

  virtual bool Build(bool force) = 0;
  virtual bool Reset() = 0;
  virtual bool RestoreAxes() { return false; }
  virtual void MoveCenter(CPipelineWnd* /*view*/, int /*line*/, const double* /*point*/,
                          bool /*render*/) {}
  virtual void SetSliceIndex(CPipelineWnd* /*view*/, int /*line*/, int /*value*/,
                             bool /*render*/) {}
  virtual int GetSliceIndex(unsigned /*axis*/) const { return 0; }
  virtual void GetCenter(double* /*out3*/) const {}
  virtual void GetSliceIndices(int* /*out3*/) const {}
  virtual void GetAxisColor(int axis, double rgb[3]) const;
  virtual bool GetCrossLineColors(CPipelineWnd* view, double first[3], double second[3]) const;
  virtual void GetLineOutputs(vtkAlgorithmOutput** x, vtkAlgorithmOutput** y,
                              vtkAlgorithmOutput** z) const;
  virtual void Rotate(CPipelineWnd* /*view*/, int /*axis*/, double /*angle*/) {}
  virtual bool Create() { return true; }

  // Reads the whole extent of `image`, or of the manager's volume image when null.
  bool UpdateExtent(vtkImageData* image);
  const int32_t* GetExtent() const { return m_extent; }
  bool IsBuilt() const { return m_built; }
  CVisuManager* GetManager() const { return m_manager; }

 protected:
  CCutPlane() = default;
  // The manager's volume image (the 2D full-resolution data); null without one.
  vtkImageData* VolumeImage() const;

  bool m_built = false;
  int32_t m_extent[6] = {0, 0, 0, 0, 0, 0};
  CVisuManager* m_manager = nullptr;

  friend CCutPlane* CreateCutPlane(CVisuManager* manager, int kind);
};

// A cut plane whose position is three slice indices (the ortho and the curved kinds).
class CCutPlaneIndexed : public CCutPlane {
 public:
  // Index `axis` of GetSliceIndices; 0 for an axis above 2.
  int GetSliceIndex(unsigned axis) const override;

 protected:
  CCutPlaneIndexed() = default;
  int m_fallback[3] = {0, 0, 0};  // used while the manager has no context
};

// Makes a cut plane of `kind` bound to `manager`; null for an unknown kind or a failed Create.
CCutPlane* CreateCutPlane(CVisuManager* manager, int kind);
