// A view container frames one view of a canvas layout: a 24-pixel toolbar above the black view
// window in which the view is rendered. The factory makes the container of a view kind and keeps
// every container in one process-wide registry.
#pragma once

#include <wx/panel.h>

#include <vector>

class VtkGLPanel;
class VoruzoViewContainerToolBar;

// The container toolbars' requests, implemented by the 3D view.
class VoruzoViewToolBarNotificationHandler {
 public:
  virtual ~VoruzoViewToolBarNotificationHandler() = default;
  virtual void OnViewToolBarSingleView(int viewKind) = 0;
  virtual void OnViewToolBarRestoreLayout(int viewKind) = 0;
  // The view shown on its own in the floating frame.
  virtual void OnViewToolBarFloatingView(int /*viewKind*/) {}
};

// What the layout callback hands to the factory.
struct ViewContainerCreationRecord {
  int viewKind = 0;
  int layoutKind = 22;
  VoruzoViewToolBarNotificationHandler* toolBarHandler = nullptr;
  void* integratedToolsCreator = nullptr;
  void* integratedToolsHandler = nullptr;
  wxWindow* parent = nullptr;
  int windowId = -1;
  int x = -1, y = -1, width = -1, height = -1;
  int containerOptions = 0x5F;
};

// Option bits choosing the toolbar controls.
enum ViewContainerOption : int {
  kContainerMaximize = 0x01, kContainerDualScreen = 0x02, kContainerSplit = 0x04,
  kContainerOrientation = 0x08, kContainerSlab = 0x10, kContainerSliceOffset = 0x20,
  kContainerSnapshot = 0x40,
};

class VoruzoViewContainer : public wxPanel {
 public:
  explicit VoruzoViewContainer(const ViewContainerCreationRecord& record);
  ~VoruzoViewContainer() override;

  int GetViewKind() const { return m_viewKind; }
  VtkGLPanel* GetViewWindow() const { return m_view; }
  // Native handle of the view window (0 without one).
  void* GetViewWindowHandle() const;

  virtual void SetVolumeSpacing(const double* x, const double* y, const double* z);
  virtual void SetVolumeExtent(const double* x, const double* y, const double* z);
  virtual void UpdateColours();
  // Stored as whole hundredths: the value times 100 plus 0.5, truncated.
  virtual void SetRectPercent(const double* left, const double* top, const double* width,
                              const double* height);
  virtual void GetRectPercent(double* left, double* top, double* width, double* height) const;
  virtual void SetPixelSpacing(const double* spacing);
  virtual void SetMaxThickness(const int* pixels);

  void SetToolBarHandler(VoruzoViewToolBarNotificationHandler* handler) { m_toolBarHandler = handler; }
  void RefreshView();
  void EnableToolBar(bool enable);
  double GetPixelSpacing() const { return m_pixelSpacing; }
  int GetMaxThickness() const { return m_maxThickness; }
  // Shows a line of text over the black view when no view can be shown there.
  void ShowPlaceholder(const wxString& text);
  // The view again in place of the text.
  void HidePlaceholder();
  bool HasPlaceholder() const { return m_placeholder != nullptr; }

 protected:
  void SetToolBarColours(const wxColour& frame, const wxColour& background);
  void OnToolBarButton(wxCommandEvent& event);

  VoruzoViewToolBarNotificationHandler* m_toolBarHandler;
  VoruzoViewContainerToolBar* m_toolBar = nullptr;
  VtkGLPanel* m_view = nullptr;
  wxWindow* m_placeholder = nullptr;
  int m_viewKind;
  int m_layoutKind;
  double m_pixelSpacing = -1.0;
  bool m_pixelSpacingKnown = false;
  int m_maxThickness = 0;
  int m_rect[4] = {0, 0, 0, 0};
};

class Voruzo3DViewContainer : public VoruzoViewContainer {
 public:
  explicit Voruzo3DViewContainer(const ViewContainerCreationRecord& record);
  void SetVolumeSpacing(const double*, const double*, const double*) override;
  void SetVolumeExtent(const double*, const double*, const double*) override;
  void UpdateColours() override;
};

class Voruzo2DViewContainer : public VoruzoViewContainer {
 public:
  explicit Voruzo2DViewContainer(const ViewContainerCreationRecord& record);
  void SetVolumeSpacing(const double* x, const double* y, const double* z) override;
  void SetVolumeExtent(const double* x, const double* y, const double* z) override;
  void UpdateColours() override;
};

// --- the view-container registry -----------------------------------------------------------

VoruzoViewContainer* CreateViewContainer(const ViewContainerCreationRecord& record);
VoruzoViewContainer* FindViewContainerByWindow(void* nativeHandle);
void SetViewContainersToolBarHandler(wxWindow* canvas, VoruzoViewToolBarNotificationHandler* handler);
int RefreshViewContainers(wxWindow* canvas, int mask);
std::vector<VoruzoViewContainer*> GetViewContainers(wxWindow* canvas);
void RemoveViewContainers(wxWindow* canvas, bool destroy);
