// Places the child windows of a canvas from rectangles given in fractions of the canvas's client
// area, again at every size change of the canvas. An event handler pushed on the canvas, not a
// sizer; it owns no window.
#pragma once

#include <wx/event.h>

#include <map>

class wxWindow;
class wxSizeEvent;
class wxWindowDestroyEvent;

namespace VoruzoCore {
namespace CanvasLayout {

class dRect {
 public:
  dRect(double left = 0.0, double top = 0.0, double width = 0.0, double height = 0.0)
      : left(left), top(top), width(width), height(height) {}
  virtual ~dRect() = default;
  double left, top, width, height;
};

// Fractions between 0 and 1; a value outside is clamped with one log message.
class dRectPercent : public dRect {
 public:
  dRectPercent(double left = 0.0, double top = 0.0, double width = 0.0, double height = 0.0);
  // Whole hundredths, corner containment either way; touching rectangles do not overlap.
  bool Overlaps(const dRectPercent& other) const;
  static double ClampUnit(double value);
};

class wxCanvasLayout : public wxEvtHandler {
 public:
  explicit wxCanvasLayout(wxWindow* owner);
  ~wxCanvasLayout() override;

  bool Add(wxWindow* child, double left, double top, double width, double height);
  void Clear();
  void DoLayout();
  bool Overlaps(const dRectPercent& rect) const;
  size_t GetCount() const { return m_windows.size(); }

  virtual void OnDestroy(wxWindowDestroyEvent& event);
  virtual void OnSize(wxSizeEvent& event);

 private:
  std::map<wxWindow*, dRectPercent> m_windows;
  wxWindow* m_owner;
};

}  // namespace CanvasLayout
}  // namespace VoruzoCore
