/*
 * Turns the errors gathered while reading one file into text, and sends that text to a log file or
 * to the debug output. Errors come in through Add, and UpdateLogFile then decides by HasErrors
 * between writing a log and removing an old one. Both the log file and the debug output take each
 * error's text from the virtual ToString, so a derived error's extra details reach both.
 */
#include "datamodel/DataError.h"

#include <cstdlib>
#include <new>

#include "common/FileReplacement.h"
#include "datamodel/FileUtils.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

// Ordered by DataErrorCode, whose first value is 1: the text of a code sits at code - 1, so
// WrongValue (4) is at index 3. A new code needs its text at the matching place.
const char* const kCodeTexts[] = {"AttributeMissing",  "AttributeMissingEmptyUsed",
                                  "AttributeMissingDefaultUsed", "WrongValue",
                                  "IncompatibleValue", "NotImplementedYet",
                                  "BadArgument"};

// Matches single severities only: a combined mask such as 3 or All (7) is not known, nor is the 0
// of an error that never called Init.
bool IsKnownSeverity(int32_t severity) {
  return severity == DataErrorSeverity::Error || severity == DataErrorSeverity::Warning ||
         severity == DataErrorSeverity::Info;
}

}  // namespace

std::string DataErrorStatics::GetSeverityText(int32_t severity) {
  switch (severity) {
    case DataErrorSeverity::Error:
      return "Error";
    case DataErrorSeverity::Warning:
      return "Warning";
    case DataErrorSeverity::Info:
      return "Info";
    default:
      return "Unknown";
  }
}

std::string DataErrorStatics::GetCodeText(int32_t code) {
  const int32_t count = static_cast<int32_t>(sizeof kCodeTexts / sizeof kCodeTexts[0]);
  // The range is tested before the table is read: 7 gives index 6, "BadArgument", while 0 and 8
  // give "Unknown".
  return (code >= 1 && code <= count) ? kCodeTexts[code - 1] : "Unknown";
}

std::string DataError::ToString(const std::string& separator) const {
  return GetSeverityText(m_severity) + separator + GetCodeText(m_code);
}

bool IsDataModuleLogErrorSet() { return std::getenv("DataModuleLogError") != nullptr; }

bool DataErrors::Add(DataError* error) {
  if (error == nullptr) return false;
  // Owned before the list grows, so when push_back throws the error is deleted on return. The
  // caller must not use or delete a non-null error after this call, whatever the result.
  std::unique_ptr<DataError> owned(error);
  try {
    m_errors.push_back(std::move(owned));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool DataErrors::HasErrors(int32_t severityMask) const {
  for (const auto& error : m_errors) {
    const int32_t severity = error->GetSeverity();
    // A severity of 0 shares no bit with any mask, so the first test is what reports it. With the
    // mask 3 (Error and Warning), a Warning gives 2 & 3 = 2 and counts, while an Info gives 4 & 3
    // = 0 and does not.
    if (!IsKnownSeverity(severity) || (severity & severityMask) != 0) return true;
  }
  return false;
}

std::string DataErrors::Format(const std::string& errorSeparator,
                               const std::string& fieldSeparator) const {
  std::string text;
  // The separator also follows the last error, and no errors give an empty text.
  for (const auto& error : m_errors) text += error->ToString(fieldSeparator) + errorSeparator;
  return text;
}

bool DataErrors::WriteLogFile(const std::string& path, const std::string& errorSeparator,
                              const std::string& fieldSeparator) const {
  if (!IsDataModuleLogErrorSet()) return false;
  return ReplaceFileContent(path, Format(errorSeparator, fieldSeparator));
}

bool DataErrors::UpdateLogFile(const std::string& path, const std::string& errorSeparator,
                               const std::string& fieldSeparator) const {
  // With errors held, false can also mean that logging is switched off.
  if (HasErrors(DataErrorSeverity::All)) return WriteLogFile(path, errorSeparator, fieldSeparator);
  // A file of that name may be the user's own: only a session that writes logs clears them.
  if (IsDataModuleLogErrorSet() && FileExists(path)) return RemoveFile(path);
  return true;
}

bool DataErrors::LogToDebugger(const std::string& name, const std::string& fieldSeparator) const {
  ZDDebuggerString record("", -1, "");
  return LogToDebugger(name, fieldSeparator, record);
}

bool DataErrors::LogToDebugger(const std::string& name, const std::string& fieldSeparator,
                               ZDDebuggerString& record) const {
  if (m_errors.empty()) return true;
  // The line break is part of the rule, so each use prints a complete line.
  const std::string rule = std::string(164, '-') + "\n";
  record("%s", "\n");
  record("%s", rule.c_str());
  record("Data errors for '%s'\n", name.c_str());
  // The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
  // The temporary string lives until the call ends, which keeps its c_str() valid.
  for (const auto& error : m_errors) record("\t%s\n", error->ToString(fieldSeparator).c_str());
  record("%s", rule.c_str());
  record("%s", "\n");
  return true;
}

}  // namespace DataModule
}  // namespace ZenaraDental
