#include "visu/pipelines/VertexBufferTable.h"

#include <vtkDataArray.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLRenderWindow.h>

vtkStandardNewMacro(CVertexBufferTable);

CVertexBufferTable::~CVertexBufferTable() { Forget(); }

void CVertexBufferTable::DropUnshared() {
  for (auto it = MappedVBOs.begin(); it != MappedVBOs.end();) {
    if (it->first->GetReferenceCount() > 1) {
      ++it;
      continue;
    }
    vtkDataArray* array = it->first;
    it = MappedVBOs.erase(it);
    array->UnRegister(this);
  }
}

void CVertexBufferTable::Forget() {
  if (MappedVBOs.empty()) return;
  VBOMap mapped;
  mapped.swap(MappedVBOs);
  // The table's reference to each data array goes with its entry; a buffer keeps its own
  // reference to the table, which its release uses.
  for (auto& entry : mapped) entry.first->UnRegister(this);
}

void ForgetVertexBuffers(vtkWindow* window) {
  auto* gl = vtkOpenGLRenderWindow::SafeDownCast(window);
  if (gl == nullptr) return;
  if (auto* table = CVertexBufferTable::SafeDownCast(gl->GetVBOCache())) table->Forget();
}
