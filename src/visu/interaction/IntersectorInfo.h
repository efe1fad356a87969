// An explicit cut surface handed to the intersector: a panoramic surface given by its offset
// curve and normals, or a plane. Callers that pass none get the view's own surface.
#pragma once

class vtkPoints;
class vtkDoubleArray;
class vtkPlane;

class CIntersectorInfo {
 public:
  virtual ~CIntersectorInfo() = default;
  virtual bool IsValid() const { return false; }
};

// Neither array is owned.
class CIntersectorInfo_Points : public CIntersectorInfo {
 public:
  CIntersectorInfo_Points(vtkPoints* points = nullptr, vtkDoubleArray* normals = nullptr)
      : points(points), normals(normals) {}
  bool IsValid() const override { return points != nullptr && normals != nullptr; }

  vtkPoints* points;
  vtkDoubleArray* normals;  // three components, one tuple per point
};

// The plane is released with the info when `owned` is set.
class CIntersectorInfo_Plane : public CIntersectorInfo {
 public:
  explicit CIntersectorInfo_Plane(vtkPlane* plane = nullptr, bool owned = false)
      : plane(plane), owned(owned) {}
  ~CIntersectorInfo_Plane() override;
  CIntersectorInfo_Plane(const CIntersectorInfo_Plane&) = delete;
  CIntersectorInfo_Plane& operator=(const CIntersectorInfo_Plane&) = delete;
  bool IsValid() const override { return plane != nullptr; }

  vtkPlane* plane;
  bool owned;
};
