// What the gallery's loader threads tell the GUI thread: an event per load started, per frame
// decoded and per load finished, carrying the shared thumbnail, and the handler base that turns
// them into calls on the GUI thread.
#pragma once

#include <wx/event.h>

#include <memory>

namespace Gallery {
namespace Core {

class Thumbnail;

class LoaderEvent : public wxEvent {
 public:
  LoaderEvent(wxEventType type = wxEVT_NULL, std::shared_ptr<Thumbnail> thumbnail = nullptr,
              double progress = 0);
  wxEvent* Clone() const override { return new LoaderEvent(*this); }

  const std::shared_ptr<Thumbnail>& GetThumbnail() const { return m_thumbnail; }
  double GetProgress() const { return m_progress; }

 private:
  std::shared_ptr<Thumbnail> m_thumbnail;
  double m_progress;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(LoaderEvent);
};

wxDECLARE_EVENT(wxEVT_LOADER_STARTED, LoaderEvent);
wxDECLARE_EVENT(wxEVT_LOADER_FINISHED, LoaderEvent);
wxDECLARE_EVENT(wxEVT_LOADER_PROGRESS, LoaderEvent);

// Receives the loader events on the GUI thread; events still queued while it is being
// destroyed are dropped.
class LoaderNotificationHandler : public wxEvtHandler {
 public:
  LoaderNotificationHandler();
  ~LoaderNotificationHandler() override;

  virtual void OnLoadStarted(const std::shared_ptr<Thumbnail>& thumbnail) = 0;
  virtual void OnLoadProgress(const std::shared_ptr<Thumbnail>& thumbnail, double progress) = 0;
  virtual void OnLoadFinished(const std::shared_ptr<Thumbnail>& thumbnail) = 0;

 protected:
  bool m_ignoreEvents = false;

 private:
  void OnStarted(LoaderEvent& event);
  void OnProgress(LoaderEvent& event);
  void OnFinished(LoaderEvent& event);
};

}  // namespace Core
}  // namespace Gallery
