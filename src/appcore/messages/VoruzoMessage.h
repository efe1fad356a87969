// A user-facing status message (progress of long work, "Ready", the grey value under the
// cursor): one kind bit, a text, a progress value (-1 for none) and the time it was dispatched.
#pragma once

#include <wx/string.h>

namespace ZenaraDental {

// Kind bits of the status messages.
enum MessageKind : int {
  kMessageNone = 0,
  kMessageStatus = 1,    // status and progress of long operations, "Ready"
  kMessageKind2 = 2,
  kMessageKind4 = 4,
  kMessageKind8 = 8,
  kMessagePixelValue = 16,  // the grey value under the cursor in a 2D view
};

class VoruzoMessage {
 public:
  VoruzoMessage(int kind, const wxString& text, double value)
      : m_kind(kind), m_text(text), m_value(value) {}
  virtual ~VoruzoMessage() = default;
  VoruzoMessage(const VoruzoMessage&) = default;
  VoruzoMessage& operator=(const VoruzoMessage&) = default;

  void SetTimeStamp(const wxString& text) { m_timeStamp = text; }
  int GetKind() const { return m_kind; }
  const wxString& GetText() const { return m_text; }
  double GetValue() const { return m_value; }
  const wxString& GetTimeStamp() const { return m_timeStamp; }

 private:
  int m_kind;
  wxString m_text;
  double m_value;  // progress 0..1, or -1.0 for none
  wxString m_timeStamp;
};

// A receiver of status messages (the status bar, the start dialog).
class VoruzoMessageHandler {
 public:
  virtual void OnMessage(VoruzoMessage* message) = 0;

 protected:
  ~VoruzoMessageHandler() = default;
};

}  // namespace ZenaraDental
