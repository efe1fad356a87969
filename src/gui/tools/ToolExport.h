// The "Export" panel of the tools column: icon buttons that print the views, take a screen shot
// of the main window, open the screen-shot folder, burn the patient disc and open the slicing
// tool. It asks the views (or the application manager, or the desktop) to do the work, and keeps
// the print request filled with the loaded volume's patient and acquisition data.
#pragma once

#include <wx/filename.h>

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "gui/tools/ToolBase.h"

namespace ZediduGUIFramework {
namespace Advanced {
class ToggleButtonMultiMode;
}
namespace Basics {
class Button;
}
}  // namespace ZediduGUIFramework

namespace Voruzo {

// Which outside programs the panel's buttons need are there.
struct ExportPrograms {
  bool filmComposer = false;  // the film-layout program (print through it, slicing tool)
  bool printing = false;      // the print job of the views
  bool burner = false;        // the disc burner
  // What this machine has.
  static ExportPrograms Installed();
};

class ToolExport : public VoruzoDesign::ToolBase, public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  explicit ToolExport(wxWindow* parent);
  ToolExport(wxWindow* parent, const ExportPrograms& programs);
  ~ToolExport() override;

  void OnMode3D(const ZenaraDental::VoruzoParamMode3D* p, bool own) override;
  void OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* p, bool own) override;
  void OnContext(const ZenaraDental::VoruzoParamContext* p, bool own) override;
  void OnObjectCreated(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnGraphicObjectDeletion(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;

  // The folder button enabled exactly when there is a folder to open (and its tip saying so);
  // without `always`, only when that changed.
  void UpdateFolderButton(bool always);
  void UpdateButtons();
  // The folder the folder button opens: the export folder when the settings say to use it,
  // else the volume's folder.
  wxString GetFolderToOpen() const;

  ZediduGUIFramework::Basics::Button* GetPrintButton() const { return m_print; }
  ZediduGUIFramework::Advanced::ToggleButtonMultiMode* GetPrintToggle() const { return m_printMode; }
  ZediduGUIFramework::Basics::Button* GetScreenShotButton() const { return m_screenShot; }
  ZediduGUIFramework::Basics::Button* GetFolderButton() const { return m_folder; }
  ZediduGUIFramework::Basics::Button* GetBurnButton() const { return m_burn; }
  ZediduGUIFramework::Basics::Button* GetSlicingToolButton() const { return m_slicingTool; }
  const ZenaraDental::VoruzoParamPrint& GetPrintParameter() const { return m_printParameter; }
  bool IsVolumeReady() const { return m_volumeReady; }

 private:
  void Build(const ExportPrograms& programs);
  ZediduGUIFramework::Basics::Button* AddButton(wxSizer* grid, const wxString& label, const wxString& tooltip,
                                                const char* icon);
  void OnPrint(wxCommandEvent& event);
  void OnPrintMode(wxCommandEvent& event);
  void OnModeSelected(wxCommandEvent& event);
  void OnScreenShot(wxCommandEvent& event);
  void OnOpenFolder(wxCommandEvent& event);
  void OnBurnCD(wxCommandEvent& event);
  void OnSlicingTool(wxCommandEvent& event);
  bool IsTrueSizeModeSelected() const;

  ZediduGUIFramework::Basics::Button* m_print = nullptr;
  ZediduGUIFramework::Advanced::ToggleButtonMultiMode* m_printMode = nullptr;
  ZediduGUIFramework::Basics::Button* m_screenShot = nullptr;
  ZediduGUIFramework::Basics::Button* m_folder = nullptr;
  ZediduGUIFramework::Basics::Button* m_burn = nullptr;
  ZediduGUIFramework::Basics::Button* m_slicingTool = nullptr;
  bool m_volumeReady = false;
  // A volume is loaded, whether or not its voxel size is known.
  bool m_volumeLoaded = false;
  bool m_panoramicLine = false;
  bool m_trueSizeMode = false;
  wxFileName m_volumeFile;
  ZenaraDental::VoruzoParamPrint m_printParameter;
};

}  // namespace Voruzo
