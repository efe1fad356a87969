// The common base of the view pipelines and of their reslice geometries: the input image with
// what changed in it since the last update (CPipeline), and the geometry half of a 2D view with
// the fixed set of operations every geometry kind answers (CPipelineData).
#pragma once

class vtkImageData;
class vtkMatrix4x4;
class IViewManager;

class CPipeline {
 public:
  CPipeline() = default;
  CPipeline(const CPipeline&) = delete;
  CPipeline& operator=(const CPipeline&) = delete;
  virtual ~CPipeline() = default;

  // Stores the manager the pipeline reports to; nothing else.
  virtual void SetVisuManager(IViewManager* manager) { m_visuManager = manager; }
  IViewManager* GetVisuManager() const { return m_visuManager; }

  // Takes a new input (or null) and records what changed: the object or its modification time
  // (InputModified) and the extent per axis (ExtentChanged). Always true.
  bool SetInputData(vtkImageData* image);
  vtkImageData* GetInput() const { return m_input; }

  bool IsUpToDate() const { return m_upToDate; }
  bool IsInputModified() const { return m_inputModified; }
  bool IsExtentChanged(int axis) const { return axis >= 0 && axis < 3 && m_extentChanged[axis]; }
  void ClearExtentChanged() { m_extentChanged[0] = m_extentChanged[1] = m_extentChanged[2] = false; }
  const int* GetExtent() const { return m_extent; }

 protected:
  vtkImageData* m_input = nullptr;  // not owned: the displayed volume keeps it alive
  IViewManager* m_visuManager = nullptr;
  int m_extent[6] = {0, 0, 0, 0, 0, 0};
  bool m_upToDate = false;
  bool m_inputModified = false;
  bool m_extentChanged[3] = {false, false, false};
  unsigned long m_inputMTime = 0;
};

class CPipelineData : public CPipeline {
 public:
  // Brings the geometry up to date; false without input or when reslicing fails.
  virtual bool Update() = 0;
  // Image `index` counted from the centre image (0); negative below it.
  virtual vtkImageData* GetOutput(int index) = 0;
  virtual vtkMatrix4x4* GetResliceAxes(int index) = 0;
  virtual vtkImageData* GetThickSlabOutput(int /*thickness*/) { return nullptr; }
  // Slicing tool: parallel cross-sections along a line (indices on a curve or world points).
  virtual int SetSliceRange(int /*first*/, int /*last*/, double /*step*/,
                            const double* /*spacing3*/, double /*thickness*/) {
    return 0;
  }
  virtual int SetSliceLine(const double* /*first3*/, const double* /*second3*/, double /*step*/,
                           const double* /*spacing3*/, double /*thickness*/) {
    return 0;
  }
  virtual vtkImageData* GetSliceOutput(int /*index*/) { return nullptr; }
  virtual vtkMatrix4x4* GetSliceAxes() { return nullptr; }
  // The manager and input of `other`, geometry marked changed; kinds copy their own geometry.
  virtual bool CopyFrom(CPipelineData* other);
  virtual bool UpdateCurvedImage() { return false; }

  bool IsModified() const { return m_modified; }
  void SetModified() { m_modified = true; }

 protected:
  bool m_modified = false;
};
