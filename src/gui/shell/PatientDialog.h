// The start dialog: the user chooses the volume to open (file, series folder or volume file) and
// the analysis to open it with; the dialog checks the choice, loads the volume on a background
// thread with progress and cancel, hands it to the views and closes with OK.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "appcore/messages/VoruzoMessage.h"
#include <wx/filename.h>

#include <memory>
#include <string>

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/medical/MedicalObjectInfo.h"

struct GuiTestAccess;
class wxButton;
class wxGauge;
class wxGenericDirCtrl;
namespace ZediduGUIFramework {
namespace Advanced {
class PanelList;
}
}  // namespace ZediduGUIFramework
class wxKeyEvent;
class wxListEvent;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class VolumeLoadThread;
struct VolumeLoadResult;
namespace VoruzoCore {
namespace ReformatTool {
class ReformatPanel;
}
}  // namespace VoruzoCore

namespace Voruzo {

class ContextItem;

// Tells the user that an analysis was not written, with the writers' reasons (one a line): the
// dialog's save and the writes the window makes by itself say it alike.
void ShowAnalysisNotSaved(const wxString& why);
// Tells the user that another program changed the analysis `original` since it was opened here,
// so that this window's work went into the new analysis `beside` and the other one is kept.
void ShowAnalysisSavedBeside(const wxFileName& original, const wxFileName& beside);

// Which of the loading thread's progress messages the start dialog shows. The reader sends one
// per slice, and each one shown repaints the dialog and the status bar at once: a message that
// only moves the gauge of the step already shown is let through when at least `intervalMs` have
// passed since the last one let through; a new step, a status without progress (negative) and
// the end of a step (1 and above) always are.
class LoadProgressFilter {
 public:
  explicit LoadProgressFilter(long long intervalMs = 40) : m_interval(intervalMs) {}
  bool Accept(const wxString& text, double value, long long nowMs);
  void Reset() {
    m_text.clear();
    m_shownAt = 0;
    m_any = false;
  }

 private:
  long long m_interval;
  wxString m_text;
  long long m_shownAt = 0;
  bool m_any = false;
};

// Registered for the progress messages (kind 1) while it lives: the load's, its own and those of
// the reformat step's write show in its gauge while it loads.
class PatientDialog : public wxDialog, public ZenaraDental::VoruzoMessageHandler {
 public:
  enum State { FileChoice = 0, Loading = 1, Analyses = 2, EditAnalysis = 3, NewAnalysis = 4,
               Reformat = 5, Warning = 6, NoState = 7 };

  explicit PatientDialog(wxWindow* parent);
  ~PatientDialog() override;

  // The entry state: no volume -> FileChoice; a volume that fails its checks -> Warning; a
  // volume with a readable analysis -> Analyses; a volume alone -> Loading (started when shown),
  // or first Warning when analysis files of the volume cannot be read (OK then loads).
  void Initialize(const wxFileName& volume, const wxFileName& context);
  int ShowModal() override;

  void SetState(int state);
  int GetState() const { return m_state; }
  void UpdateButtons();
  void ShowWarning(const wxString& text, int returnState);

  bool OpenVolumeFile(const wxFileName& file);
  bool CheckVolumeFile(const wxFileName& file);
  void StartLoading();
  void CancelLoading();
  // Sets the tree's selection (what the user's click on a file does).
  void SelectPath(const wxString& path);
  // The tree's selection on a volume (its file, or its folder), when it is there.
  void SelectVolumeInTree(const wxFileName& volume);
  // The line under the tree: what the dialog opens, preceded by why a path is refused (and
  // `refused` set) when it is not a volume.
  static wxString ChoiceHint(const wxString& path, bool* refused = nullptr);
  wxStaticText* GetChoiceHint() const { return m_choiceHint; }
  const wxFileName& GetVolumeFile() const { return m_volumeFile; }
  const MedicalObjectInfo& GetPatientInformation() const { return m_patientInfo; }
  // Where a dialog that is not modal reports its end (tests, benchmarks).
  int GetResult() const { return m_result; }

  // --- the reformat step ---
  // Whether the chosen volume's acquisition device asks for the reformat step.
  bool IsReformatActivated() const;
  // The rectangle moved and, if need be, shrunk (keeping its proportions) to lie on the screen
  // area; unchanged for an empty area.
  static wxRect FitOnScreen(const wxRect& wanted, const wxRect& screen);
  VoruzoCore::ReformatTool::ReformatPanel* GetReformatPanel() const { return m_reformat; }

  // --- the analyses of the volume ---
  // Fills the list with the volume's analyses (its default one created when it has none). An
  // analysis file that cannot be read is left out of the list and never written over; its path
  // is kept for the warning the next step shows (GetUnreadableAnalyses).
  bool LoadAnalyses(const wxFileName& volume);
  const wxArrayString& GetUnreadableAnalyses() const { return m_unreadableAnalyses; }
  // Names the unreadable analyses in the warning, whose OK goes to `next`; false when there are
  // none.
  bool WarnOfUnreadableAnalyses(int next);
  bool AddAnalysisRow(const wxFileName& file, bool isDefault, wxString* why = nullptr);
  bool SelectAnalysisRow(const wxFileName& contextFile);
  ContextItem* GetSelectedAnalysis() const;
  void FillAnalysisEditor();
  bool CreateAnalysis();
  bool SaveAnalysis();
  ZediduGUIFramework::Advanced::PanelList* GetAnalysesList() const { return m_analyses; }
  const wxFileName& GetContextFile() const { return m_contextFile; }
  // The file the analyses are named after: the volume's file, or the first DICOM file of a
  // series folder.
  const wxFileName& GetAnalysesVolume() const { return m_analysesVolume; }
  wxTextCtrl* GetTitleEditor() const { return m_titleEditor; }
  wxTextCtrl* GetCommentEditor() const { return m_commentEditor; }

