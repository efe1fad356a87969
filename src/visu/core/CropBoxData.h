// The crop box of a displayed volume as its six face centres in voxel coordinates (faces at
// minimum x, maximum x, minimum y, maximum y, minimum z, maximum z), its inward face normals,
// the moves the crop tools make, and the observers told of every change.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

class CropBoxObs {
 public:
  virtual void OnCropBoxChanged() = 0;
  virtual ~CropBoxObs() = default;
};

class CropBoxData {
 public:
  CropBoxData() = default;
  explicit CropBoxData(const double points[18]);

  // Stores the six points and tells every observer.
  void SetFacePoints(const double points[18]);
  const std::array<double, 18>& GetFacePoints() const { return m_points; }

  // Inward normal of a face: normal 2k along point 2k+1 - point 2k, normal 2k+1 its negation.
  void GetFaceNormal(int face, double out[3]) const;
  // Midpoint of faces 0 and 1.
  void GetCenter(double out[3]) const;

  // Moves `face` by the part of `displacement` along its normal; the four side faces follow by
  // half, the opposite face stays. The face stops kMinimumSize before its opposite face, so the
  // box never flattens or turns inside out. False for a bad face index.
  bool MoveFace(const double displacement[3], int face);
  void Translate(const double displacement[3]);
  // The rotation and scaling of a row-major 4 x 4 matrix (its translation ignored), applied
  // about the box centre.
  void Rotate(const double matrix[16]);
  // A row-major 4 x 4 matrix applied about the box centre; nothing for null.
  void ApplyTransform(const double matrix[16]);

  static constexpr double kMinimumSize = 1.0;  // voxels

  void AddObserver(CropBoxObs* observer) { m_observers.push_back(observer); }
  // Removes the first entry equal to the observer.
  void RemoveObserver(CropBoxObs* observer);
  size_t GetObserverCount() const { return m_observers.size(); }

 private:
  std::array<double, 18> m_points{};
  std::vector<CropBoxObs*> m_observers;
};
