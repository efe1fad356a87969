/*
 * Holds the state that all kinds of graphic object share and copies it into records; the kinds
 * override what they draw or cut.
 */
#include "visu/objects/GraphicObject.h"

#include <atomic>

#include <vtkMatrix4x4.h>
#include <vtkTransform.h>

#include "visu/objects/ObjectContainers.h"

namespace {
// A function-local static is initialised at first use, so objects built during static
// initialisation find the counter ready.
std::atomic<int>& IdCounter() {
  static std::atomic<int> counter{0};
  return counter;
}
}  // namespace

// Incrementing first makes 1 the first id, and the atomic counter keeps ids distinct across
// threads.
CGraphicObject::CGraphicObject() : m_id(++IdCounter()) {}

CGraphicObject::~CGraphicObject() = default;

void CGraphicObject::SetParent(CGraphicObject* parent) { m_parent = parent; }

const double* CGraphicObject::SetSpacing(const double spacing[3]) {
  for (int i = 0; i < 3; ++i) m_spacing[i] = spacing[i];
  m_spacingSet = true;
  return spacing;
}

void CGraphicObject::SetColor(double r, double g, double b) {
  m_color[0] = r;
  m_color[1] = g;
  m_color[2] = b;
}

bool CGraphicObject::IntersectWithView(CPipelineWnd*, CIntersectorInfo*, vtkPolyDataMapper*) {
  return false;
}

void CGraphicObject::ToContainer(CGraphicObjectContainer& record) const {
  record.id = m_id;
  record.objectType = m_type;
  record.pipelineType = m_pipelineType;
  record.active = m_active;
  record.visible = m_visible;
  record.r = m_color[0];
  record.g = m_color[1];
  record.b = m_color[2];
}

void CGraphicObject::GetPosition(double out[3]) const {
  out[0] = out[1] = out[2] = 0.0;
  if (m_transform == nullptr) return;
  m_transform->Update();
  vtkMatrix4x4* m = m_transform->GetMatrix();
  // Column 3 of the matrix is the translation, in the transform's own units and not multiplied by
  // the spacing.
  for (int i = 0; i < 3; ++i) out[i] = m->GetElement(i, 3);
}

std::unique_ptr<CGraphicItem*[]> CGraphicObject::MakeItemArray(CGraphicItem* const* items,
                                                               int count) {
  if (count < 0) count = 0;
  // The extra slot holds the terminator, so a count of 0 gives an array of just null.
  std::unique_ptr<CGraphicItem*[]> out(new CGraphicItem*[static_cast<size_t>(count) + 1]);
  for (int i = 0; i < count; ++i) out[i] = items[i];
  out[count] = nullptr;
  return out;
}
