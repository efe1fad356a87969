// The application's one receiver of the visualisation library's notifications: progress, the
// grey value under the cursor and the panoramic slice's bound become status messages, the palette
// question is answered from the rendering manager, every other event goes to the listeners. One
// instance per process.
#pragma once

#include "visu/core/VisuNotification.h"

#include <vector>

namespace ZenaraDental {

class VoruzoVisuHandlerInterface;

class VoruzoVisuNotifier : public CVisuInterfaceNotification {
 public:
  // The instance, created on first use; it registers itself with the library.
  static VoruzoVisuNotifier* GetInstance();
  static VoruzoVisuNotifier* GetExistingInstance();
  static void Release();

  VoruzoVisuNotifier(const VoruzoVisuNotifier&) = delete;
  VoruzoVisuNotifier& operator=(const VoruzoVisuNotifier&) = delete;
  // Unregisters from the library; the listeners are not owned.
  ~VoruzoVisuNotifier() override;

  void AddListener(VoruzoVisuHandlerInterface* listener);
  void RemoveListener(VoruzoVisuHandlerInterface* listener);

  void OnProgress(double fraction, int processKind) override;
  void OnIntNotification(int value) override;
  void OnObjectCreation(int event, CGraphicObjectContainer* record, int status) override;
  void OnSplitView(CPipelineWnd* view, int split) override;
  void OnMeasure(int objectTypeRow, int objectId, double value) override;
  void OnThickness(CPipelineWnd* view, int factor) override;
  void OnPipelineViewStep(int pipelineTypeRow, int step) override;
  void OnImplant(CImplantObjectContainer* record) override;
  void OnLut2D(double* brightnessContrast) override;
  void OnLut3DOpacity(double* values3) override;
  void OnLut3DColor(void* values) override;
  void On2DPlanesVisibility(int flag) override;
  void On3DPlanesVisibility(int visible) override;
  void OnCropToolState(int enabled) override;
  void OnCropToolVisibility(int visible) override;
  void On3DPlanesMode(int mode) override;
  void OnGraphicObjectsVisibility(int familyRow, int visible) override;
  void GetColorSetXml(std::string key, std::string* out) override;
  void On3DAdjustment(R3D::Container::Rendering* rendering) override;
  void StoreObject3D(std::string* object3DXml, std::string* outName) override;
  void LoadObject3D(std::string* name, std::string* outObject3DXml) override;
  void GetImplantModelFile(std::string* implantReference, double height, double topRadius,
                           double bottomRadius, std::string* outModel) override;
  void OnObjectSelection(bool selected, int objectId) override;
  void OnPointValue(double* value, bool* valid) override;
  void OnPanoramicOffsetBound(int offset) override;
  void OnVolume3DRefused(int bitsPerVoxel) override;

 private:
  VoruzoVisuNotifier();
  template <class Call>
  void ToAll(Call call);
  template <class Call>
  void ToFirst(Call call);

  std::vector<VoruzoVisuHandlerInterface*> m_listeners;
};

}  // namespace ZenaraDental
