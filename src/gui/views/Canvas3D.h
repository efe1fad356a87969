// The window inside a 3D view in which all the views of one layout are shown: the library makes
// the layout's views from the layout manager's description, and the canvas gives each of them a
// view container, placed in percent rectangles, in which it shows the displayed volume. Display
// settings are kept pending until they are applied.
#pragma once

#include <wx/panel.h>

#include "gui/views/Canvas3DSettings.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CanvasLayoutViews;
class CVisuVolume;
class VoruzoViewContainer;
class VoruzoViewToolBarNotificationHandler;
namespace VoruzoCore {
namespace CanvasLayout { class wxCanvasLayout; }
class IIntegratedToolsCreator;
class IIntegratedToolsNotificationHanlder;
}  // namespace VoruzoCore

class VoruzoCanvas3D : public wxPanel, public Canvas3DSettings {
 public:
  VoruzoCanvas3D(wxWindow* parent, int containerOptions);
  ~VoruzoCanvas3D() override;

  // The process-wide canvas shared by the notebook's views, created on first use on the parent.
  // The view joins the canvas's users once.
  static VoruzoCanvas3D* GetSharedCanvas(wxWindow* parent);
  static VoruzoCanvas3D* PeekSharedCanvas();
  // The view leaves the users; the canvas it held moves into the earliest remaining user, and
  // goes with the last one.
  static void ReleaseSharedCanvas(wxWindow* view);

  using Canvas3DSettings::SetLayout;
  // The layout kind stored (again when forced) with the current slice-maker mode and applied at
  // once; true when the layout's views are built.
  bool SetLayout(int layoutKind, bool force);
  bool IsLayoutBuilt() const { return m_layoutBuilt; }
  // The context of the current layout as "LayoutContext" text; empty without a library layout.
  std::string GetLayoutContextXml() const;
  // A copy of the stored context into which what it shares with the layout's context is copied.
  static std::string MergeContextInfo(const std::string& storedContext,
                                      const std::string& layoutContext);
  // The layout drawn at width x height into an image file (TIFF, JPEG or PNG by its
  // extension); false without a library layout or when the file could not be written.
  bool SaveScreenshot(const wxString& path, int width, int height);
  // Removes every container of the layout; the next application builds it again.
  void ClearLayout();

  // The displayed volume (null: none): the library's views of the layout show it in the
  // containers that can show it.
  void SetVolume(CVisuVolume* volume);
  CVisuVolume* GetVolume() const { return m_volume; }
  // The 2D brightness and contrast fractions the volume showed with when the views were first
  // built for it; false before.
  bool GetReferenceBrightnessContrast(double& brightness, double& contrast) const;
  // True once after the reference was taken for a new volume, with it: the window the views
  // show is then told to the panels, which may have heard another.
  bool TakeNewReference(double& brightness, double& contrast);
  CanvasLayoutViews* GetLayoutViews() const { return m_views.get(); }
  void SetToolBarHandler(VoruzoViewToolBarNotificationHandler* handler);
  // The option bits the containers of the layouts built from now on get (see ViewContainer.h).
  void SetContainerOptions(int options) { m_containerOptions = options; }
  // Ignored when null.
  void SetIntegratedToolsHandler(VoruzoCore::IIntegratedToolsNotificationHanlder* handler) {
    if (handler) m_integratedToolsHandler = handler;
  }
  // The window that fills the 3D containers' integrated-tools panels (null: none).
  void SetIntegratedToolsCreator(VoruzoCore::IIntegratedToolsCreator* creator) {
    m_integratedToolsCreator = creator;
  }

  std::vector<VoruzoViewContainer*> GetContainers() const;

  // Whether the displayed volume holds a panoramic line (the dental arch).
  bool HasArch() const;
  // The views that need the arch show it, or say how to make one while there is none.
  void UpdateArchPlaceholders();

 // Repaints the canvas's 2D views.
  void Refresh2D() override;

 protected:
  void Repaint3DContainers() override;
  void ContainersEnableToolBar(bool enable) override;
  void SetCanvasBackground(const wxColour& colour) override;
  void ContainersUpdateColours() override;
  void ContainersShowIntegratedTools(bool show) override;
  void ContainersShowSplit(int viewKind, int first, int second, int spacing) override;
  void ContainersShowIntegration(int viewKind, int thickness) override;
  void ContainersShowSliceOffset(int viewKind, double spacing) override;
  void ContainersRefreshChoices() override;
  void ContainersForwardAdjustment(const ZenaraDental::VoruzoParam3DAdjustment& adjustment) override;
  void ContainersForwardClasses(const ZenaraDental::VoruzoParam3DClasses& classes) override;
  void DestroyLayoutViews() override;
  bool CreateLayout() override;

 private:
  // The containers placed by their percent rectangles.
  void PlaceViewContainers();

  std::unique_ptr<VoruzoCore::CanvasLayout::wxCanvasLayout> m_canvasLayout;
  std::unique_ptr<CanvasLayoutViews> m_views;
  CVisuVolume* m_volume = nullptr;
  VoruzoViewToolBarNotificationHandler* m_toolBarHandler = nullptr;
  VoruzoCore::IIntegratedToolsCreator* m_integratedToolsCreator = nullptr;
  VoruzoCore::IIntegratedToolsNotificationHanlder* m_integratedToolsHandler = nullptr;
  int m_containerOptions;
  bool m_layoutBuilt = false;
  bool m_layoutAsked = false;  // a view asked for a layout: the volume's arrival builds it
  bool m_archViewsShown = false;  // the arch views of the layout show the library's views
  bool m_referenceTaken = false;
  bool m_referenceToldOnce = false;
  double m_referenceBrightness = 0.5;
  double m_referenceContrast = 0.5;
};
