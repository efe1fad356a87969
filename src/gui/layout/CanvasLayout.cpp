/*
 * Keeps a rectangle in fractions for each registered child window and turns it into pixels when
 * the canvas changes size. The layout pushes itself onto its owner's event handlers when built and
 * takes itself off when destroyed, so the owner must outlive it. Adding a window only registers
 * it: it moves at the next size event or DoLayout call.
 */
#include "gui/layout/CanvasLayout.h"

#include <wx/log.h>
#include <wx/window.h>

namespace VoruzoCore {
namespace CanvasLayout {

namespace {

// Truncates, it does not round: 0.339 becomes 33.
int Hundredths(double value) { return static_cast<int>(value * 100.0); }

struct IntRect {
  int x, y, w, h;
  // The right and bottom edges are outside: x 0 with w 50 holds 0 to 49, so a neighbour starting
  // at 50 only touches it.
  bool Contains(int px, int py) const { return x <= px && y <= py && px - x < w && py - y < h; }
  bool ContainsCornerOf(const IntRect& o) const {
    return Contains(o.x, o.y) || Contains(o.x + o.w - 1, o.y) || Contains(o.x, o.y + o.h - 1) ||
           Contains(o.x + o.w - 1, o.y + o.h - 1);
  }
};

IntRect ToHundredths(const dRect& r) {
  return {Hundredths(r.left), Hundredths(r.top), Hundredths(r.width), Hundredths(r.height)};
}

}  // namespace

double dRectPercent::ClampUnit(double value) {
  if (value > 1.0 || value < 0.0) {
    wxLogMessage("Invalid value, entry must be greater than 0. and less than 1.");
    return value > 1.0 ? 1.0 : 0.0;
  }
  return value;
}

dRectPercent::dRectPercent(double left, double top, double width, double height)
    : dRect(ClampUnit(left), ClampUnit(top), ClampUnit(width), ClampUnit(height)) {}

// Both directions are needed: when one rectangle lies wholly inside the other, only the outer one
// contains corners.
bool dRectPercent::Overlaps(const dRectPercent& other) const {
  const IntRect a = ToHundredths(*this);
  const IntRect b = ToHundredths(other);
  return a.ContainsCornerOf(b) || b.ContainsCornerOf(a);
}

wxCanvasLayout::wxCanvasLayout(wxWindow* owner) : m_owner(owner) {
  m_owner->PushEventHandler(this);
  // Destroy events also travel up from child windows; the id limits the handler to the owner's
  // own.
  Bind(wxEVT_DESTROY, &wxCanvasLayout::OnDestroy, this, m_owner->GetId());
  Bind(wxEVT_SIZE, &wxCanvasLayout::OnSize, this, m_owner->GetId());
}

wxCanvasLayout::~wxCanvasLayout() {
  Unbind(wxEVT_DESTROY, &wxCanvasLayout::OnDestroy, this, m_owner->GetId());
  Unbind(wxEVT_SIZE, &wxCanvasLayout::OnSize, this, m_owner->GetId());
  m_owner->RemoveEventHandler(this);
  m_windows.clear();
}

bool wxCanvasLayout::Add(wxWindow* child, double left, double top, double width, double height) {
  if (!child || !child->GetParent()) return false;
  if (child->GetParent() != m_owner) {
    wxLogMessage("Invalid layout component, parent is not the expected one");
    return false;
  }
  const dRectPercent rect(left, top, width, height);
  if (Overlaps(rect)) wxLogMessage("Invalid layout component, overlapping");
  // The map holds bare pointers, so a child must stay alive until Clear or the end of the layout.
  // An overlap is only logged, and the child is still registered.
  m_windows.emplace(child, rect);  // a window already registered keeps its rectangle
  return true;
}

void wxCanvasLayout::Clear() { m_windows.clear(); }

bool wxCanvasLayout::Overlaps(const dRectPercent& rect) const {
  for (const auto& entry : m_windows)
    if (entry.second.Overlaps(rect)) return true;
  return false;
}

// Pixels are truncated: at a width of 801, two halves get 400 each, the second starts at 400, and
// one column stays uncovered.
void wxCanvasLayout::DoLayout() {
  int width = 0, height = 0;
  m_owner->GetClientSize(&width, &height);
  for (const auto& entry : m_windows) {
    const dRectPercent& r = entry.second;
    entry.first->SetSize(static_cast<int>(r.left * width), static_cast<int>(r.top * height),
                         static_cast<int>(r.width * width), static_cast<int>(r.height * height),
                         wxSIZE_AUTO);
  }
}

void wxCanvasLayout::OnDestroy(wxWindowDestroyEvent& event) { event.Skip(); }

void wxCanvasLayout::OnSize(wxSizeEvent& event) {
  DoLayout();
  // Passes the event on, so that the canvas's own size handling still runs.
  event.Skip();
}

}  // namespace CanvasLayout
}  // namespace VoruzoCore
