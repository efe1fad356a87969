// Reslice geometries of the dental arch: the panoramic image along the arch curve moved by an
// offset along its normals (with its panoramic slab), and the cross-sections across the curve
// at its points (one section cut per step, shown side by side from a ring of copies).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "visu/pipelines/Pipeline.h"

class vtkDoubleArray;
class vtkImageReslice;
class vtkPlaneSource;
class vtkPoints;
class vtkPolyData;
class vtkTransform;
class CPipelineThickSlabOrtho;
class CPipelineThickSlabPano;

// Index of the segment of `points` nearest to `x` and the parameter along it (not clamped).
int FindClosestSegment(vtkPoints* points, const double* x, double& t);
// Gives a panoramic image (one column per curve point, one row per slice of `input`) its frame:
// columns one unit apart, rows at the slices' heights.
void PlacePanoramicImage(vtkImageData* image, vtkImageData* input);

class CPipelinePano : public CPipelineData {
 public:
  static std::unique_ptr<CPipelinePano> New();
  ~CPipelinePano() override;

  bool SetImageHeight(int height);
  int GetImageHeight() const { return m_imageHeight; }
  // The base curve in the input's world coordinates (x, y; z ignored), referenced.
  bool SetCurve(vtkPoints* curve);
  vtkPoints* GetCurve() const { return m_curve; }
  vtkPoints* GetOffsetCurve() const { return m_offsetCurve; }
  bool SetNormals(vtkDoubleArray* normals);
  vtkDoubleArray* GetNormals();
  vtkDoubleArray* GetOffsetNormals();
  // Offsets count voxels of the input's x spacing along the normals, as the path sections' pixels
  // do: the panoramic surface at offset k crosses a section k pixels from its middle.
  bool SetCurveOffset(int offset);
  int GetCurveOffset() const { return m_curveOffset; }
  double OffsetUnit() const;
  // The user's steps of the offset, each followed by the image: an offset whose curve would
  // fold on itself (a cusp, or two stretches crossing) is refused, a jump stops at the last
  // offset before the fold, and the bound is reported. Offsets back towards the curve are
  // always taken.
  bool NextOffset();
  bool PreviousOffset();
  bool SetOffset(int offset);
  // Whether the base curve moved `offset` steps along its normals is still a simple curve.
  bool IsOffsetSimple(int offset);
  int OffsetIndexToCurveIndex(int index);
  int CurveIndexToOffsetIndex(int index);
  bool GetCurvePoint(int index, double* out3);
  bool ComputeLocalTransform(const double* world3, vtkTransform* transform, double* normal3);
  // The panoramic slab, made on first use with this geometry's manager and input; null
  // without input.
  CPipelineThickSlabPano* GetThickSlab();
  // The ribbon of the curved cut plane (the offset curve swept over the image's height), kept
  // between calls; in the input's voxel indices (x, y along the curve, z the slice), so that its
  // actor takes the input's spacing and origin as scale and position. Null without input or
  // curve.
  vtkPolyData* GetSurface(bool makeTriangles, bool makeNormals, bool makeTextureCoordinates);
  void SetSurfaceResample(bool resample) { m_surfaceResample = resample; }
  void SetSurfaceTargetPoints(int count) { m_surfaceTargetPoints = count; }

  bool Update() override;
  bool UpdateCurvedImage() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int index) override;
  vtkImageData* GetThickSlabOutput(int thickness) override;
  int SetSliceRange(int first, int last, double step, const double* spacing3,
                    double thickness) override;
  vtkImageData* GetSliceOutput(int index) override;
  bool CopyFrom(CPipelineData* other) override;

 protected:
  CPipelinePano() = default;

 private:
  bool ComputeNormals(vtkPoints* points, vtkDoubleArray*& normals);
  // The offset nearest to `wanted` that the user may reach from the current one.
  int BoundOffset(int wanted);

  bool m_surfaceTrianglesBuilt = false;
  bool m_surfaceNormalsBuilt = false;
  int m_surfaceOffset = 0;
  vtkPolyData* m_surface = nullptr;  // owned
  bool m_surfaceResample = true;
  int m_surfaceTargetPoints = 100;
  vtkImageData* m_output = nullptr;
  std::unique_ptr<CPipelineThickSlabPano> m_thickSlab;
  vtkMatrix4x4* m_resliceAxes = nullptr;
  vtkPoints* m_curve = nullptr;            // referenced
  unsigned long m_curveMTime = 0;
  vtkDoubleArray* m_normals = nullptr;     // referenced
  bool m_normalsDirty = true;
  int m_imageHeight = 0;
  int m_curvePointCount = 0;
  vtkPoints* m_offsetCurve = nullptr;      // referenced
  vtkDoubleArray* m_offsetNormals = nullptr;
  int m_offsetPointCount = 0;
  int m_curveOffset = 0;
  bool m_offsetNormalsDirty = true;
  int m_sliceFirst = 0, m_sliceLast = 0;
  double m_sliceStep = 1.0;
  int m_slabThickness = 1;
};

