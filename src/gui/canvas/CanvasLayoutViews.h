// The views of one canvas layout in the visualisation library: the library's layout made from
// the layout description, each of its views drawing in the canvas of its view container, and
// attached to the displayed volume's manager while a volume is shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CVisuLayout;
class CVisuVolume;
class IViewWindow;
class PanelViewWindow;
class VtkGLPanel;
class wxWindow;

class CanvasLayoutViews {
 public:
  explicit CanvasLayoutViews(wxWindow* canvas);
  ~CanvasLayoutViews();
  CanvasLayoutViews(const CanvasLayoutViews&) = delete;
  CanvasLayoutViews& operator=(const CanvasLayoutViews&) = delete;

  // Keeps the description and the canvases of its views (in the order the description lists
  // them) for the layouts made from now on; drops the current one.
  void SetDescription(const std::string& layoutXml, const std::vector<VtkGLPanel*>& panels);
  // The layout context ("LayoutContext" text: splits and slab thicknesses of the views) the
  // layouts made from now on start from; empty: the description's own.
  void SetContext(const std::string& contextXml) { m_context = contextXml; }
  // Layouts built from now on make series of sliced images between slicing lines (the slicing
  // tool's views).
  void SetSliceMakerMode(bool on) { m_sliceMakerMode = on; }
  // The current library layout's context; false without a layout.
  bool GetContext(std::string& contextXml) const;
  // Shows the volume in the views (null: no volume, no views). False when the library refused
  // the description or the volume has no manager.
  bool SetVolume(CVisuVolume* volume);
  CVisuVolume* GetVolume() const { return m_volume; }
  bool IsSliceMakerMode() const { return m_sliceMakerMode; }
  // Takes the library's views down (before their canvases or the volume go).
  void Clear();
  void Render(bool force);
  CVisuLayout* GetLayout() const { return m_layout.get(); }

 private:
  bool Build();
  void InstallWindowLevelDrag();

  wxWindow* m_canvas;
  std::unique_ptr<IViewWindow> m_host;
  std::vector<std::unique_ptr<PanelViewWindow>> m_windows;
  std::string m_description;
  std::string m_context;
  bool m_sliceMakerMode = false;
  std::unique_ptr<CVisuLayout> m_layout;
  CVisuVolume* m_volume = nullptr;
  struct Drag;
  std::vector<std::unique_ptr<Drag>> m_drags;
};
