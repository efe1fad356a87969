#include "appcore/config/SettingsFile.h"

#include "common/RegularFile.h"

#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/thread.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace ZenaraDental {
namespace {

thread_local int t_assertions = 0;

void CountAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&) {
  ++t_assertions;
}

// While it lives, what the toolkit's settings reader says on this thread is counted here instead
// of going to the log: its errors (a line that is no group, value or comment), and its assertions
// (a group given twice), which would otherwise stop the start with the toolkit's assertion box.
class ReaderComplaints : public wxLog {
 public:
  ReaderComplaints() : m_main(wxThread::IsMain()) {
    m_logging = wxLog::EnableLogging(true);
    m_previous = m_main ? wxLog::SetActiveTarget(this) : wxLog::SetThreadActiveTarget(this);
    t_assertions = 0;
    m_previousHandler = wxSetAssertHandler(&CountAssertion);
  }
  ~ReaderComplaints() override {
    wxSetAssertHandler(m_previousHandler);
    if (m_main)
      wxLog::SetActiveTarget(m_previous);
    else
      wxLog::SetThreadActiveTarget(m_previous);
    wxLog::EnableLogging(m_logging);
  }
  ReaderComplaints(const ReaderComplaints&) = delete;
  ReaderComplaints& operator=(const ReaderComplaints&) = delete;

  int Errors() const { return m_errors; }
  int Assertions() const { return t_assertions; }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
    if (level <= wxLOG_Error) ++m_errors;
  }

 private:
  const bool m_main;
  bool m_logging = true;
  wxLog* m_previous = nullptr;
  wxAssertHandler_t m_previousHandler = nullptr;
  int m_errors = 0;
};

// The assertion handler is the whole program's: one reading at a time swaps it.
std::mutex g_readerMutex;

}  // namespace

SettingsFileRead ReadSettingsFile(RegularFile& file) {
  SettingsFileRead read;
  if (!file.IsOpen()) {
    read.absent = !file.NotRegular() && file.OpenError() == ENOENT;
    if (file.NotRegular()) {
      read.fault = _("it is not a regular file");
    } else if (!read.absent) {
      read.unread = true;
      read.fault = wxString::Format(_("it cannot be opened (%s)"),
                                    wxString::FromUTF8(std::strerror(file.OpenError())));
    }
    return read;
  }
  std::string text;
  const WholeFileRead whole = ReadRegularFile(file, text, kMaxSettingsFileBytes);
  if (whole.TooLarge()) {
    read.fault = wxString::Format(_("it is larger than %d MB, more than any settings file holds"),
                                  static_cast<int>(kMaxSettingsFileBytes >> 20));
    return read;
  }
  if (!whole) {
    read.unread = true;
    read.fault = _("a read of it failed");
    return read;
  }
  int errors = 0, assertions = 0;
  {
    std::lock_guard<std::mutex> lock(g_readerMutex);
    ReaderComplaints complaints;
    wxMemoryInputStream stream(text.data(), text.size());
    read.config = std::make_unique<wxFileConfig>(stream);
    errors = complaints.Errors();
    assertions = complaints.Assertions();
  }
  if (text.find('\0') != std::string::npos)
    read.fault = _("it holds NUL bytes, which no settings file holds");
  else if (errors > 0)
    read.fault = wxString::Format(wxPLURAL("%d of its lines is no group, value or comment",
                                           "%d of its lines are no group, value or comment",
                                           errors),
                                  errors);
  else if (assertions > 0)
    read.fault = _("it gives a group more than once");
  return read;
}

}  // namespace ZenaraDental
