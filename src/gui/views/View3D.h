// The view of one notebook page (and of a floating frame): a panel hosting a canvas that shows
// a whole layout of views of the current medical object. The view of the current page is active
// and owns the shared canvas; toolbar requests of its containers come back here.
#pragma once

#include <wx/panel.h>

#include "gui/views/ViewContainer.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"

class VoruzoCanvas3D;

// A panel that is also a receiver of the mediator's notifications for its context.
class VoruzoView : public wxPanel, public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  VoruzoView(wxWindow* parent, wxWindowID id, const wxString& name);
  virtual void ActivateView() {}
  virtual void DeactivateView() {}
  virtual bool AcceptsMedicalObject() { return true; }
};

class VoruzoView3D : public VoruzoView, public VoruzoViewToolBarNotificationHandler {
 public:
  VoruzoView3D(wxWindow* parent, int layoutKind, bool sharedCanvas, int containerOptions,
               wxWindowID id = wxID_ANY, const wxString& name = "panel");
  ~VoruzoView3D() override;

  void ActivateView() override;
  void DeactivateView() override;
  bool IsActive() const { return m_active; }

  // A new medical object (or none): an active view shows it at once.
  void OnMedicalObject();
  // A layout kind for the view (the page's Mode3D value); rebuilds when active.
  void SetLayoutKind(int layoutKind);
  int GetLayoutKind() const { return m_layoutKind; }
  VoruzoCanvas3D* GetCanvas() const;

  void OnViewToolBarSingleView(int viewKind) override;
  void OnViewToolBarRestoreLayout(int viewKind) override;
  void OnViewToolBarFloatingView(int viewKind) override;

 private:
  void TakeCanvas();
  VoruzoCanvas3D* m_canvas = nullptr;  // the view's own canvas, when it does not share one
  int m_layoutKind;
  int m_containerOptions;
  bool m_sharedCanvas;
  bool m_active = false;
  bool m_singleView = false;
};
