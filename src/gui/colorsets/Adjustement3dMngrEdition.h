// The edition page of the colour-set manager: one colour set's label, favourite and default
// flags and anatomic classes beside a live 3D view of the volume, which shows every change at
// once; OK stores the colour set in the library (as a new one in the new-colour-set mode).
#pragma once

#include <wx/panel.h>

#include "gui/colorsets/Adjustement3dInterfaces.h"
#include "presets/VoruzoRenderingManager.h"

class VoruzoView3D;
class wxBoxSizer;
class wxStaticBitmap;
class wxTextCtrl;
namespace ZediduGUIFramework {
namespace Basics {
class Button2;
class CheckBox;
class StaticText;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoGraphicalObject;
}

namespace Voruzo {

class ClassesPanel;

class Adjustement3dMngrEdition : public wxPanel,
                                 public Adjustement3d::IComponent,
                                 public IClassesPanelHandler {
 public:
  enum Mode { kEditMode = 0, kNewMode = 1 };

  // The preview shows the graphical object (none without one).
  Adjustement3dMngrEdition(ZenaraDental::VoruzoGraphicalObject* graphicalObject, wxWindow* parent);
  ~Adjustement3dMngrEdition() override;

  virtual void OnOK(wxCommandEvent& event);
  virtual void OnCancel(wxCommandEvent& event);
  virtual void OnNameChanged(wxCommandEvent& event);

  void SetHost(Adjustement3d::IHost* host) override {
    if (host) m_host = host;
  }
  Adjustement3d::IHost* GetHost() override { return m_host; }
  void OnClassesChanged(bool finished) override;

  // Takes the colour set, previews it and shows its classes.
  void SetColorSet(const ColorSetData& colorSet);
  void RefreshControls();
  void ReadControls();
  // Stores the colour set in the library (adding it when the library does not know its key)
  // and writes the configuration; a default colour set first clears the others' flag.
  void SaveColorSet();

  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }
  const ColorSetData& GetColorSet() const { return m_colorSet; }
  // The live 3D view, null once released.
  VoruzoView3D* GetPreview() const { return m_preview; }
  // Destroys the live 3D view and with it its GL resources.
  void ReleasePreview();

  wxTextCtrl* GetNameField() const { return m_name; }
  ClassesPanel* GetClassesPanel() const { return m_classes; }
  ZediduGUIFramework::Basics::CheckBox* GetFavouriteBox() const { return m_favourite; }
  ZediduGUIFramework::Basics::CheckBox* GetDefaultBox() const { return m_default; }
  ZediduGUIFramework::Basics::Button2* GetOKButton() const { return m_ok; }
  ZediduGUIFramework::Basics::Button2* GetCancelButton() const { return m_cancel; }

 private:
  // The page's colour set with the classes of the rows.
  void ReadClasses();

  wxBoxSizer* m_main = nullptr;
  wxBoxSizer* m_content = nullptr;
  wxBoxSizer* m_left = nullptr;
  wxBoxSizer* m_nameRow = nullptr;
  ZediduGUIFramework::Basics::StaticText* m_title = nullptr;
  wxStaticBitmap* m_icon = nullptr;
  wxTextCtrl* m_name = nullptr;
  ClassesPanel* m_classes = nullptr;
  ZediduGUIFramework::Basics::CheckBox* m_favourite = nullptr;
  ZediduGUIFramework::Basics::CheckBox* m_default = nullptr;
  VoruzoView3D* m_preview = nullptr;
  wxBoxSizer* m_buttonRow = nullptr;
  ZediduGUIFramework::Basics::Button2* m_ok = nullptr;
  ZediduGUIFramework::Basics::Button2* m_cancel = nullptr;
  Adjustement3d::IHost* m_host = nullptr;
  ColorSetData m_colorSet;
  int m_mode = kEditMode;
};

}  // namespace Voruzo
