/*
 * Turns loader notices into rows of the view and keeps one item per row, at the same index in
 * m_items as in the view. Files enter through AddFiles, which queues them; the row appears only
 * when OnLoadStarted comes, shows progress, and gets its final bitmap and caption in
 * OnLoadFinished. Every redraw goes through CurrentBitmap, which fetches the current frame with
 * the overlay and orientation flags and composes it to thumbnail size. Removal cancels the file in
 * the queue first, then drops row and item together.
 */
#include "gui/gallery/GalleryController.h"

#include <wx/dcmemory.h>

#include "appcore/messages/MessageBoxHook.h"
#include "gui/gallery/GalleryView.h"
#include "gui/gallery/core/FilenamesQueue.h"
#include "gui/gallery/core/ThreadsManager.h"
#include "gui/gallery/core/Thumbnail.h"

namespace Gallery {
namespace GUI {

using Core::Thumbnail;

// Only the view's pointer is stored here. The view may still be under construction, so none of its
// methods may be called yet.
Controller::Controller(IView* view) : m_view(view) {
  m_ignoreEvents = false;
  Core::ThreadsManager::Instance().SetNotificationHandler(this);
}

Controller::~Controller() {
  m_ignoreEvents = true;
  auto& threads = Core::ThreadsManager::Instance();
  // Withdraws only its own registration: a controller created later has put itself in this place
  // and must go on receiving notices.
  if (threads.GetNotificationHandler() == this) threads.SetNotificationHandler(nullptr);
  std::lock_guard<std::recursive_mutex> lock(m_itemLock);
  m_items.clear();
}

// Compares the full name exactly as text and returns the first match, or -1, which GetItem and
// RefreshItem accept as "no item".
int Controller::FindItem(const std::string& fileName) const {
  std::lock_guard<std::recursive_mutex> lock(m_itemLock);
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] && m_items[i]->thumbnail && m_items[i]->thumbnail->GetFileName() == fileName)
      return static_cast<int>(i);
  return -1;
}

// The returned pointer shares ownership, so the item stays valid for the caller after the lock is
// released, even if its row is removed meanwhile.
std::shared_ptr<ItemData> Controller::GetItem(int index) const {
  std::lock_guard<std::recursive_mutex> lock(m_itemLock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(index)];
}

std::string Controller::GetFileName(int index) const {
  const std::shared_ptr<ItemData> item = GetItem(index);
  return item && item->thumbnail ? item->thumbnail->GetFileName() : std::string();
}

// Files that already have a row are left out. Names and kinds are paired by index up to the
// shorter list, so three names with two kinds give two files. The loop runs backwards: a, b, c
// reach the queue as c, b, a.
void Controller::AddFiles(const std::vector<std::string>& names, const std::vector<int>& kinds) {
  std::vector<std::string> keptNames;
  std::vector<int> keptKinds;
  for (size_t i = std::min(names.size(), kinds.size()); i-- > 0;)
    if (FindItem(names[i]) == -1) {
      keptNames.push_back(names[i]);
      keptKinds.push_back(kinds[i]);
    }
  Core::QueueFiles(keptNames, keptKinds);
}

void Controller::AddFile(const std::string& name, int kind) { AddFiles({name}, {kind}); }

void Controller::OnLoadStarted(const std::shared_ptr<Thumbnail>& thumbnail) {
  if (!thumbnail || !m_view) return;
  // A start still queued for a file removed since would bring the removed row back.
  int state = Core::NotQueued;
  Core::FilenamesQueue::Instance().GetState(thumbnail->GetFileName(), &state);
  if (state == Core::Cancelled) return;
  // A second start of a file already shown (added again after a cancel) reuses its row.
  const int existing = FindItem(thumbnail->GetFileName());
  std::shared_ptr<wxBitmap> placeholder;
  DrawMessage(placeholder, m_view->GetBackgroundColour(),
              thumbnail->GetKind() == Core::KindDicom ? "Loading Dicom..." : "Loading Image...");
  if (existing >= 0) {
    const std::shared_ptr<ItemData> item = GetItem(existing);
    item->thumbnail = thumbnail;
    // The reloaded file may have fewer frames than the old one, so stepping starts again at the
    // first.
    item->currentFrame = 0;
    m_view->UpdateItem(existing, placeholder, MakeCaption(*item));
    return;
  }
  auto item = std::make_shared<ItemData>();
  item->thumbnail = thumbnail;
  m_view->AddItem(placeholder, MakeCaption(*item));
  std::lock_guard<std::recursive_mutex> lock(m_itemLock);
  m_items.push_back(item);
}

