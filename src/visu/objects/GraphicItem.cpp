#include "visu/objects/GraphicItem.h"

#include <new>

#include <vtkPolyData.h>

CGraphicItem* CGraphicItem::New() {
  auto* item = new (std::nothrow) CGraphicItem();
  if (item == nullptr) return nullptr;
  item->polydata = vtkPolyData::New();
  if (item->polydata == nullptr) {
    delete item;
    return nullptr;
  }
  return item;
}

CGraphicItem::~CGraphicItem() { SetPolyData(nullptr); }

void CGraphicItem::SetPolyData(vtkPolyData* data) {
  if (data == polydata) return;
  if (data != nullptr) data->Register(nullptr);
  if (polydata != nullptr) polydata->UnRegister(nullptr);
  polydata = data;
}
