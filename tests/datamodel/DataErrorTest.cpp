/*
 * Checks how data errors turn into text, how a list formats and filters them, and how the list
 * reaches the debug channel and log files. Errors from a small subclass are added to a list, which
 * joins their texts with the separators it is given. Debug output is captured in memory, while log
 * files go to a temporary folder. File logging depends on an environment variable, which is
 * process-wide state, so the tests change it through a scoped helper that puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempFiles.h"
#include "TestData.h"
#include "datamodel/DataError.h"
#include "datamodel/FileUtils.h"
#include "image/ZDDebuggerString.h"

using namespace ZenaraDental::DataModule;

namespace {

// An adapter's error class: what it adds follows the base text.
class AttributeError : public DataError {
 public:
  AttributeError(int32_t severity, int32_t code, const std::string& attribute)
      : m_attribute(attribute) {
    // The base is default-constructed first, so severity and code are filled in here.
    Init(severity, code);
  }
  std::string ToString(const std::string& separator) const override {
    return DataError::ToString(separator) + separator + m_attribute;
  }

 private:
  std::string m_attribute;
};

// Sets or removes "DataModuleLogError" for one test and restores it afterwards.
class LogSwitch {
 public:
  explicit LogSwitch(const char* value) {
    // The old value is copied into a string because the pointer from getenv may become invalid
    // once the variable changes. The flag tells a variable that was empty from one that did not
    // exist.
    if (const char* old = std::getenv(kName)) m_old = old, m_had = true;
    if (value)
      setenv(kName, value, 1);
    else
      unsetenv(kName);
  }
  ~LogSwitch() {
    if (m_had)
      setenv(kName, m_old.c_str(), 1);
    else
      unsetenv(kName);
  }

 private:
  static constexpr const char* kName = "DataModuleLogError";
  std::string m_old;
  bool m_had = false;
};

class CapturedRecord : public ZDDebuggerString {
 public:
  CapturedRecord() : ZDDebuggerString("", -1, "") {}
  std::string text;

 protected:
  // Captures whatever the debug channel's switch says.
  bool IsEnabled() const override { return true; }
  // Output may arrive in several pieces; appending them in order rebuilds the whole record.
  void Output(const std::string& piece) override { text += piece; }
};

// The order of adding matters: the expected texts below list the Error before the Warning.
DataErrors& TwoErrors(DataErrors& errors) {
  errors.Add(new AttributeError(DataErrorSeverity::Error, DataErrorCode::AttributeMissing,
                                "(0028,0010)"));
  errors.Add(new AttributeError(DataErrorSeverity::Warning, DataErrorCode::WrongValue,
                                "(0028,0030)"));
  return errors;
}

}  // namespace

TEST(DataErrorTest, SeverityAndCodeTexts) {
  // 3 and 7 are sums of the known values 1, 2 and 4; a combination has no text of its own.
  const struct {
    int32_t severity;
    const char* text;
  } severities[] = {{1, "Error"}, {2, "Warning"}, {4, "Info"},
                    {0, "Unknown"}, {3, "Unknown"}, {7, "Unknown"}};
  for (const auto& c : severities)
    EXPECT_EQ(DataErrorStatics::GetSeverityText(c.severity), c.text) << c.severity;

  // The index is the code. Entries 0 and 8 lie just outside the known range 1 to 7.
  const char* const codes[] = {"Unknown",   "AttributeMissing",  "AttributeMissingEmptyUsed",
                               "AttributeMissingDefaultUsed",    "WrongValue",
                               "IncompatibleValue", "NotImplementedYet", "BadArgument",
                               "Unknown"};
  for (int32_t code = 0; code <= 8; ++code)
    EXPECT_EQ(DataErrorStatics::GetCodeText(code), codes[code]) << code;
  EXPECT_EQ(DataErrorStatics::GetCodeText(-1), "Unknown");

  EXPECT_EQ(DataError().ToString("\t"), "Unknown\tUnknown");
  EXPECT_EQ(AttributeError(1, 1, "(0010,0010)").ToString("\t"),
            "Error\tAttributeMissing\t(0010,0010)");
}

TEST(DataErrorTest, ListsFormatInOrderAndCountEveryError) {
  DataErrors errors;
  // A null error is refused and leaves the list empty, as the next two checks show.
  EXPECT_FALSE(errors.Add(nullptr));
  EXPECT_FALSE(errors.HasErrors(DataErrorSeverity::All));
  EXPECT_EQ(errors.Format("\n", "\t"), "");

  TwoErrors(errors);
  EXPECT_EQ(errors.GetCount(), 2u);
  // The line separator follows each error, the last one included, and the attribute comes from the
  // overridden ToString.
  EXPECT_EQ(errors.Format("\n", "\t"),
            "Error\tAttributeMissing\t(0028,0010)\nWarning\tWrongValue\t(0028,0030)\n");
  EXPECT_TRUE(errors.HasErrors(DataErrorSeverity::All));
  EXPECT_TRUE(errors.HasErrors(DataErrorSeverity::Warning));
  EXPECT_FALSE(errors.HasErrors(DataErrorSeverity::Info));

  // An error of no known severity is never overlooked.
  DataErrors odd;
  odd.Add(new DataError());
  EXPECT_TRUE(odd.HasErrors(DataErrorSeverity::All));
}

TEST(DataErrorTest, DebugOutputFramesTheErrors) {
  DataErrors errors;
  CapturedRecord empty;
  // An empty list succeeds without writing even the frame.
  EXPECT_TRUE(errors.LogToDebugger("/data/a.dcm", "\t", empty));
  EXPECT_EQ(empty.text, "");

  TwoErrors(errors);
  CapturedRecord record;
  EXPECT_TRUE(errors.LogToDebugger("/data/a.dcm", "\t", record));
  const std::string rule(164, '-');
  EXPECT_EQ(record.text, "\n" + rule + "\nData errors for '/data/a.dcm'\n" +
                             "\tError\tAttributeMissing\t(0028,0010)\n" +
                             "\tWarning\tWrongValue\t(0028,0030)\n" + rule + "\n\n");
  EXPECT_TRUE(errors.LogToDebugger("/data/a.dcm", "\t"));
}

TEST(DataErrorTest, LogFilesAreWrittenOnlyWhenTheEnvironmentAsks) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string log = dir + "/image.dcm.log";
  DataErrors errors;
  TwoErrors(errors);

  {
    // Each switch has its own block, so the first restores the environment before the second reads
    // it.
    LogSwitch off(nullptr);
    EXPECT_FALSE(IsDataModuleLogErrorSet());
    EXPECT_FALSE(errors.WriteLogFile(log, "\n", "\t"));
    EXPECT_FALSE(errors.UpdateLogFile(log, "\n", "\t"));
    EXPECT_FALSE(FileExists(log));
  }
  {
    LogSwitch on("");  // only the variable's existence counts
    EXPECT_TRUE(IsDataModuleLogErrorSet());
    // The old text is longer than the new one, so a write that did not truncate would leave a tail
    // behind.
    zdtest::WriteFile(log, "an older and much longer log text that must not survive");
    EXPECT_TRUE(errors.UpdateLogFile(log, "\n", "\t"));
    EXPECT_EQ(zdtest::ReadFileBytes(log), errors.Format("\n", "\t"));
    // The missing folder is not created; the write reports failure.
    EXPECT_FALSE(errors.WriteLogFile(dir + "/missing/image.dcm.log", "\n", "\t"));
  }
}

TEST(DataErrorTest, OldLogFilesAreRemovedOnlyWhenTheEnvironmentAsks) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string log = dir + "/image.dcm.log";
  const DataErrors none;

  {
    // Without the variable a file of that name may be anybody's: it stays.
    LogSwitch off(nullptr);
    zdtest::WriteFile(log, "kept");
    // With no errors there is nothing to write, so the call succeeds even while logging is off,
    // unlike the list with errors in the test above.
    EXPECT_TRUE(none.UpdateLogFile(log, "\n", "\t"));
    EXPECT_EQ(zdtest::ReadFileBytes(log), "kept");
  }
  {
    LogSwitch on("1");
    // For an empty list, updating means deleting the stale log.
    EXPECT_TRUE(none.UpdateLogFile(log, "\n", "\t"));
    EXPECT_FALSE(FileExists(log));
    EXPECT_TRUE(none.UpdateLogFile(log, "\n", "\t"));  // nothing left to remove
    // A folder of that name is never touched.
    EXPECT_TRUE(none.UpdateLogFile(dir, "\n", "\t"));
    EXPECT_TRUE(DirectoryExists(dir));
  }
}