void Controller::OnNoticesBegin() {
  if (m_view) m_view->BeginUpdates();
}

void Controller::OnNoticesEnd() {
  if (m_view) m_view->EndUpdates();
}

// The caller must have checked that the item has a thumbnail and that m_view is set; neither is
// tested here.
bool Controller::CurrentBitmap(const ItemData& item, std::shared_ptr<wxBitmap>& out) const {
  std::shared_ptr<wxBitmap> frame;
  if (!Thumbnail::GetFrameBitmap(*item.thumbnail, frame, static_cast<unsigned>(item.currentFrame),
                                 m_showOverlays, m_frontToBack, m_headToFeet))
    return false;
  return ComposeThumbnail(*frame, m_view->GetBackgroundColour(), out,
                          item.thumbnail->GetFrameCount() > 1);
}

void Controller::OnLoadProgress(const std::shared_ptr<Thumbnail>& thumbnail, double progress) {
  if (!thumbnail || !m_view) return;
  const int index = FindItem(thumbnail->GetFileName());
  const std::shared_ptr<ItemData> item = GetItem(index);
  if (!item || !item->thumbnail) return;
  std::shared_ptr<wxBitmap> bitmap;
  // The result is ignored on purpose: while no frame can be drawn yet, the bitmap stays null and
  // the view is left to decide what to keep showing.
  CurrentBitmap(*item, bitmap);
  // Rounds to the nearest whole percent: 0.456 becomes 46.1 after adding 0.5 and is shown as 46%.
  const std::wstring caption =
      wxString::Format("%d%%", static_cast<int>(progress * 100 + 0.5)).ToStdWstring();
  m_view->UpdateItem(index, bitmap, caption);
}

void Controller::OnLoadFinished(const std::shared_ptr<Thumbnail>& thumbnail) {
  if (!thumbnail) return;
  RefreshItem(FindItem(thumbnail->GetFileName()));
  // What the data layer left out of the file is told here, on the GUI thread.
  const std::string warning = thumbnail->GetInfo().readWarning;
  if (!warning.empty())
    ZenaraDental::ShowMessageBox(wxString::FromUTF8(warning), "DICOMDIR", wxOK | wxICON_WARNING);
}

void Controller::RefreshItem(int index) {
  const std::shared_ptr<ItemData> item = GetItem(index);
  if (!item || !item->thumbnail || !m_view) return;
  std::shared_ptr<wxBitmap> bitmap;
  // A frame that cannot be fetched or composed gets a message bitmap, so the loading placeholder
  // does not stay after a failed load.
  if (!CurrentBitmap(*item, bitmap))
    DrawMessage(bitmap, m_view->GetBackgroundColour(),
                item->thumbnail->GetKind() == Core::KindDicom ? "Invalid Dicom..."
                                                              : "Invalid Image...");
  m_view->UpdateItem(index, bitmap, MakeCaption(*item));
}

void Controller::RefreshAll() {
  for (int i = 0; m_view && i < m_view->GetItemCount(); ++i) RefreshItem(i);
}

