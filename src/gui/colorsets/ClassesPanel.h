// The six anatomic-class rows of a colour set, reporting every change to one handler (the
// colour-set edition page, the 3D section of the display panel).
#pragma once

#include <wx/panel.h>

#include <vector>

class wxBoxSizer;
class wxColourPickerEvent;
class wxScrollEvent;
namespace ZenaraDental {
struct TissueClassEntry;
}

namespace Voruzo {

class ClassesPanelItem;
class IClassesPanelHandler;

class ClassesPanel : public wxPanel {
 public:
  static constexpr int kRowCount = 6;

  ClassesPanel(wxWindow* parent, const wxString& name);
  ~ClassesPanel() override;

  // Destroys the rows and makes six new ones.
  void Reset();
  void AddRow();
  // Row i takes class i, only when there are as many classes as rows.
  void SetClasses(const std::vector<ZenaraDental::TissueClassEntry>& classes);
  void GetClasses(std::vector<ZenaraDental::TissueClassEntry>& classes) const;

  void SetHandler(IClassesPanelHandler* handler) { m_handler = handler; }
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  ClassesPanelItem* GetRow(int index) const { return m_rows.at(index); }

 private:
  void OnScroll(wxScrollEvent& event);
  void OnColour(wxColourPickerEvent& event);

  wxBoxSizer* m_sizer = nullptr;
  std::vector<ClassesPanelItem*> m_rows;  // owned by the window tree
  IClassesPanelHandler* m_handler = nullptr;
};

}  // namespace Voruzo
