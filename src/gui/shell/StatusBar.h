// The main frame's status bar: the application's progress messages (a text field, a small second
// text field and a gauge), three icon buttons (implant-library update, preferences, about), and
// the implant library's update notices, which may come from any thread and are handled on the
// GUI thread.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>

#include "appcore/messages/VoruzoMessage.h"
#include "widgets/basics/StatusBar.h"

class wxGauge;
namespace ZediduGUIFramework {
namespace Basics {
class Button;
}
}  // namespace ZediduGUIFramework

// The implant library's notices (window id 0) are the program's implant event types: progress
// (the int is the percentage), an update started, finished, available.
#include "appcore/program/ImplantObserver.h"
#include "appcore/program/ProgramEvents.h"

namespace Voruzo {

// Observes the implant catalogue from construction to destruction (when the program has one).
class StatusBar : public ZediduGUIFramework::Basics::StatusBar,
                  public ZenaraDental::VoruzoMessageHandler,
                  public ZenaraDental::ImplantObserver {
 public:
  // Message kinds: 1 the main text, 16 the small text.
  enum MessageKind { kMainText = 1, kSmallText = 16 };
  enum Field { kTextField = 0, kUpdateField, kSettingsField, kAboutField, kGaugeField, kSmallField };

  explicit StatusBar(wxWindow* parent);
  ~StatusBar() override;

  // A progress message (GUI thread): a value in [0, 1) shows the gauge and the wait cursor, and
  // "..." after the text; any other value hides the gauge.
  void OnMessage(int kind, const wxString& text, double value);
  // A dispatched status message of kind 1 or 16 (the bar registers for both).
  void OnMessage(ZenaraDental::VoruzoMessage* message) override;
  // What the main text shows in place of "Ready" while a tool waits for the user (how it is
  // used); empty: "Ready" itself. GUI thread.
  static void SetIdleText(const wxString& text);
  static const wxString& GetIdleText();
  // What the main text shows in place of "Ready" while an object is being drawn (the creation
  // mode's own text), over the idle text and the load note: a view's "Ready" at the end of a
  // frame drawn meanwhile (the 3D view's refresh once its image is built, which a busy machine
  // brings late) wrote over it, and the bar no longer said that a creation was under way.
  // Empty: no creation. GUI thread.
  static void SetCreationText(const wxString& text);
  // What the bar has to tell: what the loader changed in the volume just opened (resampled
  // spacing, gantry tilt), the file a finished task wrote. Shown in place of "Ready" (and of the
  // idle text) until the user next presses a key or a mouse button in the bar's window, which a
  // view's "Ready" after its frame would otherwise write over at once. Empty: none. GUI thread.
  static void SetNote(const wxString& text);
  // Says `text` in the main text now, kept as the note (GUI thread).
  static void Tell(const wxString& text);
  // Queues the notice to the GUI thread (any thread).
  void OnImplantEvent(wxCommandEvent& event) override;
  // The update button's click leads to the implant-library wizard while connected.
  void ConnectUpdateButton(bool connect);
  bool IsUpdateButtonConnected() const { return m_updateConnected; }
  bool IsUpdateStarted() const { return m_updateStarted; }

  wxGauge* GetGauge() const { return m_gauge; }
  ZediduGUIFramework::Basics::Button* GetUpdateButton() const { return m_update; }

 private:
  // Draws the texts and the progress at once, without waiting for the toolkit's paint.
  void PaintNow(double progress);
  void OnSize(wxSizeEvent& event);
  void OnSettings(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnUpdateButton(wxCommandEvent& event);
  void OnImplantProgress(wxCommandEvent& event);
  void OnImplantStarted(wxCommandEvent& event);
  void OnImplantFinished(wxCommandEvent& event);
  void OnImplantUpdateAvailable(wxCommandEvent& event);
  ZediduGUIFramework::Basics::Button* MakeButton(const wxString& label, const wxString& tooltip,
                                                 const char* art);

  // Ends the load note at the user's next key or mouse button in the bar's window.
  class UserInputWatch : public wxEventFilter {
   public:
    explicit UserInputWatch(StatusBar* bar) : m_bar(bar) {}
    int FilterEvent(wxEvent& event) override;

   private:
    StatusBar* m_bar;
  };
  UserInputWatch m_inputWatch{this};
  wxGauge* m_gauge = nullptr;
  ZediduGUIFramework::Basics::Button* m_update = nullptr;
  ZediduGUIFramework::Basics::Button* m_settings = nullptr;
  ZediduGUIFramework::Basics::Button* m_about = nullptr;
  bool m_updateStarted = false;
  bool m_updateConnected = false;
};

}  // namespace Voruzo
