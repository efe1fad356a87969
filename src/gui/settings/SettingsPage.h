// The base of every page of the preferences dialog: one edited setting, its "Reset" button, its
// copy kept in the configuration while the dialog is open (for Cancel), and the length unit the
// dialog keeps in step across the pages.
#pragma once

#include <wx/panel.h>

#include <memory>

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/params/VoruzoParamUnits.h"

class wxBoxSizer;
class wxCommandEvent;
namespace ZenaraDental {
class VoruzoParameter;
}

class VoruzoSettingsPage : public wxPanel, public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  // The page kinds of CreatePage.
  enum Kind {
    kColours = 1,
    kUnits = 2,
    kTemplates = 3,
    kMPR = 4,
    k3DScene = 5,
    kAdvance = 6,
    kExport = 7,
    kApplication = 8,
    kViewOrientation = 9
  };
  // The suffix of the copy taken when the dialog opens.
  static const char kMementoSuffix[];

  VoruzoSettingsPage();
  VoruzoSettingsPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                     long style, const wxString& name);
  ~VoruzoSettingsPage() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
              long style, const wxString& name);

  // The page of the kind on the dialog; null for any other kind.
  static VoruzoSettingsPage* CreatePage(wxWindow* dialog, wxWindowID id, int kind);

  // The edited setting read from / written to its configuration group with the suffix; a
  // successful write is broadcast (FireEvent). False without an edited setting.
  bool LoadParameter(const wxString& suffix);
  bool SaveParameter(const wxString& suffix);
  void SaveMemento();
  void LoadMemento();
  void RemoveMemento();
  // Takes the unit over when it differs from the page's, then runs OnUnitsChanged.
  void SetParameter(const ZenaraDental::VoruzoParamUnits& units);

  const ZenaraDental::VoruzoParamUnits& GetUnits() const { return m_units; }
  ZenaraDental::VoruzoParameter* GetEditedParameter() const { return m_parameter.get(); }

  virtual void OnUnitsChanged() = 0;
  virtual void UpdateControls() = 0;
  virtual void FireEvent() = 0;

 protected:
  // The page keeps its own typed pointer; the base owns the setting.
  template <class Param>
  Param* MakeEditedParameter() {
    auto parameter = std::make_unique<Param>();
    Param* typed = parameter.get();
    m_parameter = std::move(parameter);
    return typed;
  }
  // A vertical sizer holding the Reset button (id 0).
  wxBoxSizer* CreateResetSizer();
  // The broadcasting pages' FireEvent: logs "<class>::FireEvent" and sends the setting with
  // the code, the page being the sender.
  void Broadcast(const char* className, int code);
  void OnReset(wxCommandEvent& event);

  ZenaraDental::VoruzoParamUnits m_units;

 private:
  void CommonSetUp();

  std::unique_ptr<ZenaraDental::VoruzoParameter> m_parameter;
};
