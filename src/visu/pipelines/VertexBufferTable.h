// A render window's table of the vertex buffers its mappers share, kept short. The toolkit's
// table looks through all its entries for each buffer that goes, so a window holding the buffers
// of thousands of props (the actors of thousands of measures) spends the square of their number
// when they go together (a view closed, a view's measures removed) or when every 2D mapper in
// world coordinates uploads its points anew after a camera move. This table drops, after each
// frame, the entries whose data nobody else holds (such points, made for one upload), which no
// mapper can ask for again; and it can forget all its entries before many props are released at
// once: the buffers stay with the mappers that use them and go with them after a look through a
// short table, and a mapper that asks for its data's buffer again later gets a new one.
#pragma once

#include <vtkOpenGLVertexBufferObjectCache.h>

class vtkWindow;

class CVertexBufferTable : public vtkOpenGLVertexBufferObjectCache {
 public:
  static CVertexBufferTable* New();
  vtkTypeMacro(CVertexBufferTable, vtkOpenGLVertexBufferObjectCache);

  // Drops the entries whose data array only the table holds.
  void DropUnshared();
  // Drops every entry.
  void Forget();
  size_t GetEntryCount() const { return MappedVBOs.size(); }

 protected:
  CVertexBufferTable() = default;
  ~CVertexBufferTable() override;

 private:
  CVertexBufferTable(const CVertexBufferTable&) = delete;
  void operator=(const CVertexBufferTable&) = delete;
};

// Forgets the entries of the window's table when it is such a table (before many props of the
// window release their resources at once).
void ForgetVertexBuffers(vtkWindow* window);
