// What a file adapter found wrong or had to assume while reading one file (a missing
// attribute, a wrong value), collected per file, written to a log file beside it when the
// environment asks for that, and sent to the debug output. The adapters derive their own error
// classes, which name the attribute concerned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZDDebuggerString;

namespace ZenaraDental {
namespace DataModule {

// Bits, so that several severities combine into a mask.
namespace DataErrorSeverity {
enum Enum : int32_t { Error = 1, Warning = 2, Info = 4, All = 7 };
}  // namespace DataErrorSeverity

namespace DataErrorCode {
enum Enum : int32_t {
  AttributeMissing = 1,
  AttributeMissingEmptyUsed = 2,
  AttributeMissingDefaultUsed = 3,
  WrongValue = 4,
  IncompatibleValue = 5,
  NotImplementedYet = 6,
  BadArgument = 7,
};
}  // namespace DataErrorCode

class DataErrorStatics {
 public:
  // "Error", "Warning", "Info"; "Unknown" for anything else (masks included).
  static std::string GetSeverityText(int32_t severity);
  // The code's name, "Unknown" outside the table.
  static std::string GetCodeText(int32_t code);
};

class DataError : public DataErrorStatics {
 public:
  DataError() = default;
  virtual ~DataError() = default;

  // Severity text, separator, code text; derived errors append what they know.
  virtual std::string ToString(const std::string& separator) const;

  int32_t GetSeverity() const { return m_severity; }
  int32_t GetCode() const { return m_code; }

 protected:
  void Init(int32_t severity, int32_t code) {
    m_severity = severity;
    m_code = code;
  }

 private:
  int32_t m_severity = 0;
  int32_t m_code = 0;
};

// The "DataModuleLogError" environment variable exists (whatever its value).
bool IsDataModuleLogErrorSet();

class DataErrors : public DataErrorStatics {
 public:
  DataErrors() = default;
  DataErrors(const DataErrors&) = delete;
  DataErrors& operator=(const DataErrors&) = delete;
  virtual ~DataErrors() = default;

  // Takes the error over; false (and nothing kept) for null.
  bool Add(DataError* error);
  std::size_t GetCount() const { return m_errors.size(); }
  // Whether an error of a severity in the mask is held; an error of no known severity counts
  // under every mask, so that with DataErrorSeverity::All no error is overlooked.
  bool HasErrors(int32_t severityMask) const;
  // Each error's text with `fieldSeparator`, each followed by `errorSeparator`.
  std::string Format(const std::string& errorSeparator, const std::string& fieldSeparator) const;

  // Writes Format to the file at `path`, replacing it. Only when IsDataModuleLogErrorSet;
  // false otherwise and when the file cannot be written.
  bool WriteLogFile(const std::string& path, const std::string& errorSeparator,
                    const std::string& fieldSeparator) const;
  // The log of the file just read: written when there are errors, and an old one removed when
  // there are none. Both only when IsDataModuleLogErrorSet: without it no file beside the
  // source is touched. A folder at `path` is never touched.
  bool UpdateLogFile(const std::string& path, const std::string& errorSeparator,
                     const std::string& fieldSeparator) const;
  // Sends the errors, framed and headed by `name`, to the debug output; nothing when empty.
  bool LogToDebugger(const std::string& name, const std::string& fieldSeparator) const;
  bool LogToDebugger(const std::string& name, const std::string& fieldSeparator,
                     ZDDebuggerString& record) const;

 private:
  std::vector<std::unique_ptr<DataError>> m_errors;
};

}  // namespace DataModule
}  // namespace ZenaraDental
