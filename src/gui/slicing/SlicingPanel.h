// The slicing tool's window: the page the tool was opened from shown again, whose 2D views can
// show their images as series of slices, and the choice of what the mouse wheel does there
// (zoom, or move the slices).
#pragma once

#include <wx/panel.h>

#include <memory>

class VoruzoView3D;
class wxCommandEvent;
class wxEraseEvent;
namespace ZediduGUIFramework {
namespace Basics {
class CheckBox;
}
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoParamPrint;
class VoruzoParameters;
}  // namespace ZenaraDental

namespace VoruzoCore {
namespace SlicingTool {

class ISlicingHost;
class SlicingManager;

class SlicingPanel : public wxPanel {
 public:
  SlicingPanel();
  SlicingPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
               const wxString& name = "SlicingPanel");
  ~SlicingPanel() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = "SlicingPanel");

  // The page's views and the print request; the wheel as the user's mouse settings say.
  void Init(const ZenaraDental::VoruzoParameters& parameters,
            const ZenaraDental::VoruzoParamPrint& print);
  void SetHost(ISlicingHost* host);
  void Reset();
  void Print();

  SlicingManager* GetManager() const { return m_manager.get(); }
  VoruzoView3D* GetView() const { return m_view; }
  ZediduGUIFramework::Basics::CheckBox* GetZoomBox() const { return m_zoom; }
  ZediduGUIFramework::Basics::CheckBox* GetSlidingBox() const { return m_sliding; }

 private:
  void OnEraseBackground(wxEraseEvent& event);
  void OnZoomClicked(wxCommandEvent& event);
  void OnSlidingClicked(wxCommandEvent& event);

  std::unique_ptr<SlicingManager> m_manager;
  VoruzoView3D* m_view = nullptr;
  ZediduGUIFramework::Basics::CheckBox* m_zoom = nullptr;
  ZediduGUIFramework::Basics::CheckBox* m_sliding = nullptr;

  wxDECLARE_DYNAMIC_CLASS(SlicingPanel);
};

}  // namespace SlicingTool
}  // namespace VoruzoCore
