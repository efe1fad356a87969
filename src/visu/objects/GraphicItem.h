// One drawable and pickable piece of a graphic object (a surface, a line, a handle point): its
// geometry, the object it belongs to and what kind of piece it is.
#pragma once

class CGraphicObject;
class vtkPolyData;

// Part codes of an item.
enum GraphicItemKind : int {
  kItemPoint = 0,
  kItemLine = 1,
  kItemLabel = 2,
  kItemHandle = 3,
  kItemAxis = 4,
  kItemArc = 5,
  kItemBody = 6,
};

class CGraphicItem {
 public:
  // Null when the geometry cannot be made.
  static CGraphicItem* New();
  ~CGraphicItem();
  CGraphicItem(const CGraphicItem&) = delete;
  CGraphicItem& operator=(const CGraphicItem&) = delete;

  // Releases the held geometry and holds the new one (one reference); null accepted.
  void SetPolyData(vtkPolyData* polydata);
  void SetData(vtkPolyData* polydata) { SetPolyData(polydata); }
  // An item's own empty geometry is made at the first call (labels, lines drawn by a mapper of
  // their own and rubber bands never ask for it); null only after SetPolyData(nullptr) or when
  // it cannot be made.
  vtkPolyData* GetPolyData() const;

  void SetPosition(const double p[3]) {
    for (int i = 0; i < 3; ++i) position[i] = p[i];
  }
  void SetColor(const double rgb[3]) {
    for (int i = 0; i < 3; ++i) color[i] = rgb[i];
  }

  CGraphicObject* owner = nullptr;
  int kind = 0;
  double position[3] = {0.0, 0.0, 0.0};
  int reserved = 0;
  double color[3] = {1.0, 1.0, 1.0};
  int index = -1;
  unsigned char shown = 1;

 private:
  CGraphicItem() = default;

  mutable vtkPolyData* polydata = nullptr;  // one reference
  mutable bool m_ownPending = true;          // the item's own geometry not made yet
};