 private:
  // The window tests read the warning, the tree's path and whether a volume loads.
  friend struct ::GuiTestAccess;
  void BuildLayout();
  wxSizer* BuildInformationPanel();
  void SetTexts(const wxString& title, const wxString& message);
  void UpdateChoiceHint();
  // The hint wrapped to the dialog's width (again when the width changes), the dialog grown to
  // show it whole.
  void WrapChoiceHint();
  void OnSize(wxSizeEvent& event);
  void FitWarningText();
  void ShowPatientInformation();
  // The information's warning (the loader's note among them) wrapped to the width the dialog
  // gives it, every line with its height.
  void WrapInformationWarning();
  void EndWith(int code);
  bool CheckSelectedFile();
  // `forced` opens the viewer even where the reformat step would come first.
  void PrepareViewer(bool ok, const std::string& name, bool forced = false);
  void ApplyReformatAndContinue();
  bool RunReformat(std::string& name);
  void OnSkip(wxCommandEvent& event);
  void OnResetReformat(wxCommandEvent& event);
  void PostProgress(const wxString& text, double value);
  // The loading thread's progress (GUI thread), shown as LoadProgressFilter lets it through.
  void OnLoadProgress(const wxString& text, double value);
  void ShowProgress(const wxString& text, double value);
  void OnMessage(ZenaraDental::VoruzoMessage* message) override;

  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnFileActivated(wxCommandEvent& event);
  void OnTreeSelection(wxCommandEvent& event);
  void OnLoadingDone(const VolumeLoadResult& result);
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnAnalysisSelected(wxListEvent& event);
  void OnCreate(wxCommandEvent& event);
  void OnEdit(wxCommandEvent& event);

  wxStaticText* m_title = nullptr;
  wxStaticText* m_message = nullptr;
  wxFileName m_volumeFile;
  wxFileName m_contextFile;
  std::string m_objectName;
  // What the last load changed to give the volume a regular geometry (English, one per line),
  // then what the listing of its files left out.
  std::string m_loadNotes;
  // What the check's listing of the volume's files left out (a DICOMDIR's records; English).
  std::string m_listingNotes;
  int m_state = NoState;
  int m_warningReturnState = NoState;
  int m_result = wxID_NONE;
  wxGauge* m_gauge = nullptr;
  wxStaticText* m_loadingLabel = nullptr;
  wxTextCtrl* m_warningText = nullptr;
  wxGenericDirCtrl* m_tree = nullptr;
  wxStaticText* m_choiceHint = nullptr;
  wxString m_choiceHintText;  // the hint as said, before wrapping
  int m_choiceHintWidth = 0;  // the width it was wrapped to
  ZediduGUIFramework::Advanced::PanelList* m_analyses = nullptr;
  wxSizer* m_editorSizer = nullptr;
  wxTextCtrl* m_titleEditor = nullptr;
  wxTextCtrl* m_commentEditor = nullptr;
  wxFileName m_analysesVolume;
  int m_lastAnalysisIndex = -1;
  wxArrayString m_unreadableAnalyses;
  wxArrayString m_unreadableReasons;  // beside each file, why it was refused
  wxStaticText* m_values[6] = {};
  wxStaticText* m_infoWarning = nullptr;
  wxWindow* m_infoWarningIcon = nullptr;  // shown with the warning
  int m_infoWarningWidth = -1;             // the width the warning was wrapped to
  wxSizer* m_topSizer = nullptr;
  wxSizer* m_infoSizer = nullptr;
  wxSizer* m_messageSizer = nullptr;
  wxSizer* m_analysesSizer = nullptr;
  wxSizer* m_treeSizer = nullptr;
  wxSizer* m_loadingSizer = nullptr;
  wxSizer* m_warningSizer = nullptr;
  wxSizer* m_reformatSizer = nullptr;
  VoruzoCore::ReformatTool::ReformatPanel* m_reformat = nullptr;
  std::string m_deviceModel;  // canonical model of the chosen volume's device
  bool m_offerReformat = false;  // the volume is loading with no analysis chosen
  wxWindow* m_create = nullptr;
  wxWindow* m_edit = nullptr;
  wxWindow* m_reset = nullptr;
  wxWindow* m_cancel = nullptr;
  wxWindow* m_ok = nullptr;
  wxWindow* m_skip = nullptr;
  MedicalObjectInfo m_patientInfo;
  std::unique_ptr<VolumeLoadThread> m_loadingThread;
  std::shared_ptr<int> m_loadToken;
  LoadProgressFilter m_loadProgress;
  // The dialog's voice on the notification bus: it announces the loaded medical object.
  ZenaraDental::VoruzoNotificationHandlerDefault m_handler;
};

}  // namespace Voruzo
