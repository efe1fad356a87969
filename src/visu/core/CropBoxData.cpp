#include "visu/core/CropBoxData.h"

#include <algorithm>

CropBoxData::CropBoxData(const double points[18]) {
  std::copy(points, points + 18, m_points.begin());
}

void CropBoxData::SetFacePoints(const double points[18]) {
  std::copy(points, points + 18, m_points.begin());
  // An observer may detach itself while being told.
  const std::vector<CropBoxObs*> observers = m_observers;
  for (CropBoxObs* o : observers)
    if (o) o->OnCropBoxChanged();
}

void CropBoxData::GetFacePoints(double out[18]) const {
  std::copy(m_points.begin(), m_points.end(), out);
}

void CropBoxData::RemoveObserver(CropBoxObs* observer) {
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it != m_observers.end()) m_observers.erase(it);
}
