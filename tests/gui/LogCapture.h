// Collects what the toolkit's log is told while it lives, the previous target put back after.
#pragma once

#include <wx/log.h>

#include <string>

namespace guitest {

class LogCapture : public wxLog {
 public:
  LogCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // One line a message.
  std::string text;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& message) override {
    text += message.utf8_str().data();
    text += "\n";
  }

 private:
  wxLog* m_previous;
};

}  // namespace guitest
