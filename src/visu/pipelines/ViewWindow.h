// The window a view draws in, seen from the views: the program's GL canvas (a wxGLCanvas
// hosting a vtkGenericOpenGLRenderWindow, made in the GUI library) or a plain render window in
// tests and off-screen work. Timers, focus, cursors, the pending-input test and double clicks
// reach the toolkit through it.
#pragma once

#include <memory>

class vtkRenderWindow;
class vtkRenderWindowInteractor;

// The drawable of one view: its render window and interactor, placed inside its host window.
class IViewSurface {
 public:
  virtual ~IViewSurface() = default;
  virtual vtkRenderWindow* GetRenderWindow() = 0;
  // The interactor that receives the host's mouse, key, wheel, timer and double-click events.
  virtual vtkRenderWindowInteractor* GetInteractor() = 0;
  // Moves and sizes the drawable inside the host window's client area (pixels, y from the top).
  virtual void SetRect(int x, int y, int width, int height) = 0;
  virtual void SetFocus() {}
  // True when mouse input waits in the queue (a long render then stops).
  virtual bool HasPendingInput() { return false; }
  // True when a frame asked for while an event changes the scene may be drawn once the event is
  // handled (a window on the screen); false when the caller reads the frame at once.
  virtual bool DrawsLater() const { return false; }
  // Cursor shapes: 0 arrow, 1 hand, 2 cross, 3 size all, 4 wait.
  virtual void SetCursorShape(int /*shape*/) {}
};

// A host window: the canvas of a layout, or the child window the application made for a view.
class IViewWindow {
 public:
  virtual ~IViewWindow() = default;
  // The client area in pixels; false (and zeros) when the window has none.
  virtual bool GetClientRect(int& x, int& y, int& width, int& height) const = 0;
  // Where the client area's top-left corner lies among the other windows of its layout, in the
  // same pixels (the screen's, for windows on a screen): a layout snapshot places each view
  // there. 0, 0 for a window that is its layout's only one.
  virtual void GetPlacement(int& x, int& y) const {
    x = 0;
    y = 0;
  }
  // A new drawable in this window; null when it cannot be made.
  virtual std::unique_ptr<IViewSurface> CreateSurface() = 0;
};
