// What the window tests (and the window benchmarks) read or set inside the program's windows that
// the program itself never asks for: counts of the GL programs and of the gallery's items and
// notices, a gallery row's bitmap, the preferences pages' controls, the patient dialog's warning,
// tree path and loading, a page's graphical object, a canvas's container of a view kind, a
// container's split, and the layout settings and view actions the tests hand in.
#pragma once

#include <wx/clrpicker.h>
#include <wx/dirctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <mutex>

#include "appcore/medical/loading/VolumeLoadThread.h"
#include "gui/canvas/GlShareGroup.h"
#include "gui/canvas/GlShareGroupPool.h"
#include "gui/gallery/GalleryController.h"
#include "gui/gallery/ListPanelGallery.h"
#include "gui/gallery/core/LoaderEvent.h"
#include "gui/layout/LayoutManager.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsPageColours.h"
#include "gui/settings/SettingsPageMPR.h"
#include "gui/settings/SettingsPageViewOrientation.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include <wx/gauge.h>
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewActions.h"
#include "gui/views/ViewContainer.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/PanelListItem.h"

struct GuiTestAccess {
  // --- the GL canvases' shared programs ---
  // How many programs the group's pool holds, and how many of them were compiled since it was
  // made.
  static size_t ProgramCount(const GlShareGroup& group) { return group.m_pool->programs.size(); }
  static size_t CompileCount(const GlShareGroup& group) { return group.m_pool->compiles; }

  // --- the gallery ---
  static int ItemCount(const Gallery::GUI::Controller& controller) {
    std::lock_guard<std::recursive_mutex> lock(controller.m_itemLock);
    return static_cast<int>(controller.m_items.size());
  }
  // The notices the GUI thread has not handled yet.
  static size_t WaitingCount(const Gallery::Core::LoaderNotificationHandler& handler) {
    std::lock_guard<std::mutex> lock(handler.m_lock);
    return handler.m_inbox.size();
  }
  // The bitmap row `index` shows; empty when there is no such row.
  static wxBitmap ItemBitmap(const Gallery::GUI::ListPanelGallery& gallery, int index) {
    const ZediduGUIFramework::Advanced::PanelList* list = gallery.GetList();
    const wxWindow* row = list ? list->GetItem(index) : nullptr;
    if (!row) return wxNullBitmap;
    for (const wxWindow* child : row->GetChildren())
      if (const auto* bitmap = dynamic_cast<const wxStaticBitmap*>(child))
        return bitmap->GetBitmap();
    return wxNullBitmap;
  }

  // --- the layout texts ---
  // Where the layout manager's Initialize reads its settings; null: the configuration.
  static void SetLayoutSettings(
      std::function<VoruzoCore::CanvasLayout::LayoutTemplateSettings()> provider) {
    VoruzoCore::CanvasLayout::LayoutManager::SettingsProvider() = std::move(provider);
  }

  // --- the preferences ---
  // Selects the page as its button does.
  static void ShowSettingsPage(Voruzo::SettingsDialog& dialog, int position) {
    dialog.SelectPage(position);
    dialog.OnPageChanged(position, position);
  }
  // The colours page's pickers: 0 background, 1 axial, 2 coronal, 3 sagittal (their window ids).
  static wxColourPickerCtrl* Picker(const VoruzoSettingsPageColours& page, int id) {
    wxColourPickerCtrl* const pickers[4] = {page.m_background, page.m_axial, page.m_coronal,
                                            page.m_sagittal};
    return id >= 0 && id < 4 ? pickers[id] : nullptr;
  }
  // The reformat page's box of a device context (1 to 4); null for one that has none.
  static wxCheckBox* DeviceBox(const VoruzoSettingsPageMPR& page, int context) {
    return context >= 1 && context <= 4 ? page.m_deviceBoxes[context] : nullptr;
  }
  // The letters around the orientation page's previews: top, left, right, bottom ('?' for one
  // missing).
  static wxString AxialLetters(const VoruzoSettingsPageViewOrientation& page) {
    return Letters(page.m_axial);
  }
  static wxString CoronalLetters(const VoruzoSettingsPageViewOrientation& page) {
    return Letters(page.m_coronal);
  }

  // --- the main window and the patient dialog ---
  // The graphical object of the page at `index`; null when there is none.
  static ZenaraDental::VoruzoGraphicalObject* PageGraphicalObject(const Voruzo::MainFrame& frame,
                                                                  int index) {
    const auto it = frame.m_pages.find(index);
    return it == frame.m_pages.end() ? nullptr : it->second.get();
  }
  static wxString WarningText(const Voruzo::PatientDialog& dialog) {
    return dialog.m_warningText->GetValue();
  }
  // The tree's path (the file or folder it has selected).
  static wxString TreePath(const Voruzo::PatientDialog& dialog) { return dialog.m_tree->GetPath(); }
  static wxGauge* LoadingGauge(const Voruzo::PatientDialog& dialog) { return dialog.m_gauge; }
  // The volume's information as the checks of a file give it, shown in the information panel.
  static void SetPatientInformation(Voruzo::PatientDialog& dialog, const MedicalObjectInfo& info) {
    dialog.m_patientInfo = info;
    dialog.ShowPatientInformation();
  }
  static wxWindow* InformationWarning(const Voruzo::PatientDialog& dialog) { return dialog.m_infoWarning; }
  static wxStaticText* Heading(const Voruzo::PatientDialog& dialog) { return dialog.m_title; }
  static bool IsLoading(const Voruzo::PatientDialog& dialog) {
    return dialog.m_loadingThread && dialog.m_loadingThread->IsRunning();
  }

  // --- the views ---
  // The canvas's first container of a view kind; null when it shows none.
  static VoruzoViewContainer* Container(const VoruzoCanvas3D& canvas, int viewKind) {
    for (VoruzoViewContainer* c : canvas.GetContainers())
      if (c->GetViewKind() == viewKind) return c;
    return nullptr;
  }
  // The split counts the container's lists stand at.
  static void Split(const VoruzoViewContainer& container, int& firstCount, int& secondCount) {
    firstCount = container.m_splitFirst;
    secondCount = container.m_splitSecond;
  }
  // Installs the views' actions (not owned; null restores the defaults).
  static void InstallViewActions(VoruzoViewActions* actions) {
    VoruzoViewActions::s_installed = actions;
  }

 private:
  static wxString Letters(wxStaticText* const letters[4]) {
    wxString text;
    for (int i = 0; i < 4; ++i) text += letters[i] ? letters[i]->GetLabel() : wxString("?");
    return text;
  }
};
