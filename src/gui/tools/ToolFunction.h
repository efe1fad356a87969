// The "Tools" panel of the tools column: the mouse mode of the views (which kind of object a
// click selects or creates) as a grid of mode buttons, and below it one objects list per group
// of objects (measures, implants, canals, segmentations, panoramic lines) kept in step with the
// views through the notification bus. It never calls a view: it sends requests and listens.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ToolBase.h"

class wxBoxSizer;
class wxGridSizer;
class wxListEvent;
namespace VoruzoDesign {
class ObjectsList;
}
namespace ZediduGUIFramework {
namespace Advanced {
class PanelList;
}
}

namespace Voruzo {

class ListItem;

class ToolFunction : public VoruzoDesign::ToolBase,
                     public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  explicit ToolFunction(wxWindow* parent);
  ~ToolFunction() override;

  // Every row of every list goes; buttons and mode stay.
  void ClearObjectLists();

  void OnCollapse(wxCommandEvent& event) override;
  virtual void OnModeButton(wxCommandEvent& event);
  virtual void OnMultiModeSelected(wxCommandEvent& event);
  virtual void OnGroupSelected(wxCommandEvent& event);
  virtual void OnListItemSelected(wxListEvent& event);

  // The mode made current (with `send`, told to the views with its follow-up).
  void SetMouseMode(int mode, bool send);
  // The status bar's text at rest: the current mode's usage, or "Ready".
  void ShowModeUsage();
  // Shows the page (hiding the others) or hides it; the panel expands or collapses with it.
  void ShowObjectsPage(VoruzoDesign::ObjectsList* page, bool show);
  bool HasArchLine() const;

  int GetMouseMode() const { return m_mode; }
  // The button recorded under a mode (null: none).
  wxWindow* GetModeButton(int mode) const;
  VoruzoDesign::ObjectsList* GetPage(int group) const;
  // The shown (or last shown) page; null before any.
  VoruzoDesign::ObjectsList* GetCurrentPage() const;
  // The row that shows an object of the type's family; null when there is none or when the
  // object is out of its list's view (a list makes rows only for the objects in view).
  ListItem* FindRow(int id, int type) const;
  // The object's place in its family's list; -1 when it has none.
  int FindObjectIndex(int id, int type) const;
  bool IsAutoArchAllowed() const { return m_autoArch; }
  // With no volume the modes that make objects on one (measures, angles, canals, segmentation)
  // are disabled and their buttons' tips say so; OnMedicalObject sets it from the volume shown.
  void SetVolumeReady(bool ready);
  bool IsVolumeReady() const { return m_volumeReady; }
  bool ShowsMillimetres() const { return m_millimetres; }
  // The family of the object being drawn in the views (1024 an arch, 4096 a canal, ...), from the
  // first point until it is made or dropped; 0 when none is.
  int GetDrawnFamily() const { return m_drawnFamily; }
  const RowLayoutState& GetRowLayoutState() const { return m_layouts; }

  // --- notifications ---
  void OnMode3D(const ZenaraDental::VoruzoParamMode3D* p, bool own) override;
  void OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* p, bool own) override;
  void OnContext(const ZenaraDental::VoruzoParamContext* p, bool own) override;
  void OnInteractionMode(const ZenaraDental::VoruzoParamInteractionMode* p, bool own) override;
  void OnParameters(const ZenaraDental::VoruzoParameters* p, bool own) override;
  void OnViewClosing(bool own) override;
  void OnViewMaximize(const ZenaraDental::VoruzoParamView* p, bool own) override;
  void OnViewRestore(const ZenaraDental::VoruzoParamView* p, bool own) override;
  void OnViewSplit(const ZenaraDental::VoruzoParamViewSplit* p, bool own) override;
  void OnUnits(const ZenaraDental::VoruzoParamUnits* p, bool own) override;
  void OnMeasureChanged(const ZenaraDental::VoruzoParamMeasure* p, bool own) override;
  void OnImplantChanged(const ZenaraDental::VoruzoParamImplant* p, bool own) override;
  void OnObjectSelected(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnGraphicObjectColor(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnGraphicObjectDeletion(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnGraphicObjectVisibility(const ZenaraDental::VoruzoParamGraphicObject* p,
                                 bool own) override;
  void OnObjectCreated(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnObjectCreationStart(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnObjectCreationAborted(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;

 private:
  void CreateModeButton(const ModeButtonList& list, int gridIndex);
  void CreateObjectsPage(const ModeButtonList& list);
  void UpdateModeButtons();
  bool ConfirmArchReplacement();
  void RebuildArchButton();
  void RefreshRowStates();
  void EnableModeButton(int mode, bool enable);
  void ApplyButtonState(wxWindow* button);
  // Where a mode the layout shown leaves disabled works (a line of its button's tip).
  wxString WhereTheLayoutAllows(int mode) const;
  void RequestAutoArch();
  VoruzoDesign::ObjectsList* PageOfFamily(int family) const;
  void ApplyViewSplit(const ZenaraDental::VoruzoParamViewSplit& split, bool own);
  // The objects of one group, which its list shows through as many rows as are in view.
  class GroupRows;
  GroupRows* RowsOfGroup(int group) const;
  GroupRows* RowsOfType(int type) const;
  // Objects made by the notices of one event-loop turn (an analysis read, thousands of objects)
  // are appended to their lists, which are laid out once when the loop turns again.
  void BatchList(ZediduGUIFramework::Advanced::PanelList* list);
  void EndRowBatches();
  // Once the objects of an analysis opened are listed: the page of the first kind it holds is
  // shown, unless the page shown lists some of them.
  void ShowOpenedObjects();

  wxGridSizer* m_grid = nullptr;
  wxBoxSizer* m_pagesSizer = nullptr;
  std::map<wxWindow*, int> m_buttonModes;
  std::map<int, wxWindow*> m_modeButtons;
  std::map<wxWindow*, std::vector<int>> m_multiModes;
  std::map<int, VoruzoDesign::ObjectsList*> m_pages;
  int m_mode = kModeNone;
  int m_currentPage = -1;
  bool m_autoArch = false;
  bool m_millimetres = false;
  RowLayoutState m_layouts;
  int m_lastMode3DLayout = 22;
  bool m_volumeReady = false;
  std::map<wxWindow*, wxString> m_buttonTips;  // each mode button's own tip
  std::map<int, bool> m_layoutAllows;  // what the layout shown allows of a mode (unsaid: allowed)
  std::set<ZediduGUIFramework::Advanced::PanelList*> m_batchedLists;
  std::map<int, std::unique_ptr<GroupRows>> m_groupRows;
  int m_noticeUnit = -1;  // the unit of a units notice while the rows take it
  int m_drawnFamily = 0;
  // An analysis was opened whose objects are to be shown as they come, until the user picks a
  // page or a tool.
  bool m_showOpenedObjects = false;
};

}  // namespace Voruzo
