// Language catalogues built with msgfmt in a temporary folder: the languages offered, with the
// two-letter fallback, the display table, language selection and translated keyword labels.
#include "AppCoreTestSupport.h"

#include "ScopedEnv.h"
#include "TestData.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/lang/Localisation.h"
#include "appcore/params/VoruzoParamUnits.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using namespace ZenaraDental;
using zdtest::ConfigTest;

namespace {

bool HaveMsgfmt() { return std::system("msgfmt --version > /dev/null 2>&1") == 0; }

// Compiles a catalogue with the given translations into folder/name.mo.
void BuildCatalogue(const std::string& folder, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
  std::system(("mkdir -p '" + folder + "'").c_str());
  const std::string po = folder + "/" + name + ".po";
  std::ofstream out(po);
  out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  for (const auto& [id, text] : entries)
    out << "msgid \"" << id << "\"\nmsgstr \"" << text << "\"\n\n";
  out.close();
  ASSERT_EQ(std::system(("msgfmt -o '" + folder + "/" + name + ".mo' '" + po + "'").c_str()), 0);
}

class LocalisationTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    if (!HaveMsgfmt()) GTEST_SKIP() << "msgfmt (gettext) not installed";
    m_base = zdtest::MakeTempDir();
    // The toolkit's catalogue search list is process-wide and only grows: the folders of earlier
    // tests stay in it, ahead of this one's. A catalogue name of this test's own is found in this
    // test's folder only.
    static int instance = 0;
    m_domain = "LocalisationTest" + std::to_string(++instance);
    const std::string languages = m_base + "/languages";
    BuildCatalogue(languages + "/fr", m_domain,
                   {{"@LengthUnit", "Unit\xc3\xa9 de longueur"}, {"Axial", "Axiale"}});
    BuildCatalogue(languages + "/de_DE/LC_MESSAGES", m_domain,
                   {{"@LengthUnit", "L\xc3\xa4ngeneinheit"}, {"@Axial", "Axial (Ansicht)"}});
  }
  void TearDown() override {
    DestroyLocale();
    ConfigTest::TearDown();
  }
  wxString Domain() const { return wxString::FromUTF8(m_domain.c_str()); }
  std::string m_base;
  std::string m_domain;
};

}  // namespace

TEST(LanguageTable, DisplayNames) {
  bool known = false;
  EXPECT_EQ(GetLanguageDisplayName(wxS("fr_FR"), &known), wxString::FromUTF8("Fran\xc3\xa7" "ais (French)"));
  EXPECT_TRUE(known);
  EXPECT_EQ(GetLanguageDisplayName(wxS("en")), wxS("English"));
  EXPECT_EQ(GetLanguageDisplayName(wxS("en_US")), wxS("English (U.S)"));
  EXPECT_TRUE(GetLanguageDisplayName(wxS("he_IL")).StartsWith(wxString::FromUTF8("\xd7\xa2")));
  EXPECT_NE(GetLanguageDisplayName(wxS("he_IL")).Find(wxUniChar(0x200F)), wxNOT_FOUND);
  EXPECT_EQ(GetLanguageDisplayName(wxS("FR_fr"), &known), wxString());
  EXPECT_FALSE(known);
}

TEST_F(LocalisationTest, OffersTheSystemLanguageOnlyWithEveryCatalogue) {
  InitTranslations(wxString::FromUTF8(m_base.c_str()), Domain(), wxS("languages"));
  EXPECT_TRUE(HasCatalogues(wxS("fr_FR")));  // the two-letter folder serves it
  EXPECT_TRUE(HasCatalogues(wxS("de_DE")));
  EXPECT_FALSE(HasCatalogues(wxS("it_IT")));
  DestroyLocale();

  // The language list, read through the default language of each system language.
  const struct {
    const char* system;
    std::vector<wxString> catalogues;
    const char* expected;
  } cases[] = {
      {"fr_FR.UTF-8", {Domain()}, "fr_FR"},
      {"de_DE.UTF-8", {Domain()}, "de_DE"},
      {"it_IT.UTF-8", {Domain()}, "en"},  // no Italian catalogue
      {"fr_FR.UTF-8", {}, "en"},                         // no catalogue names: English only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    zdtest::ScopedEnv language("LC_ALL", c.system);
    if (wxLocale::GetSystemLanguage() == wxLANGUAGE_UNKNOWN ||
        wxLocale::GetSystemLanguage() == wxLANGUAGE_DEFAULT)
      GTEST_SKIP() << "the system language does not follow LC_ALL here";
    InitTranslations(wxString::FromUTF8(m_base.c_str()), c.catalogues, wxS("languages"));
    DestroyLocale();
    EXPECT_EQ(GetDefaultLanguageCode(), wxString::FromUTF8(c.expected));
  }
}

TEST_F(LocalisationTest, SelectedLanguageTranslatesLabelsAndKeepsNumbersInTheCLocale) {
  InitTranslations(wxString::FromUTF8(m_base.c_str()), Domain(), wxS("languages"));
  if (!SelectLanguage(wxS("de_DE"))) GTEST_SKIP() << "German locale not usable here";
  EXPECT_EQ(GetCurrentLanguageCode(), wxS("de_DE"));
  EXPECT_EQ(Keywords::Units::LengthUnit.GetLabel(), wxString::FromUTF8("L\xc3\xa4ngeneinheit"));
  EXPECT_EQ(Keywords::Colors::Crop1.GetLabel(), wxS("@Crop1"));  // no entry: the id itself
  EXPECT_EQ(Keywords::Colors::Axial.GetLabel(), wxS("Axial"));   // "Axial" is not "@Axial"
  EXPECT_EQ(GetViewKindKeyword(4), wxS("Axial"));
  VoruzoParamUnits mil;
  mil.SetUnit(1);
  EXPECT_EQ(mil.ToString(), wxString::FromUTF8("L\xc3\xa4ngeneinheit : mil"));
  // Stored numbers stay in the C locale while the German locale is current.
  VoruzoConfig::GetInstance()->WriteDouble(wxS("/N/v"), 2.5);
  EXPECT_NE(UserFileText().find("v=2.5"), std::string::npos);

  EXPECT_TRUE(SelectLanguage(wxS("fr")));
  EXPECT_EQ(Keywords::Units::LengthUnit.GetLabel(), wxString::FromUTF8("Unit\xc3\xa9 de longueur"));
  EXPECT_EQ(Keywords::Colors::Axial.GetLabel(), wxS("Axiale"));
  DestroyLocale();
  EXPECT_EQ(Keywords::Units::LengthUnit.GetLabel(), wxS("@LengthUnit"));
}

TEST_F(LocalisationTest, DefaultLanguageFollowsTheSystem) {
  const char* previous = std::getenv("LANG");
  const std::string saved = previous != nullptr ? previous : "";
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "de_DE.UTF-8", 1);
  InitTranslations(wxString::FromUTF8(m_base.c_str()), Domain(), wxS("languages"));
  EXPECT_EQ(GetDefaultLanguageCode(), wxS("de_DE"));
  ::setenv("LANG", "it_IT.UTF-8", 1);
  EXPECT_EQ(GetDefaultLanguageCode(), wxS("en"));
  if (saved.empty())
    ::unsetenv("LANG");
  else
    ::setenv("LANG", saved.c_str(), 1);
}
