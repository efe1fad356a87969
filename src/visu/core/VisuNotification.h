// The one interface through which the visualisation library reports to the application
// (progress, object events, window/level and 3D changes) and asks it questions (implant models,
// stored 3D objects). The application derives from it and registers one object.
#pragma once

#include <string>

class CGraphicObjectContainer;
class CImplantObjectContainer;
class CPipelineWnd;
namespace R3D {
namespace Container {
class Rendering;
}
}  // namespace R3D

// Progress process kinds of OnProgress.
enum VisuProcessKind : int {
  kVisuProcessVolumeBuild = 1,
  kVisuProcessGradients = 6,
  kVisuProcessRendering3D = 8,
  kVisuProcessPanoramicCurve = 9,
  kVisuProcessSegmentation = 10,
  kVisuProcessReformat = 11,
  kVisuProcessImageExtraction = 12,
};

// Object events of OnObjectCreation.
enum VisuObjectEvent : int {
  kVisuObjectCreationStarted = 0,
  kVisuObjectDropped = 1,
  kVisuObjectFinished = 2,
};

// Every operation has an empty default body; a query leaves its out value untouched. The order of
// the operations is part of the interface.
class CVisuInterfaceNotification {
 public:
  virtual void OnProgress(double /*fraction*/, int /*processKind*/) {}
  virtual void OnIntNotification(int) {}
  virtual void OnObjectCreation(int /*event*/, CGraphicObjectContainer* /*record*/,
                                int /*status*/) {}
  virtual void OnSplitView(CPipelineWnd* /*view*/, int /*split*/) {}
  virtual void OnMeasure(int /*objectTypeRow*/, int /*objectId*/, double /*value*/) {}
  virtual void OnThickness(CPipelineWnd* /*view*/, int /*factor*/) {}
  virtual void OnPipelineViewStep(int /*pipelineTypeRow*/, int /*step*/) {}
  virtual void OnImplant(CImplantObjectContainer* /*record*/) {}
  // Two doubles: brightness and contrast of the 2D window, fractions 0..1.
  virtual void OnLut2D(double* /*brightnessContrast*/) {}
  virtual void OnLut3DOpacity(double* /*values3*/) {}
  virtual void OnLut3DColor(void* /*values*/) {}
  virtual void On2DPlanesVisibility(int /*flag*/) {}
  virtual void On3DPlanesVisibility(int /*visible*/) {}
  virtual void OnCropToolState(int /*enabled*/) {}
  virtual void OnCropToolVisibility(int /*visible*/) {}
  virtual void On3DPlanesMode(int /*mode*/) {}
  virtual void OnGraphicObjectsVisibility(int /*familyRow*/, int /*visible*/) {}
  virtual void GetColorSetXml(std::string /*key*/, std::string* /*out*/) {}
  virtual void On3DAdjustment(R3D::Container::Rendering* /*rendering*/) {}
  virtual void StoreObject3D(std::string* /*object3DXml*/, std::string* /*outName*/) {}
  virtual void LoadObject3D(std::string* /*name*/, std::string* /*outObject3DXml*/) {}
  virtual void GetImplantModelFile(std::string* /*implantReference*/, double /*height*/,
                                   double /*topRadius*/, double /*bottomRadius*/,
                                   std::string* /*outModel*/) {}
  virtual void OnObjectSelection(bool /*selected*/, int /*objectId*/) {}
  virtual void OnPointValue(double* /*value*/, bool* /*valid*/) {}
  // The panoramic slice was stopped at `offset`: one step further its curve folds on itself.
  virtual void OnPanoramicOffsetBound(int /*offset*/) {}
  // The volume's voxels (of `bitsPerVoxel` bits) cannot be rendered in 3D: the 3D views stay
  // empty.
  virtual void OnVolume3DRefused(int /*bitsPerVoxel*/) {}
  virtual ~CVisuInterfaceNotification() = default;
};
