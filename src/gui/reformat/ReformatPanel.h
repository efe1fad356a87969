// The reformat tool's window in the start dialog: a preview of the volume's three oriented slices,
// the crop box switch, the output voxel size and the new volume's name, with a line for messages.
#pragma once

#include <wx/filename.h>
#include <wx/panel.h>

#include <memory>
#include <string>

#include "appcore/tools/reformat/IReformatView.h"

class VoruzoView3D;
class wxCommandEvent;
class wxEraseEvent;
class wxFocusEvent;
class wxMouseEvent;
class wxSizeEvent;
class wxTextCtrl;
namespace ZediduGUIFramework {
namespace Basics {
class BlackComboBox;
class CheckBox;
class StaticText;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoParamMedicalObject;
}
namespace VoruzoCore {
namespace ReformatTool {
class ReformatManager;
}
}  // namespace VoruzoCore

namespace VoruzoCore {
namespace ReformatTool {

class ReformatPanel : public wxPanel, public IReformatView {
 public:
  ReformatPanel();
  ReformatPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = "ReformatPanel");
  ~ReformatPanel() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = "ReformatPanel");

  // Binds the tool to the loaded volume; false when it is no volume.
  bool Init(const ZenaraDental::VoruzoParamMedicalObject& object);
  // Checks the name and prepares the output folder; the reason shown when refused.
  bool Validate() override;
  // Reslices and writes the new volume; `name` is the source object's name on success.
  bool Apply(std::string& name);
  wxFileName GetOutputFile() const;
  void Reset();
  // A fresh preview after a reformat.
  void RecreateView();
  void UpdateView() override;

  // The voxel-size list's text of a size in a length unit (0 millimetre, 1 mil, 2 inch):
  // micrometres below 1 mm ("76µm"), else "1mm"; mils with one decimal in both inch units
  // ("3.0 mil").
  static wxString FormatVoxelSize(double size, int unit);

  ReformatManager* GetManager() const { return m_manager.get(); }
  wxTextCtrl* GetNameField() const { return m_name; }
  ZediduGUIFramework::Basics::BlackComboBox* GetVoxelSizeList() const { return m_voxelSizes; }
  ZediduGUIFramework::Basics::CheckBox* GetCropBox() const { return m_crop; }
  VoruzoView3D* GetView() const { return m_view; }

 private:
  void BuildControls();
  VoruzoView3D* MakeView();
  void FillVoxelSizes();
  void ShowMessage(const wxString& text);

  void OnEraseBackground(wxEraseEvent& event);
  void OnSize(wxSizeEvent& event);
  void FitViews();
  void OnCropClicked(wxCommandEvent& event);
  void OnVoxelSizeSelected(wxCommandEvent& event);
  void OnNameChanged(wxCommandEvent& event);
  void OnNameEnter(wxMouseEvent& event);
  void OnNameLeave(wxMouseEvent& event);
  void OnNameFocus(wxFocusEvent& event);
  void OnNameKillFocus(wxFocusEvent& event);

  std::unique_ptr<ReformatManager> m_manager;
  VoruzoView3D* m_view = nullptr;
  ZediduGUIFramework::Basics::CheckBox* m_crop = nullptr;
  ZediduGUIFramework::Basics::BlackComboBox* m_voxelSizes = nullptr;
  wxTextCtrl* m_name = nullptr;
  ZediduGUIFramework::Basics::StaticText* m_message = nullptr;
  bool m_filtering = false;
  // The length unit of the settings when the list was filled.
  int m_unit = 0;

  wxDECLARE_DYNAMIC_CLASS(ReformatPanel);
};

}  // namespace ReformatTool
}  // namespace VoruzoCore
