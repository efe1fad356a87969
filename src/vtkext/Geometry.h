// Small value types shared by the volume rendering and the panoramic geometry: a holder of one
// reference of a toolkit object, and two point lists with the curve simplification that the
// panoramic ribbon (single precision) and the tube function (double precision) use.
#pragma once

#include <cstddef>
#include <vector>

namespace VtkExtensionsAPI {

// Holds one reference of a toolkit object and releases it on destruction. The image and poly
// data holders create their object; other holders are filled by their user. (In this namespace:
// the visualisation library has a holder of the same name, and two class templates of one name
// would share their instances' symbols at link time.)
template <class T>
class VisuHandler {
 public:
  VisuHandler() = default;
  explicit VisuHandler(T* object) : m_object(object) {}
  virtual ~VisuHandler() {
    if (m_object) m_object->Delete();
  }
  VisuHandler(const VisuHandler&) = delete;
  VisuHandler& operator=(const VisuHandler&) = delete;

  // Creates the object with T::New() (the image and poly data holders' default).
  static VisuHandler* Create() { return new VisuHandler(T::New()); }

  T* Get() const { return m_object; }
  // Takes over one reference; the previous object is released.
  void Reset(T* object) {
    if (m_object && m_object != object) m_object->Delete();
    m_object = object;
  }

 private:
  T* m_object = nullptr;
};

namespace Geometry {

struct Point {
  float x = 0.f;
  float y = 0.f;
  float z = 0.f;
};

template <class P>
class List : public std::vector<P> {
 public:
  using std::vector<P>::vector;
  virtual ~List() = default;
  int Count() const { return static_cast<int>(this->size()); }
};

class PointCollection : public List<Point> {
 public:
  using List<Point>::List;
};

}  // namespace Geometry
}  // namespace VtkExtensionsAPI

namespace Geometry {

struct _Point {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class PointCollection : public std::vector<_Point> {
 public:
  explicit PointCollection(size_t capacity = 0) { reserve(capacity); }
  virtual ~PointCollection() = default;

  void AddPoint(double x, double y, double z) { push_back(_Point{x, y, z}); }
  int Count() const { return static_cast<int>(size()); }
};

// r.x and r.y between a and b; r.z is not written.
void Interpolate2D(const _Point& a, const _Point& b, double t, _Point& r);
// Length of (v.x, v.y); above 0, v.x and v.y are divided by it.
double Normalize2D(_Point& v);
double Distance2D(const _Point& a, const _Point& b);
// acos of the angle between b - a and c - a, weighted by |b - a| / meanLength.
double RemovalCost(const _Point& a, const _Point& b, const _Point& c, double meanLength);
double PointCollectionMeanLength(const PointCollection& points);
// Removes the cheapest interior points until `target` (never fewer than five) remain; the first
// three and the last point stay.
void DecimatePointCollection(PointCollection& points, int target);
// Moves interior points towards the mean of their neighbours; factor clamped to [0, 1].
void SmoothPointCollection(PointCollection& points, double factor);

}  // namespace Geometry
