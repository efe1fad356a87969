// How the cut planes appear inside the 3D view: the base of the orthogonal, curved and oriented
// plane drawings of the cut-plane subsystem, and the factory that picks one by cut-plane kind.
#pragma once

#include <functional>
#include <map>
#include <memory>

class CVisuManager;
class vtkImageData;
class vtkRenderer;
class vtkScalarsToColors;
class vtkTransform;

class CPlanesRepresentation3D {
 public:
  CPlanesRepresentation3D() = default;
  virtual ~CPlanesRepresentation3D() = default;
  CPlanesRepresentation3D(const CPlanesRepresentation3D&) = delete;
  CPlanesRepresentation3D& operator=(const CPlanesRepresentation3D&) = delete;

  virtual void SetDisplayMode(int mode) = 0;
  // Places every plane where the cut planes are; false when it cannot.
  virtual bool UpdateFromCutPlanes() = 0;
  virtual void SetPlane(int /*plane*/, const double* /*value*/) {}
  virtual void SetPlanePosition(int plane, int position) = 0;
  virtual void SetVisibility(bool visible) = 0;
  virtual void UpdateColors() = 0;
  // Adds the picking identifier of each drawn plane with the plane's index.
  virtual void CollectPlaneIdentifiers(std::map<const void*, int>& identifiers) = 0;
  virtual void SetRenderer(vtkRenderer* renderer) = 0;
  virtual bool SetInput(vtkImageData* /*image*/) { return false; }
  virtual bool SetLookupTable(vtkScalarsToColors* /*table*/) { return false; }
  // Re-places plane `plane` by a transform (a turn of that plane); false when not supported.
  virtual bool TransformPlane(int /*plane*/, vtkTransform* /*transform*/) { return false; }
  virtual bool Initialize() { return true; }

  void SetVisuManager(CVisuManager* manager) { m_manager = manager; }
  CVisuManager* GetVisuManager() const { return m_manager; }
  vtkRenderer* GetRenderer() const { return m_renderer; }

 protected:
  int m_state[2] = {0, 0};
  CVisuManager* m_manager = nullptr;  // not owned
  vtkRenderer* m_renderer = nullptr;  // not owned
};

// The cut-plane subsystem hands the factory one maker per kind it draws.
using PlanesRepresentation3DMaker =
    std::function<std::unique_ptr<CPlanesRepresentation3D>(CVisuManager*)>;
// Kinds 1 (orthogonal), 2 (curved) and 4 (oriented) take a maker; false for any other kind.
bool SetPlanesRepresentation3DMaker(int kind, PlanesRepresentation3DMaker maker);
// The representation of a cut-plane kind for the manager; null for kinds without one (0, the
// oblique kind 3, unknown kinds) and for a kind whose maker is not installed.
std::unique_ptr<CPlanesRepresentation3D> CreatePlanesRepresentation3D(CVisuManager* manager,
                                                                      int kind);
