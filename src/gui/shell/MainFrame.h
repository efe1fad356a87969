// The program's only top-level window: a tools column on the left (the patient strip over a
// scrolled column of tool panels), on the right a notebook with one 3D view per analysis page,
// and a status bar. Pages are rebuilt before a new volume loads; the tool panels always show and
// change the values of the current page's context.
#pragma once

#include <wx/filename.h>
#include <wx/frame.h>

#include <map>
#include <memory>
#include <vector>

#include "gui/tools/IToolNotificationHandler.h"
#include "gui/tools/IntegratedTools.h"

struct GuiTestAccess;
class VoruzoView3D;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxSplitterWindow;

namespace VoruzoDesign {
class ToolBase;
}
class wxSizer;

namespace ZediduGUIFramework {
namespace Basics {
class ToggleButton;
}
namespace Advanced {
class ScrolledWin;
}
}  // namespace ZediduGUIFramework

namespace ZenaraDental {
class VoruzoGraphicalObject;
}

namespace Voruzo {

class ImageGallery;
class ToolInformation;

// The caption (translated) of the notebook page that opens with a layout kind; empty when no
// page does.
wxString PageCaptionOfLayout(int layoutKind);

// Where a main window of `size` meant for `place` goes beside the main windows of the program's
// other copies (`others`, their outer rectangles): one step down and right while the top left
// corner of another stands within a step of it, as desktops cascade their windows, back to the
// work area's top left corner where the window would leave the area.
wxPoint PlaceBesideOtherCopies(const wxPoint& place, const wxSize& size, const wxRect& area,
                               const std::vector<wxRect>& others);

class MainFrame : public wxFrame,
                  public VoruzoCore::IIntegratedToolsCreator,
                  public VoruzoDesign::IToolNotificationHandler {
 public:
  MainFrame(const wxString& title, const wxPoint& position, const wxSize& size);
  ~MainFrame() override;

  bool Show(bool show = true) override;
  // Moves the frame (neither maximised nor iconised) onto the screen's work area when a part of
  // it lies outside (a window manager's placement, a saved position of another screen).
  void KeepOnScreen();
  void CreatePages();
  void ResetViewer();
  void OnMedicalObject();
  // The analysis file read by every page's context (the current page's own parts too).
  void LoadContext(const wxFileName& contextFile);
  void ActivateCurrentView();

  wxAuiNotebook* GetNotebook() const { return m_notebook; }
  VoruzoView3D* GetPageView(int index) const;
  VoruzoView3D* GetCurrentView() const;
  // The graphical object (view context) of every page, in page order.
  std::vector<ZenaraDental::VoruzoGraphicalObject*> GetPageGraphicalObjects() const;
  // Asks the first page's context to write itself into its analysis file (before the pages go,
  // before a patient disc copies the files). A write that fails is told to the user, once while
  // the same analysis keeps failing alike; given what the failure means for the caller's work
  // (`consequence`, a sentence said after the reasons), at every failure.
  void RequestFirstPageContext(const wxString& consequence = wxString());

  // The strip of a 3D view's palette controls, made inside `window`.
  bool CreateIntegratedTools(wxWindow* window, int value) override;
  // A tool panel's height changed: the column recomputes what it scrolls.
  void OnToolSizeChanged() override;

  ToolInformation* GetInformationTool() const { return m_information; }
  ZediduGUIFramework::Advanced::ScrolledWin* GetToolColumn() const { return m_toolColumn; }
  // The panel of the column under its key of the access tables (0 display, 1 function,
  // 2 export); null when the user's mode leaves it out.
  VoruzoDesign::ToolBase* GetTool(int key) const;
  // Connects the information strip and the tool panels to the context of a page.
  void ConnectToolsToPage(int index);
  // The strip of screen-shot thumbnails below the notebook (hidden at start) and its toggle.
  ImageGallery* GetGallery() const { return m_gallery; }
  ZediduGUIFramework::Basics::ToggleButton* GetGalleryToggle() const { return m_galleryToggle; }
  void ShowGallery(bool show);

 private:
  // The window tests reach a page's graphical object by the page's index.
  friend struct ::GuiTestAccess;
  void CreateToolColumn();
  // The objects lists of the function panel take the room the tools column has left (between
  // their least and their full height), so that the panels below them stay in view; the column
  // scrolls only what is taller still.
  void FitListsToColumn();
  void OnToolColumnSize(wxSizeEvent& event);
  void CreateShortcuts();
  void CreateGalleryToggle(wxSizer* toolsSizer);
  void OnGalleryToggle(wxCommandEvent& event);
  void OnShortcut(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // Drops the object being created in the current page's views, as its end is told (the status
  // bar and the floating views leave the creation mode); false when none was being created.
  bool AbandonCreation();
  bool AddViewPage(std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> graphicalObject,
                   int layoutKind, const wxString& caption);
  void DeletePages();
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnActivate(wxActivateEvent& event);

  // The context of each notebook page, by page index; the page's view holds a plain pointer,
  // so a page's view always goes before its context.
  std::map<int, std::unique_ptr<ZenaraDental::VoruzoGraphicalObject>> m_pages;
  wxSplitterWindow* m_splitter = nullptr;
  wxWindow* m_toolsPanel = nullptr;
  wxWindow* m_viewsPanel = nullptr;
  wxAuiNotebook* m_notebook = nullptr;
  ToolInformation* m_information = nullptr;
  ZediduGUIFramework::Advanced::ScrolledWin* m_toolColumn = nullptr;
  // The column's panels by their key, in column order.
  std::map<int, VoruzoDesign::ToolBase*> m_tools;
  bool m_rebuilding = false;
  // The analysis whose last write failed, with the reasons, as told to the user.
  wxString m_unsavedAnalysis;
  // Where the window goes (the kept position, or centred at a first start), asked again once
  // the window manager has the window.
  bool m_placeWhenShown = false;
  wxPoint m_placedAt;
  // Whether the window was maximised at its last size change.
  bool m_wasMaximised = false;
  ImageGallery* m_gallery = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_galleryToggle = nullptr;
};

}  // namespace Voruzo