// Does not scale: only the shorter side is centred and the other starts at 0. A 128 x 96 frame on
// a 128 x 128 thumbnail is drawn at x 0, y 16. An invalid frame returns false and leaves out
// untouched.
bool Controller::ComposeThumbnail(const wxBitmap& frame, const wxColour& background,
                                  std::shared_ptr<wxBitmap>& out, bool multiFrame) const {
  if (!frame.IsOk()) return false;
  out = std::make_shared<wxBitmap>(m_thumbnailWidth, m_thumbnailHeight);
  const int w = frame.GetWidth(), h = frame.GetHeight();
  int x = 0, y = 0;
  if (h < w)
    y = (m_thumbnailHeight - h) / 2;
  else
    x = (m_thumbnailWidth - w) / 2;
  wxMemoryDC dc(*out);
  dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
  dc.Clear();
  dc.DrawBitmap(frame, x, y, true);
  if (multiFrame) {
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(wxColour(112, 153, 176), 1, wxPENSTYLE_SOLID));
    const int W = m_thumbnailWidth;
    // Drawn from back to front, each filled with the background so that it covers part of the one
    // before. At width 128 the left edges are 118, 116 and 114.
    dc.DrawRectangle(W - 10, 3, 7, 10);
    dc.DrawRectangle(W - 12, 5, 7, 10);
    dc.DrawRectangle(W - 14, 7, 7, 10);
  }
  // Releases the bitmap from the DC before it is handed on for use elsewhere.
  dc.SelectObject(wxNullBitmap);
  return true;
}

bool Controller::DrawMessage(std::shared_ptr<wxBitmap>& out, const wxColour& background,
                             const wxString& text) const {
  out = std::make_shared<wxBitmap>(m_thumbnailWidth, m_thumbnailHeight);
  wxMemoryDC dc(*out);
  dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
  dc.Clear();
  dc.SetTextForeground(*wxWHITE);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(text, &tw, &th);
  // The text starts at the left edge and its bottom lies on the middle line: at height 128 and
  // text height 16 it begins at y 48.
  dc.DrawText(text, 0, m_thumbnailHeight / 2 - th);
  dc.SelectObject(wxNullBitmap);
  return true;
}

// Frames are counted from 0 inside and from 1 in the caption, so currentFrame 2 of 20 gives "Image
// 3/20".
std::wstring Controller::MakeCaption(const ItemData& item) const {
  if (!item.thumbnail) return std::wstring();
  return wxString::Format("Image %ld/%d", static_cast<long>(item.currentFrame + 1),
                          static_cast<int>(item.thumbnail->GetFrameCount()))
      .ToStdWstring();
}

void Controller::RemoveItem(int index) {
  const std::shared_ptr<ItemData> item = GetItem(index);
  if (!item) return;
  if (item->thumbnail) Core::FilenamesQueue::Instance().Cancel(item->thumbnail->GetFileName());
  // The view goes first because its removal event asks this controller for the file name at index;
  // erasing the item earlier would give the next file's name or none.
  if (m_view) m_view->RemoveItem(index);
  std::lock_guard<std::recursive_mutex> lock(m_itemLock);
  if (index < static_cast<int>(m_items.size())) m_items.erase(m_items.begin() + index);
}

void Controller::RemoveAll() {
  Core::FilenamesQueue::Instance().CancelAll();
  std::lock_guard<std::recursive_mutex> lock(m_itemLock);
  m_items.clear();
  // The view's clear event runs while the lock is held. The mutex is recursive, so a handler may
  // call back into the controller on the same thread.
  if (m_view) m_view->Clear();
}

void Controller::RemoveAllSilently() {
  Core::FilenamesQueue::Instance().CancelAll();
  std::lock_guard<std::recursive_mutex> lock(m_itemLock);
  m_items.clear();
  // Unlike RemoveAll, this empties the view without the clear event, so its owner is not asked to
  // delete the files.
  if (m_view) m_view->DeleteAllItems();
}

// A missing item or thumbnail also counts as single, which lets ChangeFrame use both without
// further tests.
bool Controller::IsSingleFrame(int index) const {
  const std::shared_ptr<ItemData> item = GetItem(index);
  return !item || !item->thumbnail || item->thumbnail->GetFrameCount() < 2;
}

bool Controller::ChangeFrame(int step, int index) {
  if (step == 0 || IsSingleFrame(index)) return false;
  const std::shared_ptr<ItemData> item = GetItem(index);
  const int next = item->currentFrame + step;
  // A step past either end is refused, not shortened: from frame index 1, a step of -2 changes
  // nothing.
  if (next < 0 || next >= static_cast<int>(item->thumbnail->GetFrameCount())) return false;
  item->currentFrame = next;
  RefreshItem(index);
  return true;
}

}  // namespace GUI
}  // namespace Gallery
