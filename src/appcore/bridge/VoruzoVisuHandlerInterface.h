// What the application's listeners receive of the visualisation library's events (everything
// but progress, palette and the grey value, which become status messages). Empty defaults.
#pragma once

#include <string>

class CGraphicObjectContainer;
class CPipelineWnd;
namespace R3D {
namespace Container {
class Rendering;
}
}  // namespace R3D

namespace ZenaraDental {

class VoruzoVisuHandlerInterface {
 public:
  // Nothing raises it; kept for the library's reserved slot.
  virtual void OnReserved(int /*value*/) {}
  // event: 0 creation started, 1 stopped, 2 finished.
  virtual void OnObjectCreation(int /*event*/, CGraphicObjectContainer* /*record*/,
                                bool /*failed*/) {}
  virtual void OnSplitView(CPipelineWnd* /*window*/, int /*splitMode*/) {}
  virtual void OnThickness(CPipelineWnd* /*window*/, unsigned int /*thickness*/) {}
  virtual void OnMeasure(int /*measureKind*/, int /*measureId*/, double /*value*/) {}
  virtual void OnPipelineViewStep(int /*pipelineType*/, int /*step*/) {}
  virtual void OnImplant(CGraphicObjectContainer* /*record*/) {}
  virtual void OnLut2D(const double* /*brightnessContrast*/) {}
  virtual void OnLut3DOpacity(const double* /*values3*/) {}
  virtual void OnLut3DColor(const double* /*values2*/) {}
  virtual void On3DAdjustment(const R3D::Container::Rendering* /*rendering*/) {}
  virtual void On2DPlanesVisibility(bool /*visible*/) {}
  virtual void On3DPlanesVisibility(bool /*visible*/) {}
  virtual void OnCropToolVisibility(bool /*visible*/) {}
  virtual void On3DPlanesMode(int /*mode*/) {}
  virtual void OnCropToolState(bool /*active*/) {}
  virtual void OnGraphicObjectsVisibility(int /*objectKind*/, bool /*visible*/) {}
  virtual void OnSaveObjectData(const std::string& /*content*/, std::string* /*result*/) {}
  virtual void OnLoadObjectData(const std::string& /*name*/, std::string* /*result*/) {}
  virtual void OnGetImplantModelFile(std::string* /*reference*/, double /*height*/,
                                     double /*topRadius*/, double /*bottomRadius*/,
                                     std::string* /*file*/) {}
  virtual void OnObjectSelection(int /*objectKind*/, unsigned int /*objectId*/) {}

 protected:
  ~VoruzoVisuHandlerInterface() = default;
};

}  // namespace ZenaraDental
