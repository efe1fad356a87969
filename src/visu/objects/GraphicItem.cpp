/*
 * Makes an item's geometry on first request and shares it by VTK reference counting.
 */
#include "visu/objects/GraphicItem.h"

#include <new>

#include <vtkPolyData.h>

CGraphicItem* CGraphicItem::New() { return new (std::nothrow) CGraphicItem(); }

vtkPolyData* CGraphicItem::GetPolyData() const {
  if (polydata == nullptr && m_ownPending) {
    m_ownPending = false;
    polydata = vtkPolyData::New();
  }
  return polydata;
}

CGraphicItem::~CGraphicItem() { SetPolyData(nullptr); }

void CGraphicItem::SetPolyData(vtkPolyData* data) {
  m_ownPending = false;
  if (data == polydata) return;
  // Registering before releasing keeps the new data alive even if only the old data held it.
  if (data != nullptr) data->Register(nullptr);
  if (polydata != nullptr) polydata->UnRegister(nullptr);
  polydata = data;
}
