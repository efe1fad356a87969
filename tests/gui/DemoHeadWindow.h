// The program's main window on the demo head CT, for the window tests that go through a
// practitioner's steps: the demo series (as the repository's tool writes it, or in another
// storage form), loading it through the start dialog, and what the tests read and drive in the
// views and the tools column.
#pragma once

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/window.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appcore/messages/MessageBoxHook.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"

class wxImplantLibraryDlgParameters;
class wxTimer;
namespace ZenaraDental {
class CImplantManager;
}
class CGraphicItem;
class CGraphicObject;
class CGraphicObjectsLists;
class VoruzoCanvas3D;
class VoruzoViewContainer;
class VtkGLPanel;
namespace Voruzo {
class ListItem;
class MainFrame;
class PatientDialog;
class ToolFunction;
}  // namespace Voruzo

namespace guitest {

// The demo head as a DICOM series in a folder of the test run (the start dialog writes the
// analyses beside the volume, never into the user's cache): the user's cached demo or the tool's
// output with `options` (for example "--signed --reversed"); empty without the tool or the
// example head CT. Written once per test program and form.
std::string DemoHeadSeries(const std::string& options = std::string());
// The shared test data's phantom series (28 slices) as links in a folder of the test run, so that
// the analyses the start dialog writes beside a volume never land in the shared data; empty
// without the shared data.
std::string PhantomSeries();
// A DICOM file-set as media tools write one (a DICOMDIR beside PT000000/ST000000/SE000000/
// IM000000...), made by make_file_set.py with `options` (such as {"--copies", "2"}) from the
// shared data's phantom series in a new folder of the test run: the DICOMDIR's path, or empty
// with the reason to skip in `why` (no shared data, no pydicom); a tool that fails otherwise
// fails the test.
std::string PhantomFileSet(const std::vector<std::string>& options, std::string& why);

// Pixels of an RGB capture within `tolerance` (sum of the three differences) of a colour.
int CountColour(const std::vector<unsigned char>& rgb, int r, int g, int b, int tolerance = 60);
// Share of pixels brighter than a dark grey in an RGB capture (the 3D view's dark grey background
// is not lit).
double LitFraction(const std::vector<unsigned char>& rgb);
// A pixel of the hue of a colour, however dark or blended with the grey image under it: its
// difference from its own grey points the way the colour's does.
bool OfHue(const unsigned char* p, const wxColour& c);
// Mean absolute difference of two captures of one size (255: nothing alike).
double Difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
// The middle of the widest tooth crown in the lowest rows of a panoramic capture, as fractions
// of its width and height; false without one.
bool CrownSeed(const std::vector<unsigned char>& rgb, int w, int h, double& fx, double& fy);
// Saves packed RGB rows as a PNG named `name` in the screenshot folder.
void SaveRgb(const std::vector<unsigned char>& rgb, int width, int height, const std::string& name);

template <class T>
T* FindChild(wxWindow* root) {
  if (auto* found = dynamic_cast<T*>(root)) return found;
  for (wxWindow* child : root->GetChildren())
    if (T* found = FindChild<T>(child)) return found;
  return nullptr;
}

// What the status bar is given while it lives, in order: the end of every 3D frame writes
// "Ready" there, which can come before the bar is read.
struct StatusRecorder : ZenaraDental::VoruzoMessageHandler {
  StatusRecorder() { ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Register(this, ZenaraDental::kMessageStatus); }
  ~StatusRecorder() { ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Unregister(this); }
  void OnMessage(ZenaraDental::VoruzoMessage* message) override { texts.push_back(message->GetText().utf8_string()); }
  bool Saw(const std::string& part) const {
    return std::any_of(texts.begin(), texts.end(),
                       [&part](const std::string& text) { return text.find(part) != std::string::npos; });
  }
  std::vector<std::string> texts;
};

class DemoHeadWindow : public ::testing::Test {
 protected:
  DemoHeadWindow();
  ~DemoHeadWindow() override;
  void SetUp() override;
  void TearDown() override;

  // Opens the series through the start dialog, as a user does; true once it is loaded.
  bool Load(const std::string& path);
  // Load, then waits until the axial view is drawn and shows the head.
  ::testing::AssertionResult LoadShown(const std::string& path);
  // Load, then the curved page: waits until the arch is detected and the panoramic and oblique
  // views show the head.
  ::testing::AssertionResult LoadCurvedPage(const std::string& path);
  // The start dialog (m_dialog) given `folder` as at the program's start, shown and loading it;
  // what the load comes to is the caller's to wait for.
  void StartLoadingFolder(const std::string& folder);

