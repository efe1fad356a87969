// The configuration facade over the per-user and machine-wide files, and the string, number
// and unit helpers.
#include "AppCoreTestSupport.h"
#include "TestData.h"
#include "WithoutWriteOverride.h"

#include "appcore/config/MachineSettings.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/text/StringHelpers.h"
#include "appcore/text/Units.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <vector>

using namespace ZenaraDental;
using zdtest::ConfigTest;
using zdtest::ScopedCLocale;
using zdtest::StoredText;

TEST_F(ConfigTest, ValuesPersistAcrossRunsInTheUserFile) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  config->SetPath(wxS("/Units"));
  EXPECT_TRUE(config->WriteString(wxS("LengthUnit"), wxS("mil")));
  EXPECT_TRUE(config->WriteDouble(wxS("/Numbers/Big"), 1234567.0));
  EXPECT_TRUE(config->WriteDouble(wxS("/Numbers/Tenth"), 0.1));
  // Flushed at once: the file holds the value before the instance goes.
  EXPECT_NE(UserFileText().find("LengthUnit=mil"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(VoruzoConfig::UserFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "settings file readable by others";

  Restart();
  config = VoruzoConfig::GetInstance();
  config->SetPath(wxS("/Units"));
  wxString text;
  EXPECT_TRUE(config->ReadString(wxS("LengthUnit"), &text));
  EXPECT_EQ(text, wxS("mil"));
  double value = -1;
  EXPECT_TRUE(config->ReadDouble(wxS("/Numbers/Big"), &value));
  EXPECT_EQ(value, 1234567.0);  // exact, not rounded to six digits
  EXPECT_TRUE(config->ReadDouble(wxS("/Numbers/Tenth"), &value));
  EXPECT_EQ(value, 0.1);
  // Absent values leave the output untouched.
  text = wxS("keep");
  value = 42;
  EXPECT_FALSE(config->ReadString(wxS("Missing"), &text));
  EXPECT_FALSE(config->ReadDouble(wxS("Missing"), &value));
  EXPECT_EQ(text, wxS("keep"));
  EXPECT_EQ(value, 42);
}

TEST_F(ConfigTest, NumbersAreWrittenInTheCLocaleAndReadWithEitherSeparator) {
  ScopedCLocale german("de_DE.UTF-8");
  if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  const double values[] = {0.1, -2.5e-300, 1e300, 3.141592653589793, 123456789012.0};
  config->SetPath(wxS("/N"));
  for (int i = 0; i < 5; ++i) config->WriteDouble(wxString::Format("v%d", i), values[i]);
  EXPECT_NE(UserFileText().find("v0=0.1"), std::string::npos);
  config->WriteString(wxS("comma"), wxS("2,75"));
  config->WriteString(wxS("letters"), wxS("abc"));
  Restart();
  config = VoruzoConfig::GetInstance();
  config->SetPath(wxS("/N"));
  for (int i = 0; i < 5; ++i) {
    double v = 0;
    EXPECT_TRUE(config->ReadDouble(wxString::Format("v%d", i), &v));
    EXPECT_EQ(v, values[i]);
  }
  double v = 7;
  EXPECT_TRUE(config->ReadDouble(wxS("comma"), &v));
  EXPECT_EQ(v, 2.75);
  v = 7;
  EXPECT_FALSE(config->ReadDouble(wxS("letters"), &v));
  EXPECT_EQ(v, 7);
}

TEST_F(ConfigTest, MachineWideFileIsAReadOnlyFallback) {
  WriteMachineFile("[Application]\nEasy Mode=0\nOther=machine\n");
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  config->SetPath(wxS("/Application"));
  wxString text;
  EXPECT_TRUE(config->ReadString(wxS("Easy Mode"), &text));
  EXPECT_EQ(text, wxS("0"));
  EXPECT_TRUE(config->WriteString(wxS("Easy Mode"), wxS("1")));
  EXPECT_TRUE(config->ReadString(wxS("Easy Mode"), &text));
  EXPECT_EQ(text, wxS("1"));
  // Only the user's value is written to the user's file; the machine file is untouched.
  EXPECT_EQ(UserFileText().find("Other"), std::string::npos);
  EXPECT_NE(zdtest::ReadFileBytes(m_machineDir + "/ZEDIDU/Morvantis.conf").find("Easy Mode=0"),
            std::string::npos);
}

TEST_F(ConfigTest, DeleteGroupAndFreshInstance) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  EXPECT_TRUE(config->WriteString(wxS("/G/a"), wxS("1")));
  EXPECT_TRUE(config->WriteString(wxS("/G/Sub/b"), wxS("2")));
  EXPECT_TRUE(config->DeleteGroup(wxS("/G")));
  wxString text;
  EXPECT_FALSE(config->ReadString(wxS("/G/a"), &text));
  EXPECT_FALSE(config->ReadString(wxS("/G/Sub/b"), &text));
  VoruzoConfig::DeleteInstance();
  config = VoruzoConfig::GetInstance();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->WriteString(wxS("/H/a"), wxS("x")));
  EXPECT_TRUE(config->ReadString(wxS("/H/a"), &text));
  EXPECT_EQ(UserFileText().find("[G"), std::string::npos);
}

