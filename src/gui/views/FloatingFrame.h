// A top-level frame floating on the main window that shows one layout in a 3D view of its own,
// outside the notebook. It owns the view context of its view, keeps its restored rectangle for
// the window manager to save, and can be told to stay open (then it vetoes its closing).
#pragma once

#include <wx/frame.h>

#include <memory>

class VoruzoView3D;
namespace ZenaraDental {
class VoruzoGraphicalObject;
class VoruzoParameters;
}  // namespace ZenaraDental

class VoruzoFloatingFrame : public wxFrame {
 public:
  VoruzoFloatingFrame(wxWindow* parent, wxWindowID id, int layoutKind, const wxString& title,
                      const wxPoint& position, const wxSize& size, long style,
                      const wxString& name);
  ~VoruzoFloatingFrame() override;

  // Gives the set to the view context; a layout kind in it (Mode3D) becomes the view's layout.
  void SetParameters(const ZenaraDental::VoruzoParameters& parameters);
  void ShowView(bool hide);
  void SetKeepOpen(bool keepOpen) { m_keepOpen = keepOpen; }
  bool GetKeepOpen() const { return m_keepOpen; }
  int GetLayoutKind() const { return m_layoutKind; }
  void SetLayoutKind(int layoutKind);
  VoruzoView3D* GetView() const { return m_view; }
  ZenaraDental::VoruzoGraphicalObject* GetGraphicalObject() const { return m_graphicalObject.get(); }
  // Position and size while neither maximised nor iconised.
  wxRect GetRestoredRect() const { return m_restoredRect; }

 private:
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMove(wxMoveEvent& event);
  void OnIconize(wxIconizeEvent& event);
  void OnMaximize(wxMaximizeEvent& event);

  int m_layoutKind;
  std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> m_graphicalObject;
  VoruzoView3D* m_view = nullptr;
  wxRect m_restoredRect;
  bool m_keepOpen = false;
};
