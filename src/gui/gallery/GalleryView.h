// What the gallery controller draws into (a strip of thumbnail rows), and the events a gallery
// view sends its owner when rows come, go or are cleared.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/filename.h>

#include <memory>
#include <string>

namespace Gallery {
namespace GUI {

class IView {
 public:
  virtual wxColour GetBackgroundColour() const = 0;
  virtual int GetItemCount() const = 0;
  // Every row, without any event.
  virtual bool DeleteAllItems() = 0;
  virtual int AddItem(const std::shared_ptr<wxBitmap>& bitmap, const std::wstring& caption) = 0;
  virtual bool RemoveItem(int index) = 0;
  virtual bool UpdateItem(int index, const std::shared_ptr<wxBitmap>& bitmap,
                          const std::wstring& caption) = 0;
  virtual bool Clear() = 0;
  // Around a run of additions and updates: the view may lay its rows out once, at the end.
  virtual void BeginUpdates() {}
  virtual void EndUpdates() {}

 protected:
  ~IView() = default;
};

class wxGalleryEvent : public wxNotifyEvent {
 public:
  wxGalleryEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new wxGalleryEvent(*this); }

  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }
  const wxFileName& GetFile() const { return m_file; }
  void SetFile(const wxFileName& file) { m_file = file; }

 private:
  int m_reserved = 0;
  int m_index = -1;
  wxFileName m_file;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxGalleryEvent);
};

wxDECLARE_EVENT(wxEVT_GALLERY_ITEM_ADDED, wxGalleryEvent);
wxDECLARE_EVENT(wxEVT_GALLERY_ITEM_REMOVED, wxGalleryEvent);
wxDECLARE_EVENT(wxEVT_GALLERY_ITEMS_CLEARED, wxGalleryEvent);

// The thumbnail kind of a file by its extension, compared exactly: "dcm" DICOM; "jpg", "tif",
// "bmp", "png" raster images; anything else other.
int GetFileKind(const wxFileName& file);

}  // namespace GUI
}  // namespace Gallery
