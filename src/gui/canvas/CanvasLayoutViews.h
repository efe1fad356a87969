// The views of one canvas layout in the visualisation library: the library's layout made from
// the layout description, each of its views drawing in the canvas of the view container the
// canvas's layout callbacks made for it, and attached to the displayed volume's manager while a
// volume is shown.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CVisuLayout;
class CVisuLayoutCallbackHandler;
class CVisuViewInfo;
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

  // Drops the current layout and has the library make a new one from the description (and the
  // context, when not empty); the library walks `handler` over its views first, which gives each
  // view a window (AddWindow) and fills the view-kind map. False when the library refused: the
  // views it had made are gone, and so is the map.
  bool CreateLayout(CVisuLayoutCallbackHandler* handler, const std::string& layoutXml,
                    const std::string& contextXml, bool sliceMakerMode);
  // The window a view of the layout being made draws in: the canvas of its container. Kept
  // until the layout goes.
  IViewWindow* AddWindow(VtkGLPanel* panel);
  // The library view of each view kind of the current layout, filled by the layout callbacks.
  std::map<int, CVisuViewInfo*>& GetViewInfos() { return m_viewInfos; }
  CVisuViewInfo* GetViewInfo(int viewKind) const;
  // The current library layout's context; false without a layout.
  bool GetContext(std::string& contextXml) const;
  // Shows the volume in the views of the current layout. False without a layout, when the
  // volume has no manager or the views could not show it (the layout is then dropped).
  bool SetVolume(CVisuVolume* volume);
  CVisuVolume* GetVolume() const { return m_volume; }
  // Takes the library's views down (before their canvases or the volume go).
  void Clear();
  void Render(bool force);
  CVisuLayout* GetLayout() const { return m_layout.get(); }

 private:
  void ObserveSizes();

  wxWindow* m_canvas;
  std::unique_ptr<IViewWindow> m_host;
  std::vector<std::unique_ptr<PanelViewWindow>> m_windows;
  std::map<int, CVisuViewInfo*> m_viewInfos;
  std::unique_ptr<CVisuLayout> m_layout;
  CVisuVolume* m_volume = nullptr;
  struct SizeObserver;
  std::vector<std::unique_ptr<SizeObserver>> m_sizeObservers;
};
