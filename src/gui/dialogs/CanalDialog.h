// The small modal dialog in which the user chooses the diameter of a traced root canal: twelve
// diameters from 0.5 to 6.0 mm, shown in the configured length unit.
#pragma once

#include <map>

#include "widgets/advanced/ModalDialog.h"

class wxCommandEvent;
namespace ZediduGUIFramework {
namespace Basics {
class BlackComboBox;
}
}  // namespace ZediduGUIFramework

namespace Voruzo {

class CanalDialog : public ZediduGUIFramework::Advanced::ModalDialog {
 public:
  CanalDialog(wxWindow* parent, const wxString& title, const wxString& name);
  ~CanalDialog() override;

  virtual void OnDiameterSelected(wxCommandEvent& event);
  // Selects the entry of exactly the diameter set; nothing when no entry has it.
  void SelectDiameter();

  // Millimetres: the opener's before the dialog shows, the user's choice after.
  void SetDiameter(double diameter) { m_diameter = diameter; }
  double GetDiameter() const { return m_diameter; }
  ZediduGUIFramework::Basics::BlackComboBox* GetCombo() const { return m_combo; }

 private:
  void FillCombo();

  ZediduGUIFramework::Basics::BlackComboBox* m_combo = nullptr;
  double m_diameter = 0.0;
  std::map<double, int> m_indexByDiameter;
  std::map<int, double> m_diameterByIndex;
};

}  // namespace Voruzo
