// Start and end positions of the slice series that printing and export produce: per plane of a
// view family a start and an end record, set from the slicing lines of the 2D views. World
// points for the ortho and oriented views, curve/offset/height indices for the panoramic and
// path views; the panoramic height range also bounds the axial series.
#pragma once

#include <array>
#include <memory>

class CPipelineWnd;
class CPrintController;

class CCutPlaneSlicerBase {
 public:
  virtual ~CCutPlaneSlicerBase() = default;
  CCutPlaneSlicerBase(const CCutPlaneSlicerBase&) = delete;
  CCutPlaneSlicerBase& operator=(const CCutPlaneSlicerBase&) = delete;

  bool GetRangeInt(CPipelineWnd* view, int out[2]) { return GetRangeInt(view, out, out + 1); }
  virtual bool GetRangeInt(CPipelineWnd* /*view*/, int* /*start*/, int* /*end*/) { return false; }
  bool GetRange(CPipelineWnd* view, double out[6]) { return GetRange(view, out, out + 3); }
  virtual bool GetRange(CPipelineWnd* /*view*/, double* /*start*/, double* /*end*/) {
    return false;
  }
  // Line 0..3 of the view; points in the view's frame.
  virtual bool SetPosition(CPipelineWnd* /*view*/, int /*line*/, const double* /*point*/) {
    return false;
  }
  virtual bool SetPositionInt(CPipelineWnd* /*view*/, int /*line*/, const int* /*value*/) {
    return false;
  }
  virtual bool GetPositionInt(CPipelineWnd* /*view*/, int /*line*/, int* /*out*/) { return false; }
  virtual bool GetPosition(CPipelineWnd* /*view*/, int /*line*/, double* /*out*/) { return false; }
  virtual bool SetRecord(int /*i*/, const double* /*values*/) { return false; }
  virtual bool GetRecord(int /*i*/, double* /*out*/) const { return false; }

  CPrintController* GetController() const { return m_controller; }

 protected:
  explicit CCutPlaneSlicerBase(CPrintController* controller) : m_controller(controller) {}

 private:
  CPrintController* m_controller;
};

// Ortho and oriented views: world points.
class CCutPlaneSlicerCartesian : public CCutPlaneSlicerBase {
 public:
  explicit CCutPlaneSlicerCartesian(CPrintController* controller)
      : CCutPlaneSlicerBase(controller) {}
  bool GetRange(CPipelineWnd* view, double* start, double* end) override;
  bool SetPosition(CPipelineWnd* view, int line, const double* point) override;
  bool GetPosition(CPipelineWnd* view, int line, double* out) override;
  bool SetRecord(int i, const double* values) override;
  bool GetRecord(int i, double* out) const override;
  using CCutPlaneSlicerBase::GetRange;
  // Clamps every stored point into the volume's extent (the ortho slicer).
  void SetClampToVolume(bool clamp) { m_clampToVolume = clamp; }

 private:
  std::array<std::array<double, 3>, 6> m_records{};
  bool m_clampToVolume = false;
};

// Panoramic and path views: (curve position, panoramic offset, axial slice) per record.
class CCutPlaneSlicerCurved : public CCutPlaneSlicerBase {
 public:
  explicit CCutPlaneSlicerCurved(CPrintController* controller) : CCutPlaneSlicerBase(controller) {}
  bool GetRangeInt(CPipelineWnd* view, int* start, int* end) override;
  bool SetPositionInt(CPipelineWnd* view, int line, const int* value) override;
  bool GetPositionInt(CPipelineWnd* view, int line, int* out) override;
  bool SetRecord(int i, const double* values) override;
  bool GetRecord(int i, double* out) const override;
  using CCutPlaneSlicerBase::GetRangeInt;
  bool GetLine(int record, int out[3]) const;
  bool SetLine(int record, const int values[3]);

 private:
  std::array<std::array<int, 3>, 6> m_records{};
};

// The slicers of a print layout: each view kind goes to its slicer.
class CCutPlanesSlicer : public CCutPlaneSlicerBase {
 public:
  // Null when one of the slicers cannot be made.
  static std::unique_ptr<CCutPlanesSlicer> Create(CPrintController* controller);

  bool GetRangeInt(CPipelineWnd* view, int* start, int* end) override;
  bool GetRange(CPipelineWnd* view, double* start, double* end) override;
  bool SetPosition(CPipelineWnd* view, int line, const double* point) override;
  bool SetPositionInt(CPipelineWnd* view, int line, const int* value) override;
  bool GetPositionInt(CPipelineWnd* view, int line, int* out) override;
  bool GetPosition(CPipelineWnd* view, int line, double* out) override;
  using CCutPlaneSlicerBase::GetRange;
  using CCutPlaneSlicerBase::GetRangeInt;

  bool GetCurvedLine(CPipelineWnd* view, int line, int out[3]) const;
  bool SetCurvedLine(CPipelineWnd* view, int line, const int values[3]);
  // The axial range chosen in a panoramic or path view bounds the axial series too: the axial
  // slices of curved records 4 and 5 become the world heights of ortho records 4 and 5 (the
  // volume of `view` converts them; without one they are copied as they are).
  void SyncAxialRange(CPipelineWnd* view = nullptr);

  CCutPlaneSlicerCartesian* GetOrthoSlicer() const { return m_ortho.get(); }
  CCutPlaneSlicerCartesian* GetOrientedSlicer() const { return m_oriented.get(); }
  CCutPlaneSlicerCurved* GetCurvedSlicer() const { return m_curved.get(); }

 private:
  explicit CCutPlanesSlicer(CPrintController* controller) : CCutPlaneSlicerBase(controller) {}
  CCutPlaneSlicerBase* SlicerOf(CPipelineWnd* view, bool integer) const;

  std::unique_ptr<CCutPlaneSlicerCartesian> m_ortho;
  std::unique_ptr<CCutPlaneSlicerCartesian> m_oriented;
  std::unique_ptr<CCutPlaneSlicerCurved> m_curved;
};
