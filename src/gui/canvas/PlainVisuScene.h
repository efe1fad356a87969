// The display of one loaded volume in the views of a canvas with the toolkit's own image and
// volume mappers: orthogonal slices through a shared window/level and cut position, and a 3D
// ray-cast rendering. The wheel moves the slice, a left drag changes brightness and contrast.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "gui/shell/LoadedVolume.h"

class VtkGLPanel;

class PlainVisuScene {
 public:
  explicit PlainVisuScene(std::shared_ptr<const LoadedVolume> volume);
  ~PlainVisuScene();
  PlainVisuScene(const PlainVisuScene&) = delete;
  PlainVisuScene& operator=(const PlainVisuScene&) = delete;

  // Whether a view kind has a display here (orthogonal, oriented, crop and 3D kinds).
  static bool CanShow(int viewKind);
  // The volume axis (0 x, 1 y, 2 z) a 2D view kind slices along; -1 for the others.
  static int SliceAxisOf(int viewKind);

  // Shows the volume in the panel as the view of that kind; false for kinds it cannot show.
  bool AttachView(VtkGLPanel* panel, int viewKind);
  void DetachView(VtkGLPanel* panel);
  void DetachAll();

  void SetSlice(int axis, int index);
  int GetSlice(int axis) const;
  int GetSliceCount(int axis) const;
  // Window width and centre of the 2D views, in the volume's values (HU for CT).
  void SetWindowLevel(double width, double centre);
  void GetWindowLevel(double& width, double& centre) const;
  // Brightness and contrast in percent (0 to 100), mapped onto the window.
  void SetBrightnessContrast(double brightness, double contrast);
  void Render2D();
  void RenderAll();

  const LoadedVolume& GetVolume() const { return *m_volume; }
  // Told after a change of window/level or slice made by the user in a view.
  void SetChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }

 private:
  struct Impl;
  struct View;
  std::shared_ptr<const LoadedVolume> m_volume;
  std::unique_ptr<Impl> m_impl;
  std::function<void()> m_listener;
  void Notify() const { if (m_listener) m_listener(); }
  friend class SceneSliceStyle;
};