class CPipelinePath : public CPipelineData {
 public:
  static std::unique_ptr<CPipelinePath> New(int count);
  ~CPipelinePath() override;

  bool SetWidth(double width);
  bool SetHeight(double height);
  bool SetWidthRange(double low, double high);
  bool SetHeightRange(double low, double high);
  double GetWidth() const { return m_width; }
  double GetWidthMin() const { return m_widthMin; }
  double GetWidthMax() const { return m_widthMax; }
  double GetHeight() const { return m_height; }
  void GetHeightRange(double& low, double& high) const {
    low = m_heightMin;
    high = m_heightMax;
  }
  void SetHeightPos(double z) {
    m_heightPos = z;
    m_modified = true;
  }
  double GetHeightPos() const { return m_heightPos; }
  void SetObliqueAngle(double radians);
  double GetObliqueAngle() const { return m_obliqueAngle; }
  bool SetSplitCount(int count);
  bool SetSplitSpacing(int spacing);
  int GetImageCount() const { return m_imageCount; }
  // Path points in the input's world coordinates (x, y), not referenced.
  void SetPathPoints(vtkPoints* points, bool centre);
  vtkPoints* GetPathPoints() const { return m_points; }
  int GetPointCount() const { return m_pointCount; }
  // World distance between neighbouring path points (their median gap; 1 without two points).
  double GetPointSpacing() const;
  int GetMiddleIndex() const;
  int CentreOnMiddle();
  int SetCentreIndex(int index, bool force);
  int GetCentreIndex() const { return m_centreIndex; }
  bool NextIndex();
  bool PreviousIndex();
  uint64_t GetSectionCount() const { return m_sections; }
  // The centre section's rectangle (resolution 1 x 1), kept at the centre section by every pass
  // and step; drawn by the curved cut plane.
  vtkPlaneSource* GetPlane() const { return m_plane; }
  // Puts the plane at the centre section and marks the geometry changed; false without input
  // or points.
  bool UpdatePlane();

  bool Update() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int index) override;
  vtkImageData* GetThickSlabOutput(int thickness) override;
  int SetSliceRange(int first, int last, double step, const double* spacing3,
                    double thickness) override;
  vtkImageData* GetSliceOutput(int index) override;
  vtkMatrix4x4* GetSliceAxes() override;
  bool CopyFrom(CPipelineData* other) override;

 protected:
  // The tests read which path points the images show.
  friend struct PipelineDataProbe;
  CPipelinePath() = default;

 private:
  int HalfCount() const { return m_imageCount % 2 ? m_imageCount / 2 : m_imageCount / 2 - 1; }
  // Axes of the section at path point `index` (columns across, up, along the path; translation
  // its first pixel's corner) and its size in pixels of `pixel` world units.
  bool SectionGeometry(int index, vtkMatrix4x4* axes, int& columns, int& rows, double& pixel) const;
  bool CutSection(int index, vtkImageData* image, vtkMatrix4x4* axes);
  bool PlacePlane(int index);
  bool FullPass();
  CPipelineThickSlabOrtho* GetThickSlab();

  vtkImageReslice* m_reslice = nullptr;
  vtkMatrix4x4* m_axes = nullptr;
  vtkPlaneSource* m_plane = nullptr;
  vtkPoints* m_points = nullptr;
  double m_width = 0, m_widthMin = 0, m_widthMax = 1.7976931348623157e308;
  double m_height = 0, m_heightMin = 0, m_heightMax = 1.7976931348623157e308;
  double m_heightPos = -1.0;
  double m_obliqueAngle = 0;
  int m_pointCount = 0;
  int m_imageCount = 1;
  int m_splitCount = 1;
  int m_centreIndex = 0;
  int m_splitSpacing = 1;
  std::deque<int> m_shownEntries;  // ring entries, lowest path index first
  std::deque<int> m_shownIndices;
  std::vector<vtkImageData*> m_images;
  std::vector<vtkMatrix4x4*> m_ring;
  std::unique_ptr<CPipelineThickSlabOrtho> m_thickSlab;
  int m_sliceFirst = 0, m_sliceLast = 0;
  double m_sliceStep = 1.0;
  int m_slabThickness = 1;
  uint64_t m_sections = 0;
};
