// Common base of everything the user or the application places in the displayed volume (measures,
// the panoramic curve, implants, root canals, 3D surfaces): identity, kind, colour, visibility,
// the volume spacing that turns millimetres into scene units, and the operations through which
// the manager and the object lists handle any kind alike.
#pragma once

#include <memory>

class CGraphicItem;
class CGraphicObjectContainer;
class CIntersectorInfo;
class CPipelineWnd;
class vtkPolyDataMapper;
class vtkTransform;

class CGraphicObject {
 public:
  CGraphicObject();
  virtual ~CGraphicObject();
  CGraphicObject(const CGraphicObject&) = delete;
  CGraphicObject& operator=(const CGraphicObject&) = delete;

  // The object's items in a new null-terminated array; the caller frees the array, not the items.
  virtual std::unique_ptr<CGraphicItem*[]> GetItems() = 0;
  // Entries of GetItems without the terminator.
  virtual int GetItemCount() = 0;
  virtual void SetParent(CGraphicObject* parent);
  // Millimetres per voxel along x, y, z; returns its argument.
  virtual const double* SetSpacing(const double spacing[3]);
  virtual void SetColor(double r, double g, double b);
  // Section of the object's surface by the cut surface of a 2D view, drawn by `mapper`. False:
  // the mapper draws nothing (objects without a surface).
  virtual bool IntersectWithView(CPipelineWnd* view, CIntersectorInfo* info,
                                 vtkPolyDataMapper* mapper);

  // Identity and appearance into an exchange record.
  void ToContainer(CGraphicObjectContainer& record) const;
  // Translation of the object's transform; the origin for kinds without one.
  void GetPosition(double out[3]) const;

  int GetId() const { return m_id; }
  CGraphicObject* GetParent() const { return m_parent; }
  int GetType() const { return m_type; }
  void SetType(int row) { m_type = row; }
  int GetPipelineType() const { return m_pipelineType; }
  void SetPipelineType(int row) { m_pipelineType = row; }
  const double* GetSpacing() const { return m_spacing; }
  bool IsSpacingSet() const { return m_spacingSet; }
  bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }
  bool IsVisible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }
  const double* GetColor() const { return m_color; }
  void SetColor(const double rgb[3]) { SetColor(rgb[0], rgb[1], rgb[2]); }

 protected:
  // Copies items into a new null-terminated array.
  static std::unique_ptr<CGraphicItem*[]> MakeItemArray(CGraphicItem* const* items, int count);

  int m_id = 0;
  CGraphicObject* m_parent = nullptr;
  int m_type = 0;
  int m_pipelineType = 0;
  double m_spacing[3] = {1.0, 1.0, 1.0};
  bool m_spacingSet = false;
  bool m_active = true;
  bool m_visible = true;
  double m_color[3] = {1.0, 1.0, 1.0};
  // Set by the kinds that place their surface with a transform (not owned here).
  vtkTransform* m_transform = nullptr;
};
