// The one place the top-level dialogs open from, and the link between the start dialog and the
// main window: resetting the viewer, announcing a new medical object, activating the view of the
// current page, and passing loading progress to the status bar.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <string>

class CVisuVolume;
class wxWindow;
namespace ZenaraDental {
class VoruzoNotificationHandler;
class VoruzoParam3DAdjustment;
class VoruzoParamPrint;
class VoruzoParameters;
}  // namespace ZenaraDental

class wxColour;

namespace Voruzo {

class MainFrame;

// Turns the event loop (a loop of its own when none runs yet, at start-up) until the toolkit has
// put the top-level window on the display, or `seconds` have passed; whether it is there. A
// window asked to show says it is shown at once, but under a window manager the toolkit maps a
// new main window only once the manager has told it the size of its decorations. A window that
// was not there yet is waited for until it has drawn its first frame too, so that work the caller
// does next (building the start dialog, closing a patient) never leaves it blank meanwhile.
bool WaitUntilShownOnScreen(wxWindow* window, double seconds);
// The colour the display fills a top-level window's parts with where the toolkit has not drawn
// yet (a new window, a grown one): by default the desktop theme's light window colour.
void SetWindowFillColour(wxWindow* window, const wxColour& colour);

class AppManager {
 public:
  static AppManager* Get();
  static void DeleteInstance();

  void SetMainFrame(MainFrame* frame) { m_frame = frame; }
  MainFrame* GetMainFrame() const { return m_frame; }

  // Opens the start dialog modally on the main frame; true when a volume was opened.
  bool ShowPatientDialog(const wxFileName& volume, const wxFileName& context);
  void ResetViewer();
  void OnMedicalObject();
  // The pages' contexts read the analysis (nothing without a file).
  void LoadContext(const wxFileName& contextFile);
  void ActivateCurrentView();
  // The about box over the main frame.
  void ShowAboutBox();
  // Makes the patient disc of the volume (a file or a series folder) with the disc tool, waiting
  // for it; true only when a disc or image was made. The status bar says where the image went
  // or that no disc was made.
  bool BurnPatientCD(const wxFileName& volume);
  // The preferences dialog over the main frame, its pages sending to the pages' contexts.
  void ShowPreferences();
  // The implant-library update wizard over the main frame (through the views' actions); true
  // when it ended with OK.
  bool ShowImplantLibraryWizard();
  // The slicing tool over the views of the set, and the colour-set manager over its 3D view;
  // modal. Both open through the views' actions (VoruzoViewActions).
  void ShowSlicingTool(const ZenaraDental::VoruzoParameters& views,
                       const ZenaraDental::VoruzoParamPrint* request);
  void ShowColorSetManager(const ZenaraDental::VoruzoParameters& views,
                           const ZenaraDental::VoruzoParam3DAdjustment& adjustment);
  // The slicing tool's dialog itself, at 80 % of the main window's client area, centred, modal;
  // the views' actions open it.
  void OpenSlicingDialog(const ZenaraDental::VoruzoParameters& views,
                         const ZenaraDental::VoruzoParamPrint* request);
  // The root canal properties dialog, modal on the main window; true on OK, with the chosen
  // diameter (mm) in `diameter`, which otherwise stays as it was.
  bool ShowCanalDialog(double& diameter);

  // The medical object on display: its registered name (the file the user chose), empty while
  // none is shown (also while a load runs).
  void SetObjectName(const std::string& name) { m_objectName = name; }
  const std::string& GetObjectName() const { return m_objectName; }
  // The displayed volume of that object; null while none is shown.
  CVisuVolume* GetDisplayedVolume() const;

 private:
  MainFrame* m_frame = nullptr;
  std::string m_objectName;
};

}  // namespace Voruzo
