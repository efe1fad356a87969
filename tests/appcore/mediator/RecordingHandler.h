// A notification handler that records every call it receives (operation, parameter, flag), and
// a graphical object whose medical object is set directly, for the mediator's tests.
#pragma once

#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/medical/MedicalObject.h"

#include <wx/log.h>

#include <functional>
#include <string>
#include <vector>

namespace zdtest {

// Captures the log lines written while it is the active log target.
class CapturedLog : public wxLog {
 public:
  std::vector<wxString> lines;

 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(text);
  }
};

struct HandlerCall {
  std::string operation;
  const void* parameter;
  bool ownContext;
};

class RecordingHandler : public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
#define ZD_RECORD_P(op, Class)                                       \
  void op(const ZenaraDental::Class* parameter, bool own) override { \
    Record(#op, parameter, own);                                     \
  }
#define ZD_RECORD_F(op) \
  void op(bool own) override { Record(#op, nullptr, own); }
  ZD_NOTIFICATION_HANDLER_OPERATIONS(ZD_RECORD_P, ZD_RECORD_F)
#undef ZD_RECORD_P
#undef ZD_RECORD_F

  std::vector<HandlerCall> calls;
  // Runs after each recorded call (re-entrant tests).
  std::function<void(const std::string& operation)> onCall;
  std::vector<std::string>* sharedLog = nullptr;
  std::string name;

 private:
  void Record(const char* operation, const void* parameter, bool own) {
    calls.push_back({operation, parameter, own});
    if (sharedLog) sharedLog->push_back(name + ":" + operation);
    if (onCall) onCall(operation);
  }
};

// The medical object is whatever the test says, so that routing is tested without loading.
class TestGraphicalObject : public ZenaraDental::VoruzoGraphicalObject {
 public:
  explicit TestGraphicalObject(VoruzoMedicalObject* medical = nullptr) : m_medical(medical) {}
  VoruzoMedicalObject* GetMedicalObject() const override { return m_medical; }
  VoruzoMedicalObject* m_medical;
};

}  // namespace zdtest
