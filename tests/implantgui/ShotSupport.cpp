/*
 * Reads pixels from the root window of the X server, so a shot holds what the screen shows at that
 * place. The save functions let pending events run, then write the area as a PNG into
 * ZD_SCREENSHOT_DIR; without that macro they do nothing. ShownImage hands the pixels back in
 * either case.
 */
#include "ShotSupport.h"

#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "WxTestEnvironment.h"

// Xlib's macros name common words: included last, in a file compiled alone.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace implantguitest {

namespace {

wxImage ScreenArea(const wxRect& rect) {
  wxImage image;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return image;
  XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width,
                           rect.height, AllPlanes, ZPixmap);
  if (shot) {
    image.Create(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) {
        const unsigned long p = XGetPixel(shot, x, y);
        // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 becomes (255, 128,
        // 0).
        image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    XDestroyImage(shot);
  }
  XCloseDisplay(display);
  return image;
}

#ifdef ZD_SCREENSHOT_DIR
void SaveScreenArea(const wxRect& rect, const std::string& name) {
  const wxString dir = ZD_SCREENSHOT_DIR;
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  const wxImage image = ScreenArea(rect);
  if (image.IsOk()) image.SaveFile(dir + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}
#endif

}  // namespace

void SaveWindowShot(wxWindow* window, const std::string& name) {
#ifdef ZD_SCREENSHOT_DIR
  window->Refresh();
  // Lets the repaint reach the screen before it is read.
  WidgetsTest::Pump(300);
  SaveScreenArea(window->GetScreenRect(), name);
#else
  (void)window;
  (void)name;
#endif
}

void SaveScreenShot(const std::string& name) {
#ifdef ZD_SCREENSHOT_DIR
  WidgetsTest::Pump(300);
  SaveScreenArea(wxRect(wxPoint(0, 0), wxGetDisplaySize()), name);
#else
  (void)name;
#endif
}

wxImage ShownImage(wxWindow* window) {
  WidgetsTest::Pump(300);
  return ScreenArea(window->GetScreenRect());
}

}  // namespace implantguitest
