// The crop box of a displayed volume as its six face centres (faces at minimum x, maximum x,
// minimum y, maximum y, minimum z, maximum z), and the observers told of every change.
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
  void GetFacePoints(double out[18]) const;

  void AddObserver(CropBoxObs* observer) { m_observers.push_back(observer); }
  // Removes the first entry equal to the observer.
  void RemoveObserver(CropBoxObs* observer);
  size_t GetObserverCount() const { return m_observers.size(); }

 private:
  std::array<double, 18> m_points{};
  std::vector<CropBoxObs*> m_observers;
};
