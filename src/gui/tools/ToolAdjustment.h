// The "Display" panel of the tools column: a bar of section buttons (MPR, 3D, mouse) over the
// sections they open: brightness and contrast of the 2D views, the 3D colour set with the cut
// planes' display, and the mouse buttons. It is the sections' one notification handler: it
// forwards the views' answers to them, and keeps the 3D section's colour sets in step with the
// rendering manager.
#pragma once

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/params/ValueParams.h"
#include "gui/tools/ToolBase.h"
#include "presets/VoruzoRenderingManager.h"

namespace ZediduGUIFramework {
namespace Basics {
class ToggleButton;
}
}  // namespace ZediduGUIFramework

namespace Voruzo {

class ToolAdjustment3D;
class ToolAdjustmentMPR;
class ToolAdjustmentPlanes;
class VoruzoToolMouseMode;

class ToolAdjustment : public VoruzoDesign::ToolBase,
                       public ZenaraDental::VoruzoNotificationHandlerDefault,
                       public IObserverRenderingManager {
 public:
  explicit ToolAdjustment(wxWindow* parent);
  ~ToolAdjustment() override;

  void OnCollapse(wxCommandEvent& event) override;
  virtual void OnSectionButton(wxCommandEvent& event);
  // Shows the sections of the pressed buttons, folds the title row's toggle with them and has
  // the column laid out again.
  void UpdateSections();
  // The rendering manager's colour sets changed (the colour-set manager edited them).
  void OnColorSetsChanged();
  void OnRenderingManagerChanged() override { OnColorSetsChanged(); }

  void OnMode3D(const ZenaraDental::VoruzoParamMode3D* p, bool own) override;
  void OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* p, bool own) override;
  void OnImageAdjustment(const ZenaraDental::VoruzoParamImageAdjustment* p, bool own) override;
  void OnLut2DChanged(const ZenaraDental::VoruzoParamImageAdjustment* p, bool own) override;
  void OnShowPlanes(const ZenaraDental::VoruzoParamShowPlanes* p, bool own) override;
  void OnShowCropTool(const ZenaraDental::VoruzoParamShowCropTool* p, bool own) override;
  void OnCutPlaneMode(const ZenaraDental::VoruzoParamCutPlaneMode* p, bool own) override;
  void On3DAdjustmentChanged(const ZenaraDental::VoruzoParam3DAdjustment* p, bool own) override;
  void OnMouseMode(const ZenaraDental::VoruzoParamMouseMode* p, bool own) override;
  void On3DTools(const ZenaraDental::VoruzoParam3DTools* p, bool own) override;

  ToolAdjustment3D* GetSection3D() const { return m_section3D; }
  ToolAdjustmentMPR* GetSectionMPR() const { return m_sectionMPR; }
  ToolAdjustmentPlanes* GetSectionPlanes() const { return m_sectionPlanes; }
  VoruzoToolMouseMode* GetSectionMouse() const { return m_sectionMouse; }
  ZediduGUIFramework::Basics::ToggleButton* GetButton3D() const { return m_button3D; }
  ZediduGUIFramework::Basics::ToggleButton* GetButtonMPR() const { return m_buttonMPR; }
  ZediduGUIFramework::Basics::ToggleButton* GetButtonMouse() const { return m_buttonMouse; }
  const ZenaraDental::VoruzoParamMedicalObject& GetMedicalObject() const { return m_medicalObject; }

 private:
  ZediduGUIFramework::Basics::ToggleButton* CreateSectionButton(wxWindow* bar, const wxString& key,
                                                                const char* artId, const wxString& caption);
  void AddSection(wxWindow* section);
  // The favourite colour sets of the current device, as adjustments in the manager's order.
  std::vector<ZenaraDental::VoruzoParam3DAdjustment> FavouriteColorSets() const;

  ToolAdjustment3D* m_section3D = nullptr;
  ToolAdjustmentMPR* m_sectionMPR = nullptr;
  ToolAdjustmentPlanes* m_sectionPlanes = nullptr;
  VoruzoToolMouseMode* m_sectionMouse = nullptr;
  wxWindow* m_bar = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_button3D = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_buttonMPR = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_buttonMouse = nullptr;
  ZenaraDental::VoruzoParamMedicalObject m_medicalObject;
};

}  // namespace Voruzo
