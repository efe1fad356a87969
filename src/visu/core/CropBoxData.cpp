/*
 * Keeps the six face points as the only geometry and derives normals, centre and moves from them
 * on demand. MoveFace, Translate and Rotate build a complete new set of points in a local array
 * and end in SetFacePoints, so observers are told once per move, with the whole box already in
 * place. The constructor fills the points without telling anyone.
 */
#include "visu/core/CropBoxData.h"

#include <algorithm>
#include <cmath>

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

void CropBoxData::RemoveObserver(CropBoxObs* observer) {
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it != m_observers.end()) m_observers.erase(it);
}

void CropBoxData::GetFaceNormal(int face, double out[3]) const {
  out[0] = out[1] = out[2] = 0.0;
  if (face < 0 || face > 5) return;
  // Even face of the pair: for face 3 low is 2, so the vector runs from point 2 to point 3 and the
  // sign then turns it inwards.
  const int low = face - face % 2;
  double n[3], length = 0.0;
  for (int a = 0; a < 3; ++a) {
    n[a] = m_points[3 * (low + 1) + a] - m_points[3 * low + a];
    length += n[a] * n[a];
  }
  length = std::sqrt(length);
  if (length <= 0.0) return;  // a flat box has no direction: no NaN reaches the callers
  const double sign = (face % 2) ? -1.0 : 1.0;
  for (int a = 0; a < 3; ++a) out[a] = sign * n[a] / length;
}

void CropBoxData::GetCenter(double out[3]) const {
  for (int a = 0; a < 3; ++a) out[a] = 0.5 * (m_points[a] + m_points[3 + a]);
}

bool CropBoxData::MoveFace(const double d[3], int face) {
  if (face < 0 || face > 5 || d == nullptr) return false;
  const int opposite = (face % 2) ? face - 1 : face + 1;
  double n[3];
  GetFaceNormal(face, n);
  double along = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
  // Distance to the opposite face along the inward normal; moving inwards stops one minimum
  // size before it (a box already thinner may only grow).
  double gap = 0.0;
  for (int a = 0; a < 3; ++a) gap += (m_points[3 * opposite + a] - m_points[3 * face + a]) * n[a];
  // An outward move makes along negative, which the limit leaves alone. With faces at x = 0 and x
  // = 10, pushing face 0 by 12 gives min(12, 10 - 1) = 9: it stops at x = 9, and side centres at x
  // = 5 move 4.5 to 9.5, again midway.
  along = std::min(along, std::max(gap - kMinimumSize, 0.0));
  double points[18];
  std::copy(m_points.begin(), m_points.end(), points);
  for (int i = 0; i < 6; ++i) {
    if (i == opposite) continue;
    const double factor = (i == face) ? 1.0 : 0.5;
    for (int a = 0; a < 3; ++a) points[3 * i + a] += factor * along * n[a];
  }
  SetFacePoints(points);
  return true;
}

void CropBoxData::Translate(const double d[3]) {
  const double m[16] = {1, 0, 0, d[0], 0, 1, 0, d[1], 0, 0, 1, d[2], 0, 0, 0, 1};
  ApplyTransform(m);
}

void CropBoxData::Rotate(const double matrix[16]) {
  if (matrix == nullptr) return;
  double m[16];
  std::copy(matrix, matrix + 16, m);
  // Row-major storage puts the translation in elements 3, 7 and 11; left in, it would shift the
  // centre.
  m[3] = m[7] = m[11] = 0.0;
  ApplyTransform(m);
}

void CropBoxData::ApplyTransform(const double m[16]) {
  if (m == nullptr) return;
  double c[3];
  GetCenter(c);
  double points[18];
  for (int i = 0; i < 6; ++i) {
    const double p[3] = {m_points[3 * i] - c[0], m_points[3 * i + 1] - c[1],
                         m_points[3 * i + 2] - c[2]};
    const double w = m[12] * p[0] + m[13] * p[1] + m[14] * p[2] + m[15];
    for (int r = 0; r < 3; ++r) {
      double v = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
      // Homogeneous divide, needed when the bottom row is not 0, 0, 0, 1.
      if (w != 0.0 && w != 1.0) v /= w;
      points[3 * i + r] = v + c[r];
    }
  }
  SetFacePoints(points);
}