// A user's file that cannot be taken as settings is moved aside, never over a file kept before,
// and the store starts on no values (the program's defaults); the next write makes a new file
// and leaves the kept one as it was. A file of gigabytes (sparse: a damaged disk's or a runaway
// writer's) is set aside unread; NUL bytes, lines that are no settings and a group given twice
// (which stopped the start with the toolkit's assertion box) are told apart.
TEST_F(ConfigTest, AUserFileThatIsNoSettingsIsSetAsideAndTheStoreStartsOnNoValues) {
  const std::string user = VoruzoConfig::UserFile();
  ASSERT_EQ(::mkdir((m_userDir + "/ZEDIDU").c_str(), 0700), 0);
  const std::string values = "[Units]\nLengthUnit=mil\n";
  struct Case {
    const char* name;
    std::string text;
    uint64_t size;  // the file's size, past its text (sparse); 0: the text's
    const char* reason;
  };
  const Case cases[] = {
      {"gigabytes", values, uint64_t(2) << 30,
       "it is larger than 1 MB, more than any settings file holds"},
      {"NUL bytes", values + std::string(4096, '\0'), 0,
       "it holds NUL bytes, which no settings file holds"},
      {"no settings", values + "A note, no value\n[Units\n", 0,
       "2 of its lines are no group, value or comment"},
      {"a group twice", values + "[Other]\nx=1\n[Units]\nAngleUnit=deg\n", 0,
       "it gives a group more than once"},
  };
  std::vector<std::string> kept;
  for (const Case& c : cases) {
    Restart();
    zdtest::WriteFileBytes(user, c.text);
    if (c.size != 0) std::filesystem::resize_file(user, c.size);
    struct stat before;
    ASSERT_EQ(::stat(user.c_str(), &before), 0);
    VoruzoConfig* config = VoruzoConfig::GetInstance();
    const std::string name =
        user + ".damaged" + (kept.empty() ? std::string() : "-" + std::to_string(kept.size() + 1));
    EXPECT_EQ(std::string(config->SetAsideNotice().utf8_str()),
              "The settings file " + user + " was set aside: " + c.reason + ". It is kept as " +
                  name + ", and the program starts on its default settings.")
        << c.name;
    EXPECT_EQ(StoredText(wxS("/Units/LengthUnit")), wxString()) << c.name;
    struct stat moved;
    ASSERT_EQ(::stat(name.c_str(), &moved), 0) << c.name;
    EXPECT_EQ(moved.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(moved.st_size, before.st_size) << c.name;
    kept.push_back(name);

    EXPECT_TRUE(config->WriteString(wxS("/Units/LengthUnit"), wxS("mm"))) << c.name;
    EXPECT_EQ(UserFileText(), "[Units]\nLengthUnit=mm\n") << c.name;
    struct stat written;
    ASSERT_EQ(::stat(user.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0077, 0u) << c.name << ": the new file is readable by others";
    Restart();
    EXPECT_TRUE(VoruzoConfig::GetInstance()->SetAsideNotice().empty()) << c.name;
    EXPECT_EQ(StoredText(wxS("/Units/LengthUnit")), wxS("mm")) << c.name;
  }
  // Every file set aside is still there as it was.
  for (size_t i = 0; i < kept.size(); ++i) {
    if (cases[i].size != 0)
      EXPECT_EQ(std::filesystem::file_size(kept[i]), cases[i].size) << kept[i];
    else
      EXPECT_EQ(zdtest::ReadFileBytes(kept[i]), cases[i].text) << kept[i];
  }
}

// A file that cannot be moved aside is left in its place, and nothing is written over it: the
// store runs on no values and says so. (The moved name is made one character past the longest
// path the system takes, which stops a rename even for the super-user.)
TEST_F(ConfigTest, AUserFileThatIsNoSettingsAndCannotBeMovedIsNeverWrittenOver) {
  std::string folder = m_userDir;
  const std::string tail = "/ZEDIDU/Morvantis.conf";
  while (folder.size() + tail.size() + 201 < PATH_MAX - 8) folder += "/" + std::string(199, 'd');
  folder += "/" + std::string(PATH_MAX - 8 - folder.size() - tail.size() - 1, 'e');
  std::filesystem::create_directories(folder + "/ZEDIDU");
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  Restart();
  const std::string user = VoruzoConfig::UserFile();
  ASSERT_EQ(user.size(), size_t(PATH_MAX - 8));
  const std::string damaged = "[Units]\nLengthUnit=mil\n" + std::string(64, '\0');
  zdtest::WriteFileBytes(user, damaged);
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  EXPECT_EQ(std::string(config->SetAsideNotice().utf8_str()),
            "The settings file " + user +
                " cannot be read: it holds NUL bytes, which no settings file holds. It could not "
                "be moved aside (File name too long): the program runs on its default settings "
                "and keeps none of this session's.");
  EXPECT_EQ(StoredText(wxS("/Units/LengthUnit")), wxString());
  EXPECT_FALSE(config->WriteString(wxS("/Units/LengthUnit"), wxS("mm")));
  EXPECT_EQ(StoredText(wxS("/Units/LengthUnit")), wxS("mm"));  // for this session
  VoruzoConfig::DeleteInstance();
  EXPECT_EQ(zdtest::ReadFileBytes(user), damaged);
}

// A settings file the system does not let be read this time (here one its user may not read) is
// no damaged file: it stays where it is, unmoved and never written over, the program running on
// its defaults and saying why.
TEST_F(ConfigTest, AUserFileThatCannotBeReadNowStaysWhereItIs) {
  const std::string user = VoruzoConfig::UserFile();
  const std::string kept = "[Units]\nLengthUnit=mil\n";
  zdtest::WriteFileBytes(user, kept);
  ASSERT_EQ(::chmod(user.c_str(), 0), 0);
  const int status = zdtest::RunWithoutPermissionOverrides({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}, [&] {
    VoruzoConfig::DeleteInstance();
    VoruzoConfig* config = VoruzoConfig::GetInstance();
    const std::string notice(config->SetAsideNotice().utf8_str());
    const bool said = notice == "The settings file " + user +
                                    " cannot be read: it cannot be opened (Permission denied). The "
                                    "program runs on its default settings and keeps none of this "
                                    "session's.";
    const bool unwritten = !config->WriteString(wxS("/Units/LengthUnit"), wxS("mm"));
    VoruzoConfig::DeleteInstance();
    return said && unwritten ? 0 : 1;
  });
  ASSERT_NE(status, zdtest::kWriteOverrideKept) << "the rights to read through permissions stay";
  EXPECT_EQ(status, 0);
  ASSERT_EQ(::chmod(user.c_str(), 0600), 0);
  EXPECT_EQ(zdtest::ReadFileBytes(user), kept);
  EXPECT_FALSE(std::filesystem::exists(user + ".damaged"));
}

TEST_F(ConfigTest, InstallerSettingsComeFromTheMachineFolder) {
  wxString text = wxS("keep");
  EXPECT_FALSE(ReadMachineSetting(wxS("Morvantis/ViewOrientation"), wxS("FrontToBack"), &text));
  EXPECT_EQ(text, wxS("keep"));
  WriteInstallerFile("AppDataPath=/srv/data\n[Morvantis]\nTemplateDir=/srv/t\n"
                     "[Morvantis/ViewOrientation]\nFrontToBack=0\n");
  EXPECT_TRUE(ReadMachineSetting(wxS(""), wxS("AppDataPath"), &text));
  EXPECT_EQ(text, wxS("/srv/data"));
  EXPECT_TRUE(ReadMachineSetting(wxS("Morvantis"), wxS("TemplateDir"), &text));
  EXPECT_EQ(text, wxS("/srv/t"));
  EXPECT_TRUE(ReadMachineSetting(wxS("Morvantis/ViewOrientation"), wxS("FrontToBack"), &text));
  EXPECT_EQ(text, wxS("0"));
  EXPECT_FALSE(ReadMachineSetting(wxS("Morvantis/ViewOrientation"), wxS("HeadToFeet"), &text));
}

TEST(StringHelpers, Conversions) {
  const wxString cafe = wxString::FromUTF8("Caf\xc3\xa9");
  EXPECT_EQ(ToStdString(cafe), "Caf\xc3\xa9");
  EXPECT_EQ(ToWxString(std::string("Caf\xc3\xa9")), cafe);
  EXPECT_EQ(ToStdStringAscii(cafe), "Caf_");
  EXPECT_EQ(ToWxString(std::string("a\0b", 3)).length(), 3u);
  EXPECT_EQ(ToWxString("a\0b").length(), 1u);
  EXPECT_TRUE(ToWxString(std::string("\xff\xfe")).empty());
}

TEST(StringHelpers, StringToDoubleUnderBothLocales) {
  for (const char* name : {"C", "de_DE.UTF-8"}) {
    ScopedCLocale locale(name);
    if (!locale.ok()) continue;
    SCOPED_TRACE(name);
    double v = 0;
    EXPECT_TRUE(StringToDouble(wxString(wxS("3,5")), &v));
    EXPECT_EQ(v, 3.5);
    EXPECT_TRUE(StringToDouble(wxString(wxS("3.5")), &v));
    EXPECT_EQ(v, 3.5);
    EXPECT_TRUE(StringToDouble(wxString(wxS("-1e3")), &v));
    EXPECT_EQ(v, -1000.0);
    // What is not a finite number as the program writes one leaves the value as it was: no
    // half-read number, no NaN, no infinity, no hexadecimal.
    for (const char* bad : {"1,234.5", "", "abc", "1e999", " -1e3", "1 ", "1.5abc", "nan", "inf",
                            "infinity", "0x1p3"}) {
      v = -7.0;
      EXPECT_FALSE(StringToDouble(wxString(bad), &v)) << bad;
      EXPECT_EQ(v, -7.0) << bad;
    }
    EXPECT_EQ(FormatNumber(0.1), wxS("0.1"));
    EXPECT_EQ(FormatNumber(1234567.0), wxS("1234567"));
    EXPECT_EQ(FormatShortNumber(123.4567), wxS("123.457"));
  }
}

TEST(Units, ExactFactorsAndDisplayForms) {
  EXPECT_EQ(GetInchPerMillimetre(), 1.0 / 25.4);
  struct Case {
    int unit;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, 0.25, "250 \xc2\xb5m"}, {0, 0.9999, "999 \xc2\xb5m"}, {0, 12.34, "12.3 mm"},
      {2, 0.25, "250 mil"},        {2, 0.9996, "1000 mil"},      {2, 1.234, "1.23 in"},
      {2, 123.4, "123 in"},        {1, 12.9, "12 mil"},          {5, 3.7, "3 UnDef"},
      {0, -1.0, ""},               {1, -0.1, ""},                {2, -5.0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatLength(c.unit, c.value), wxString::FromUTF8(c.text)) << c.unit << " " << c.value;
  // A voxel size held in single precision reads as the file gave it.
  for (const float spacing : {0.7f, 0.3f, 0.15f, 0.076f})
    EXPECT_EQ(FormatLength(0, spacing),
              wxString::Format(wxS("%d \u00B5m"), static_cast<int>(std::lround(spacing * 1000.0))))
        << spacing;
  // 25.4 mm is exactly 1000 mil and 1 inch.
  EXPECT_EQ(FormatLength(1, MillimetresToUnit(1, 25.4)), wxS("1000 mil"));
  EXPECT_EQ(FormatLength(2, MillimetresToUnit(2, 25.4)), wxS("1 in"));
  EXPECT_EQ(FormatLength(1, MillimetresToUnit(1, 2.54)), wxS("100 mil"));

  // The note form: three significant digits, below 1 mm or 1 inch in their thousandths unless
  // those round to a whole one; never an exponent.
  const Case notes[] = {
      {0, 0.197, "197 \xc2\xb5m"}, {0, 0.0505, "50.5 \xc2\xb5m"}, {0, 0.9997, "1 mm"},
      {0, 1.97, "1.97 mm"},        {0, 5.0, "5 mm"},              {0, 9.996, "10 mm"},
      {0, 1234.4, "1234 mm"},      {1, 7.756, "7.76 mil"},        {1, 1772.4, "1772 mil"},
      {2, 0.0787, "78.7 mil"},     {2, 1.234, "1.23 in"},         {0, 0.0, "0 \xc2\xb5m"},
      {1, -0.1, ""},
  };
  for (const Case& c : notes)
    EXPECT_EQ(FormatNoteLength(c.unit, c.value), wxString::FromUTF8(c.text)) << c.unit << " " << c.value;
}
