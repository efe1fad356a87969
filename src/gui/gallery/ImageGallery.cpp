/*
 * Keeps the thumbnail strip and the snapshot register in step, in both directions. Snapshots
 * added, removed or cleared in the register reach the list's controller through the OnSnapshot
 * methods. Rows erased by the user come back as gallery events, whose handlers delete the files
 * through the register and report the outcome in the status bar. Orientation is read once at
 * construction, then follows notices from the connected graphical object.
 */
#include "gui/gallery/ImageGallery.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "appcore/text/StringHelpers.h"
#include "gui/gallery/GalleryController.h"
#include "gui/gallery/ListPanelGallery.h"
#include "gui/shell/StatusBar.h"

namespace Voruzo {

using Gallery::GUI::wxGalleryEvent;

ImageGallery::ImageGallery(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  m_list = new Gallery::GUI::ListPanelGallery(this, wxSize(128, 128), "Gallery");
  m_list->SetBackgroundColour(*wxBLACK);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_list, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);
  VoruzoCore::SnapshotManager::GetInstance()->SetHandler(this);
  // Gallery events are command events and so travel up from the list to this parent; the id
  // restricts the handlers to this list.
  Bind(Gallery::GUI::wxEVT_GALLERY_ITEM_REMOVED, &ImageGallery::OnGalleryItemRemoved, this,
       m_list->GetId());
  Bind(Gallery::GUI::wxEVT_GALLERY_ITEMS_CLEARED, &ImageGallery::OnGalleryCleared, this,
       m_list->GetId());
  ZenaraDental::VoruzoParamViewOrientation orientation;
  orientation.Load(wxString());
  ApplyOrientation(orientation.IsFrontToBack(), orientation.IsHeadToFeet());
  m_graphicalObject = std::make_unique<ZenaraDental::VoruzoGraphicalObject>();
  ConnectTo(m_graphicalObject.get());
}

ImageGallery::~ImageGallery() {
  // The register outlives the strip: it must not announce anything to it any more.
  auto* snapshots = VoruzoCore::SnapshotManager::GetInstance();
  snapshots->SetHandler(nullptr);
  // The list is a child window and is destroyed only after this destructor's body, so its events
  // are cut off while this object is still whole.
  if (m_list) {
    Unbind(Gallery::GUI::wxEVT_GALLERY_ITEM_REMOVED, &ImageGallery::OnGalleryItemRemoved, this,
           m_list->GetId());
    Unbind(Gallery::GUI::wxEVT_GALLERY_ITEMS_CLEARED, &ImageGallery::OnGalleryCleared, this,
           m_list->GetId());
  }
}

void ImageGallery::ApplyOrientation(bool frontToBack, bool headToFeet) {
  auto* controller = m_list ? m_list->GetController() : nullptr;
  if (!controller) return;
  // Unchanged flags return early, because RefreshAll fetches and composes the bitmap of every row
  // again.
  if (controller->m_frontToBack == frontToBack && controller->m_headToFeet == headToFeet) return;
  controller->m_frontToBack = frontToBack;
  controller->m_headToFeet = headToFeet;
  controller->RefreshAll();
}

void ImageGallery::OnSnapshotAdded(const wxFileName& file) {
  if (!m_list || !m_list->GetController()) return;
  m_list->GetController()->AddFile(ZenaraDental::ToStdString(file.GetFullPath()),
                                   Gallery::GUI::GetFileKind(file));
}

void ImageGallery::OnSnapshotRemoved(const wxFileName& file) {
  auto* controller = m_list ? m_list->GetController() : nullptr;
  if (!controller) return;
  // The lookup needs the same text that OnSnapshotAdded passed, so both convert the full path in
  // the same way. A file without a row is ignored. Removing a row sends the list's removed event,
  // so OnGalleryItemRemoved runs for this removal too.
  const int index = controller->FindItem(ZenaraDental::ToStdString(file.GetFullPath()));
  if (index >= 0) controller->RemoveItem(index);
}

void ImageGallery::OnSnapshotsCleared() {
  // The silent form is needed here: the clear event would lead to OnGalleryCleared, which deletes
  // the register's snapshots and writes a status message.
  if (m_list && m_list->GetController()) m_list->GetController()->RemoveAllSilently();
}

void ImageGallery::OnViewOrientation(const ZenaraDental::VoruzoParamViewOrientation* orientation,
                                     bool) {
  if (orientation) ApplyOrientation(orientation->IsFrontToBack(), orientation->IsHeadToFeet());
}

// The status bar says what the erase did: it may name a screen shot just saved, whose file is
// gone now.
void ImageGallery::OnGalleryItemRemoved(wxGalleryEvent& event) {
  const wxFileName file = event.GetFile();
  VoruzoCore::SnapshotManager::GetInstance()->Remove(file, false);
  // Success is judged by whether the file is still on disk, not by the call's result.
  if (wxFileExists(file.GetFullPath()))
    Voruzo::StatusBar::Tell(
        wxString::Format(_("The screen shot %s could not be deleted."), file.GetFullPath()));
  else
    Voruzo::StatusBar::Tell(_("The screen shot was erased."));
}

void ImageGallery::OnGalleryCleared(wxGalleryEvent&) {
  auto* snapshots = VoruzoCore::SnapshotManager::GetInstance();
  std::vector<wxString> files;
  // The paths are copied before DeleteAll because the count and the check for leftover files are
  // made afterwards.
  for (const auto& entry : snapshots->GetSnapshots()) files.push_back(entry.first);
  snapshots->DeleteAll(false);
  const int count = static_cast<int>(files.size());
  const int kept = static_cast<int>(
      std::count_if(files.begin(), files.end(), [](const wxString& f) { return wxFileExists(f); }));
  // With five files of which two still exist, the message says 2 of the 5 could not be deleted.
  // The singular text also serves a strip with one row, since erasing all rows comes here even
  // when there is just one.
  if (kept > 0)
    Voruzo::StatusBar::Tell(
        wxString::Format(_("%d of the %d screen shots could not be deleted."), kept, count));
  else if (count == 1)
    Voruzo::StatusBar::Tell(_("The screen shot was erased."));
  else
    Voruzo::StatusBar::Tell(wxString::Format(_("%d screen shots were erased."), count));
}

}  // namespace Voruzo
