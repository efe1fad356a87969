// The common look of the large panels of the tools column: the black skinned background, a title
// row in the title font and, for the panels that fold, a small toggle at the right of the title
// row that folds and unfolds the panel's body. The owner of the column is told through the tool
// notification handler when a panel's height changes.
#pragma once

#include "widgets/basics/Panel.h"

class wxBoxSizer;
class wxCommandEvent;

namespace ZediduGUIFramework {
namespace Basics {
class StaticText;
class ToggleButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace VoruzoDesign {

class IToolNotificationHandler;

class ToolBase : public ZediduGUIFramework::Basics::Panel {
 public:
  ToolBase(wxWindow* parent, const wxString& title, bool collapsible);
  ~ToolBase() override;

  // The collapse toggle's click; the event's integer is the new state (true: unfolded). Every
  // folding panel overrides it; this one only says that it was not.
  virtual void OnCollapse(wxCommandEvent& event);

  ZediduGUIFramework::Basics::StaticText* GetTitleLabel() const { return m_title; }
  // Null for a panel that does not fold.
  ZediduGUIFramework::Basics::ToggleButton* GetCollapseToggle() const { return m_collapse; }
  wxBoxSizer* GetMainSizer() const { return m_mainSizer; }

  // Set by the owner right after construction; not owned; may stay null.
  IToolNotificationHandler* m_toolNotificationHandler = nullptr;

 protected:
  // Tells the owner, when there is one, that the panel's height changed.
  void NotifySizeChanged();

  ZediduGUIFramework::Basics::StaticText* m_title = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_collapse = nullptr;
  wxBoxSizer* m_mainSizer = nullptr;
  wxBoxSizer* m_titleSizer = nullptr;
};

}  // namespace VoruzoDesign