  Voruzo::ToolFunction* Panel();
  VoruzoCanvas3D* Canvas();
  // The views at rest: the 3D image built, no frame marked, the 3D view not moving and its still
  // frame drawn whole (false without a volume).
  bool ViewsRest();
  VoruzoViewContainer* Container(int kind);
  VtkGLPanel* ViewPanel(int kind);
  bool Capture(int kind, std::vector<unsigned char>& rgb, int& w, int& h);
  double Lit(int kind);
  bool WaitLit(int kind, double fraction, double seconds);
  // Rows of an objects list group of the function panel (-1 without the panel).
  int Rows(int group);
  Voruzo::ListItem* Row(int group, int index);
  CGraphicObjectsLists* Objects();
  int Count(int row);
  CGraphicObject* LibraryObject(int id);
  // Where a view kind's panel shows an item of a graphic object (the centre of its prop's
  // bounds, or the place of `point` of the item's geometry when given), in the panel's pixels
  // from its top left, and the box the prop covers there; false when the view draws no shown
  // prop of the item.
  bool ItemOnScreen(int kind, CGraphicItem* item, wxPoint& at, const double* point = nullptr,
                    wxRect* box = nullptr);
  void Shot(const std::string& name);

  // Picks a mode as the user does: a plain button is clicked, a multi-mode button's entry is
  // chosen in its drop-down (or its toggle clicked when it already stands for the mode).
  void ChooseMode(int buttonMode, int entry);
  // Clicks at fractions of a view's width and height; the last click of a double click.
  void ClickIn(int kind, double fx, double fy, bool twice = false);
  // A middle click, which centres the cut lines on the clicked voxel.
  void MiddleClickIn(int kind, double fx, double fy);
  // Notches of the mouse wheel over a view at fractions of its width and height (the simulator
  // has no wheel): positive forward.
  void WheelIn(int kind, double fx, double fy, int notches);
  void DragIn(int kind, double fx, double fy, double tx, double ty);
  // Moves the pointer over every view the page shows as a hand does (small steps without a
  // button) and checks by what the screen shows, while the hand rests there, that each view still
  // shows its picture; a view found blank is saved as the screenshot `shot`-kind.
  ::testing::AssertionResult ViewsStayDrawnUnderThePointer(const std::string& shot);
  // On the curved page, as the user makes them: a tooth segmented from a seed on a crown of the
  // panoramic view (the segmentation tool must be offered), a distance and an angle in the
  // cross-section, a canal along the panoramic view and an implant from a test catalogue; each
  // with its row.
  ::testing::AssertionResult AddEveryKindOfObject();

  // What the user picked in the implant library dialog.
  struct LibraryPick {
    bool done = false;
    std::string reference;
    double length = 0, diameter = 0, apical = 0;
  };
  // Once the implant library dialog shows, clicks the row, notes it, saves the screenshot `shot`
  // and clicks OK.
  void PickInLibraryWhenShown(long row, LibraryPick& pick, const std::string& shot);
  // Once the implant library dialog shows, runs `act` on it (from within its modal loop).
  void WhenLibraryShown(std::function<void(wxImplantLibraryDlgParameters&)> act);
  // Clicks a row of the library's list as a user does, once the list has it; whether it is
  // selected then.
  static bool ClickLibraryRow(wxImplantLibraryDlgParameters& dialog, long row);
  // The implant catalogue as the program starts it: its library folder opened (`library`, or the
  // one of the program's data path when empty), the catalogue files found there imported, and
  // the implant windows and models served from it until the test ends.
  bool StartCatalogue(const std::string& library);
  // A catalogue of four implants ("W10" to "W13", 10 to 16 mm long, 4.5 and 3.5 mm wide, in
  // (240, 200, 40)) in a library folder of the test run, started as above.
  bool OpenCatalogue();

  Voruzo::MainFrame* m_frame = nullptr;
  std::unique_ptr<Voruzo::PatientDialog> m_dialog;
  ZenaraDental::MessageBoxHook m_previousBox;
  std::vector<std::string> m_boxes;
  int m_answer = wxYES;
  std::unique_ptr<wxTimer> m_libraryPicker;
  std::unique_ptr<ZenaraDental::CImplantManager> m_catalogue;
};

// The demo head window with the tools column offering segmentation (the advanced switch on for
// the test, put back as it was after).
class DemoHeadWindowWithSegmentation : public DemoHeadWindow {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  bool m_segmentationWas = false;
};

// The demo head window with the program's disc tool set up as the program does at its start, so
// that the export panel has its disc button (when the tool and xorriso are there).
class DemoHeadWindowWithDiscTool : public DemoHeadWindow {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace guitest
