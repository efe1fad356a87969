// Easy and advanced access tables, the start-up mode, and the language entry point.
#include "../AppCoreTestSupport.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "appcore/lang/Localisation.h"
#include "appcore/lang/VoruzoLocalisation.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <cstdlib>
#include <fstream>

using namespace VoruzoCore;
using ZenaraDental::VoruzoLocalisation;

namespace {

// The controller is a singleton, so each test deletes it in TearDown; otherwise the mode one test
// sets would still hold in the next. Access() asks for the instance on every call, which lets a
// test go on after deleting it.
class AccessTest : public ::testing::Test {
 protected:
  void TearDown() override { AccessController::DeleteInstance(); }
  AccessController* Access() { return AccessController::GetInstance(); }
};

TEST_F(AccessTest, NothingAllowedWithoutAMode) {
  EXPECT_FALSE(Access()->HasPage(0));
  EXPECT_FALSE(Access()->IsAllowed(0, kFeatureSelect));
  // 2 is neither of the two modes: it is refused, and the pages stay empty.
  EXPECT_FALSE(Access()->SetMode(2));
  EXPECT_FALSE(Access()->HasPage(0));
}

TEST_F(AccessTest, ModeTables) {
  // id -> allowed in easy, allowed in advanced.
  const bool kTable[24][2] = {
      {1, 0}, {0, 1}, {1, 1}, {1, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1},
      {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1},
      {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 1}, {1, 1},
  };
  for (int mode : {kAccessEasy, kAccessAdvanced}) {
    ASSERT_TRUE(Access()->SetMode(mode));
    // The mode's value picks the column, so the constants must stay 0 and 1. Id 0 {1, 0} is
    // allowed in easy only, id 21 {0, 0} in neither, and the answer is the same on pages 0 to 2.
    for (unsigned id = 0; id < 24; ++id)
      for (int page : {0, 1, 2})
        EXPECT_EQ(Access()->IsAllowed(page, id), kTable[id][mode])
            << "mode " << mode << " page " << page << " id " << id;
    // Page numbers just outside 0 to 2, on both sides, are refused.
    EXPECT_FALSE(Access()->IsAllowed(3, kFeatureSelect));
    EXPECT_FALSE(Access()->IsAllowed(-1, kFeatureSegmentation));
    EXPECT_TRUE(Access()->HasPanel(0, kPanelExport));
    EXPECT_FALSE(Access()->HasPanel(0, 3));
    EXPECT_TRUE(Access()->IsAnyMeasureAllowed(0));
    EXPECT_TRUE(Access()->IsAnyArchAllowed(0));
  }
  // A second mode replaces the first.
  ASSERT_TRUE(Access()->SetMode(kAccessEasy));
  EXPECT_FALSE(Access()->IsAllowed(0, kFeatureAutoArch));
}

TEST_F(AccessTest, DeleteTwiceAndRecreate) {
  Access()->SetMode(kAccessAdvanced);
  AccessController::DeleteInstance();
  // Deleting with no instance left must do no harm: TearDown also deletes, whatever the test did.
  AccessController::DeleteInstance();
  EXPECT_FALSE(Access()->HasPage(0));  // a fresh, empty instance
}

TEST(LanguageCodes, ShortCodesStandForTheirCountry) {
  EXPECT_EQ(VoruzoLocalisation::NormaliseLanguageCode("fr"), "FR_FR");
  EXPECT_EQ(VoruzoLocalisation::NormaliseLanguageCode("FR"), "FR_FR");
  // "en" becomes EN_GB, so doubling the short code, as for "fr", is not enough. A code that names
  // its country keeps it and is only put in capitals.
  EXPECT_EQ(VoruzoLocalisation::NormaliseLanguageCode("En"), "EN_GB");
  EXPECT_EQ(VoruzoLocalisation::NormaliseLanguageCode("en_us"), "EN_US");
  EXPECT_EQ(VoruzoLocalisation::NormaliseLanguageCode("de_DE"), "DE_DE");
}

class LocalisationEntryTest : public zdtest::ConfigTest {
 protected:
  void TearDown() override {
    VoruzoLocalisation::DeleteInstance();
    ConfigTest::TearDown();
  }
};

TEST_F(LocalisationEntryTest, FrenchCatalogueIsChosenByItsShortCode) {
  if (std::system("msgfmt --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "msgfmt missing";
  const std::string base = zdtest::MakeTempDir();
  const std::string folder = base + "/languages/fr";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  // The temporary stream closes at the end of the statement, so the file is complete before msgfmt
  // reads it. The entry with the empty msgid is the catalogue's header, which declares the charset
  // of the accented bytes.
  std::ofstream(folder + "/DavozoRizovedod.po")
      << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      << "msgid \"Ready\"\nmsgstr \"Pr\xc3\xaat\"\n";
  ASSERT_EQ(std::system(("msgfmt -o '" + folder + "/DavozoRizovedod.mo' '" + folder +
                         "/DavozoRizovedod.po'")
                            .c_str()),
            0);
  VoruzoLocalisation* localisation = VoruzoLocalisation::GetInstance();
  // Init takes the folder that holds "languages", not the catalogue's own.
  localisation->Init(wxString::FromUTF8(base.c_str()));
  localisation->SetLanguage("fr");
  EXPECT_TRUE(localisation->GetLanguage().Upper().StartsWith("FR")) << localisation->GetLanguage();
  EXPECT_EQ(wxGetTranslation("Ready"), wxString::FromUTF8("Pr\xc3\xaat"));
  // A language without catalogue falls back to the system language (not French).
  localisation->SetLanguage("xx_YY");
  // Fails only if the language is still French and "Ready" is still translated; wxGetTranslation
  // gives back the source text when it finds no translation.
  EXPECT_FALSE(localisation->GetLanguage().Upper().StartsWith("FR") &&
               wxGetTranslation("Ready") != "Ready");
}

}  // namespace
