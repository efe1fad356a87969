// Application-wide parameters: unit, colours, expert switches, easy mode, view orientation,
// context and window geometry, against the configuration files.
#include "AppCoreTestSupport.h"

#include "appcore/params/VoruzoParamAdvance.h"
#include "appcore/params/VoruzoParamApplication.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamContext.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "appcore/params/VoruzoParamWnd.h"

using namespace ZenaraDental;
using zdtest::ConfigTest;

namespace {

}  // namespace

// Expects units 0 and 2 to be stored as "mm" and "in", and an unknown text to load as unit 3.
TEST_F(ConfigTest, UnitsSingleValue) {
  VoruzoParamUnits units;
  // Load reports false because nothing is stored yet, and the unit stays at its default.
  EXPECT_FALSE(units.Load(wxString()));
  EXPECT_EQ(units.GetUnit(), 0);
  // Single-value order: nothing stored means the default is written.
  EXPECT_TRUE(units.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/Units/LengthUnit")), wxS("mm"));
  // The stored text already matches, so this second save reports that it wrote nothing.
  EXPECT_FALSE(units.Save(wxString()));
  units.SetUnit(2);
  EXPECT_TRUE(units.Save(wxString()));
  // Drops the live configuration, so that the next Load has to read what reached the file.
  Restart();
  VoruzoParamUnits loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_EQ(loaded.GetUnit(), 2);
  EXPECT_EQ(loaded.ToString(), wxS("@LengthUnit : in"));
  // An unknown unit does not make Load fail; it shows only in the unit number and in the "UnDef"
  // text.
  VoruzoConfig::GetInstance()->WriteString(wxS("/Units/LengthUnit"), wxS("cm"));
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_EQ(loaded.GetUnit(), 3);
  EXPECT_EQ(loaded.ToString(), wxS("@LengthUnit : UnDef"));
}

TEST_F(ConfigTest, ColoursSaveOnlyWhenChangedAndMapTheOldBackground) {
  VoruzoParamColors colours;
  // Unlike the units, untouched default colours are not written, which the count of 0 confirms.
  EXPECT_FALSE(colours.Save(wxString()));
  EXPECT_EQ(UserValueCount(), 0);
  colours.Set(VoruzoParamColors::Crop2, wxColour(10, 20, 30));
  EXPECT_TRUE(colours.Save(wxString()));
  // One changed colour writes the whole set of eight.
  EXPECT_EQ(UserValueCount(), 8);
  EXPECT_EQ(zdtest::StoredText(wxS("/Colors/Crop2")), wxS("rgb(10, 20, 30)"));
  Restart();
  VoruzoParamColors loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_TRUE(loaded == colours);

  VoruzoConfig* config = VoruzoConfig::GetInstance();
  // The same text goes under two keys: Background3D must come back as (32, 32, 32), while Axial
  // must keep (46, 51, 65).
  config->WriteString(wxS("/Colors/Background3D"), wxS("rgb(46, 51, 65)"));
  config->WriteString(wxS("/Colors/Axial"), wxS("rgb(46, 51, 65)"));
  // Colours are accepted in "#rrggbb" form as well as in the "rgb(...)" form that Save writes.
  config->WriteString(wxS("/Colors/Coronal"), wxS("#102030"));
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_TRUE(VoruzoParamColors::SameColour(loaded.Get(VoruzoParamColors::Background3D),
                                            wxColour(32, 32, 32)));
  EXPECT_TRUE(VoruzoParamColors::SameColour(loaded.Get(VoruzoParamColors::Axial),
                                            wxColour(46, 51, 65)));
  EXPECT_TRUE(VoruzoParamColors::SameColour(loaded.Get(VoruzoParamColors::Coronal),
                                            wxColour(0x10, 0x20, 0x30)));
  // Text that is no colour makes Load return false, and Sagittal then reads (1, 255, 192).
  config->WriteString(wxS("/Colors/Sagittal"), wxS("not a colour"));
  EXPECT_FALSE(loaded.Load(wxString()));
  EXPECT_TRUE(VoruzoParamColors::SameColour(loaded.Get(VoruzoParamColors::Sagittal),
                                            wxColour(1, 255, 192)));
  const wxString text = VoruzoParamColors().ToString();
  // The first entry carries no "@", unlike Crop1 further down, and no line break follows the last
  // one.
  EXPECT_TRUE(text.StartsWith(wxS("Background3D : ")));
  EXPECT_NE(text.Find(wxS("\n@Crop1 : ")), wxNOT_FOUND);
  EXPECT_FALSE(text.EndsWith(wxS("\n")));
}

TEST_F(ConfigTest, AdvanceFlags) {
  VoruzoParamAdvance advance;
  EXPECT_TRUE(advance.Get(VoruzoParamAdvance::UniqueInstance));
  // As with the colours, a save with nothing changed writes nothing.
  EXPECT_FALSE(advance.Save(wxString()));
  advance.Set(VoruzoParamAdvance::DraftMode, true);
  EXPECT_TRUE(advance.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/Advance/Draft Mode")), wxS("1"));
  // Only Draft Mode was set, yet the flags still at their defaults are stored along with it.
  EXPECT_EQ(zdtest::StoredText(wxS("/Advance/Unique Instance")), wxS("1"));
  EXPECT_EQ(zdtest::StoredText(wxS("/Advance/Debug Dialog")), wxS("0"));
  VoruzoConfig::GetInstance()->WriteString(wxS("/Advance/Debug Dialog"), wxS("no"));
  VoruzoParamAdvance loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_TRUE(loaded.Get(VoruzoParamAdvance::DebugDialog));  // only "0" is false
  EXPECT_TRUE(loaded.Get(VoruzoParamAdvance::DraftMode));
  const wxString text = loaded.ToString();
  EXPECT_TRUE(text.StartsWith(wxS("@Debug Dialog : true\n@Setting Page : false\n")));
  EXPECT_NE(text.Find(wxS("@Filters Tool : false")), wxNOT_FOUND);
  EXPECT_TRUE(text.EndsWith(wxS("@Draft Mode : true")));
}

// Checks the order of precedence: the user's own value, then the installer's, then the built-in
// default of true.
TEST_F(ConfigTest, EasyModeHonoursTheInstallerDefault) {
  EXPECT_TRUE(VoruzoParamApplication().IsEasyMode());
  WriteInstallerFile("[Morvantis/Application]\nEasy Mode=0\n");
  // The object is created after the installer file is written and picks up its 0 without a Load.
  VoruzoParamApplication application;
  EXPECT_FALSE(application.IsEasyMode());
  // Load succeeds on the installer value alone, as the user file holds no Easy Mode yet.
  EXPECT_TRUE(application.Load(wxString()));
  EXPECT_FALSE(application.IsEasyMode());
  VoruzoConfig::GetInstance()->WriteString(wxS("/Application/Easy Mode"), wxS("1"));
  EXPECT_TRUE(application.Load(wxString()));
  EXPECT_TRUE(application.IsEasyMode());
  EXPECT_EQ(application.ToString(), wxS("@Easy Mode : true\n"));
  // The value equals the one stored above, so there is nothing to save.
  EXPECT_FALSE(application.Save(wxString()));
  application.SetEasyMode(false);
  EXPECT_TRUE(application.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/Application/Easy Mode")), wxS("0"));
}

TEST_F(ConfigTest, ViewOrientationNeedsBothValues) {
  // Both values are the opposite of the built-in defaults, so the checks below can only pass if
  // the file was read.
  WriteInstallerFile("[Morvantis/ViewOrientation]\nFrontToBack=0\nHeadToFeet=1\n");
  VoruzoParamViewOrientation orientation;
  EXPECT_FALSE(orientation.IsFrontToBack());
  EXPECT_TRUE(orientation.IsHeadToFeet());
  // Empties the installer file, so that the missing FrontToBack cannot be taken from there.
  WriteInstallerFile("");
  VoruzoConfig::GetInstance()->WriteString(wxS("/ViewOrientation/HeadToFeet"), wxS("1"));
  // With one of the two values missing, Load fails and the stored HeadToFeet of 1 is ignored: both
  // return to their defaults, true and false.
  EXPECT_FALSE(orientation.Load(wxString()));
  EXPECT_TRUE(orientation.IsFrontToBack());
  EXPECT_FALSE(orientation.IsHeadToFeet());
  VoruzoConfig::GetInstance()->WriteString(wxS("/ViewOrientation/FrontToBack"), wxS("0"));
  EXPECT_TRUE(orientation.Load(wxString()));
  EXPECT_FALSE(orientation.IsFrontToBack());
  EXPECT_TRUE(orientation.IsHeadToFeet());
  EXPECT_EQ(orientation.ToString(), wxS("@FrontToBack : false\n@HeadToFeet : true\n"));
}

TEST_F(ConfigTest, ContextAndWindow) {
  VoruzoParamContext context;
  EXPECT_FALSE(context.Load(wxString()));
  context.SetFile(wxFileName(wxS("/data/patients/a.ctx")));
  EXPECT_TRUE(context.Save(wxString()));
  // Saving again without a change reports false.
  EXPECT_FALSE(context.Save(wxString()));
  // The ".." leads back to the same folder, so the comparison must look at the resolved path and
  // not at the text.
  context.SetFile(wxFileName(wxS("/data/patients/../patients/a.ctx")));
  EXPECT_FALSE(context.Save(wxString()));  // the same file
  Restart();
  VoruzoParamContext loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_EQ(loaded.GetFile().GetFullPath(), wxS("/data/patients/a.ctx"));
  EXPECT_EQ(loaded.ToString(), wxS("@Context : /data/patients/a.ctx"));

  VoruzoParamWnd wnd(10, 20, 300, 200, false);
  // The name passed to Save becomes a folder in the key, which keeps the geometry of each window
  // apart.
  EXPECT_TRUE(wnd.Save(wxS("Frame3D")));
  EXPECT_EQ(zdtest::StoredText(wxS("/Wnd Manager/Frame3D/w")), wxS("300"));
  VoruzoParamWnd loadedWnd;
  EXPECT_TRUE(loadedWnd.Load(wxS("Frame3D")));
  EXPECT_EQ(loadedWnd.m_height, 200);
  EXPECT_FALSE(loadedWnd.m_maximised);
  EXPECT_EQ(loadedWnd.ToString(),
            wxS("x : 10\ny : 20\nWidth : 300\nHeight : 200\nMaximised : false\n"));
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  // Writes four of the five values and leaves out "m".
  for (const char* key : {"x", "y", "w", "h"})
    config->WriteDouble(wxS("/Wnd Manager/Other/") + wxString(key), 5);
  // Load reports the gap but still takes over what it found, so m_x is 5. The object held false
  // from Frame3D, so the true below comes from this Load.
  EXPECT_FALSE(loadedWnd.Load(wxS("Other")));
  EXPECT_TRUE(loadedWnd.m_maximised);  // a missing "m" reads as maximised
  EXPECT_EQ(loadedWnd.m_x, 5);
}
