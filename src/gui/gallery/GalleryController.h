// The bridge between the gallery's loader threads and its view: one item per file shown,
// files queued for loading, loader events turned into fixed-size bitmaps with a placeholder, a
// multi-frame mark and a caption, frame stepping, removal and redrawing. GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/gallery/core/LoaderEvent.h"

struct GuiTestAccess;

namespace Gallery {
namespace Core {
class Thumbnail;
}

namespace GUI {

class IView;

struct ItemData {
  virtual ~ItemData() = default;
  std::shared_ptr<Core::Thumbnail> thumbnail;
  int currentFrame = 0;
};

class Controller : public Core::LoaderNotificationHandler {
 public:
  explicit Controller(IView* view);
  ~Controller() override;

  void AddFiles(const std::vector<std::string>& names, const std::vector<int>& kinds);
  void AddFile(const std::string& name, int kind);
  int FindItem(const std::string& fileName) const;
  std::shared_ptr<ItemData> GetItem(int index) const;
  std::string GetFileName(int index) const;

  void RemoveItem(int index);
  void RemoveAll();
  void RemoveAllSilently();
  bool ChangeFrame(int step, int index);
  void RefreshItem(int index);
  void RefreshAll();

  void OnLoadStarted(const std::shared_ptr<Core::Thumbnail>& thumbnail) override;
  void OnLoadProgress(const std::shared_ptr<Core::Thumbnail>& thumbnail, double progress) override;
  void OnLoadFinished(const std::shared_ptr<Core::Thumbnail>& thumbnail) override;

  void OnNoticesBegin() override;
  void OnNoticesEnd() override;

  virtual std::wstring MakeCaption(const ItemData& item) const;
  // The frame centred on a thumbnail-size bitmap of the background colour, with the three
  // stacked rectangles of a multi-frame image at its top right.
  virtual bool ComposeThumbnail(const wxBitmap& frame, const wxColour& background,
                                std::shared_ptr<wxBitmap>& out, bool multiFrame) const;
  virtual bool DrawMessage(std::shared_ptr<wxBitmap>& out, const wxColour& background,
                           const wxString& text) const;

  bool m_showOverlays = true;
  int m_thumbnailWidth = 128;
  int m_thumbnailHeight = 128;
  bool m_frontToBack = true;
  bool m_headToFeet = true;

 private:
  // The window tests count the items.
  friend struct ::GuiTestAccess;
  bool IsSingleFrame(int index) const;
  // The current frame's bitmap composed for the row; false when the frame does not exist.
  bool CurrentBitmap(const ItemData& item, std::shared_ptr<wxBitmap>& out) const;

  std::vector<std::shared_ptr<ItemData>> m_items;
  IView* m_view;
  mutable std::recursive_mutex m_itemLock;
};

}  // namespace GUI
}  // namespace Gallery
