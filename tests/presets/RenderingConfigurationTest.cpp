// The rendering configuration file, palettes per manufacturer and the rendering manager, on a
// temporary folder; and the configuration shipped in the data folder.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#include "RenderingControllerTestAccess.h"
#include "TestData.h"
#include "common/ProgramPaths.h"
#include "presets/PresetXml.h"
#include "presets/RealistParameters.h"
#include "presets/VoruzoRenderingManager.h"

namespace fs = std::filesystem;

namespace {

// The rendering configuration shipped with the program, in its data folder.
std::string ShippedConfigFilePath() {
  return ZenaraDental::ProgramDataFile("RenderingParameters/RenderingConfigParameters.xml");
}

// Creates the parent folders first. The stream is a temporary that closes at the end of its
// statement, so the file is complete on return, and binary mode keeps the bytes as given for the
// later comparisons.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Collects the messages of the toolkit's log.
class LogCapture : public wxLog {
 public:
  // From here on log messages go to this object. The previous target is remembered because it has
  // to be active again before this object is gone; otherwise the toolkit would log to a destroyed
  // target.
  LogCapture() { m_previous = wxLog::SetActiveTarget(this); }
  ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }
  std::vector<std::string> messages;

 protected:
  // Stores the bare text in order of arrival and drops the level, so tests compare messages by
  // their position and wording.
  void DoLogTextAtLevel(wxLogLevel, const wxString& text) override {
    messages.push_back(std::string(text.utf8_str()));
  }

 private:
  wxLog* m_previous;
};

// The irregular entries are what the tests rely on. Two akas share the id M1, one aka has no key,
// and the colour sets are not in key order. M1 has an association with an empty colour set key and
// two defaults, its Manufacturer entry has an unknown attribute, and the file named for M2 is not
// created by the fixture.
const char* const kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<RenderingParameters version="3.0">
 <Directories><Directory name="Manufacturers" value="Manufacturers/"/><Directory name="Palettes" value="Palettes/"/></Directories>
 <Filters><Filter name="Manufacturers" value="*.*"/><Filter name="Palettes" value="*.xml"/></Filters>
 <ManufacturerAkas>
  <ManufacturerAka key="Acme" idManufacturer="M1"/>
  <ManufacturerAka key="Acme - CB500" idManufacturer="M1"/>
  <ManufacturerAka key="Other" idManufacturer="M2"/>
  <ManufacturerAka idManufacturer="none"/>
 </ManufacturerAkas>
 <Manufacturers><Manufacturer key="M1" filename="acme.xml" extra="x"/><Manufacturer key="M2" filename="missing.xml"/></Manufacturers>
 <ColorSets>
  <ColorSet key="12" filename="twelve.xml" issystem="0" label="Twelve"/>
  <ColorSet key="7" filename="seven.xml" issystem="1" label="Seven"/>
  <ColorSet key="1" filename="one.xml" issystem="0" label="One"/>
 </ColorSets>
 <Associations>
  <Association keyManufacturer="M1" keyColorSet="7" default="0" favorite="1"/>
  <Association keyManufacturer="M1" keyColorSet="" default="1" favorite="0"/>
  <Association keyManufacturer="M1" keyColorSet="12" default="1" favorite="0"/>
  <Association keyManufacturer="M2" keyColorSet="12" default="0" favorite="1"/>
  <Association keyManufacturer="M1" keyColorSet="1" default="0" favorite="0"/>
 </Associations>
 <Defaults><Default name="Manufacturers" value="constructor_default.xml"/><Default name="Palettes" value="ColorSet_default.xml"/></Defaults>
</RenderingParameters>
)";

// A complete palette made from the built-in one. The name identifies which file was read when the
// text comes back through the classes under test.
std::string PaletteText(const std::string& name, double dentinHue) {
  R3D::Container::ColorSet set;
  R3D::ColorSetFromXml(R3D::kDefaultColorSetXml, set);
  set.Name = name;
  set.classes[3].H = dentinHue;
  std::string text;
  R3D::ColorSetToXml(text, set);
  return text;
}

// The member order matters: config is built from folder, so folder must be initialised first. The
// toolkit is initialised before either and lives as long as the test. missing.xml and
// constructor_default.xml are not written, which leaves them for the tests of absent files.
struct ConfigFolder : ::testing::Test {
  wxInitializer initializer;
  std::string folder = zdtest::MakeTempDir();
  std::string config = folder + "/RenderingConfigParameters.xml";
  void SetUp() override {
    WriteText(config, kConfig);
    WriteText(folder + "/Palettes/twelve.xml", PaletteText("Twelve", 12));
    WriteText(folder + "/Palettes/seven.xml", PaletteText("Seven", 7));
    WriteText(folder + "/Palettes/one.xml", PaletteText("One", 1));
    WriteText(folder + "/Palettes/ColorSet_default.xml", PaletteText("Default", 99));
    WriteText(folder + "/Manufacturers/acme.xml",
              "<Constructor name=\"Acme\"><LutType value=\"2\"/></Constructor>");
  }
};

// Lets a test own a manager as a local object, separate from the shared one that GetInstance
// returns.
struct TestManager : VoruzoRenderingManager {};

}  // namespace

TEST_F(ConfigFolder, LoadsTablesInKeyAndFileOrder) {
  RenderingParametersController c;
  ASSERT_TRUE(c.Load(config));
  EXPECT_EQ(c.GetVersion(), "3.0");
  EXPECT_EQ(c.GetPalettesDirectory(), "Palettes/");
  EXPECT_EQ(c.GetPalettesFilter(), "*.xml");
  std::string id;
  ASSERT_TRUE(c.GetManufacturerId("Acme - CB500", id));
  EXPECT_EQ(id, "M1");
  // Akas are matched with their case: "Acme" is listed and "acme" is not.
  EXPECT_FALSE(c.HasManufacturerAka("acme"));
  // The keys come in the order of the Association rows, not sorted. The row of M2 between them is
  // skipped, and the row with the empty key is kept.
  EXPECT_EQ(c.GetColorSetKeys("Acme"), (std::vector<std::string>{"7", "", "12", "1"}));
  // The row with the empty key is also marked as default and comes earlier, but it names no colour
  // set, so the result is 12.
  EXPECT_EQ(c.GetDefaultColorSetKey("Acme"), "12");
  EXPECT_TRUE(c.IsSystemColorSet("7"));
  EXPECT_FALSE(c.IsSystemColorSet("12"));
  std::string filename;
  ASSERT_TRUE(c.GetManufacturerFilename("Acme", filename));
  EXPECT_EQ(filename, "acme.xml");
  EXPECT_FALSE(c.GetManufacturerFilename("", filename));

  // After keys 1, 7 and 12 the next key is 13.
  EXPECT_EQ(c.AddColorSet("Other", "new.xml", "New", false, true, false), "13");
  EXPECT_TRUE(c.IsModified());
  ASSERT_TRUE(c.Save(config));
  const std::string saved = zdtest::ReadFileBytes(config);
  // Keys in text order; the key attribute first, the others by name.
  EXPECT_NE(saved.find("<ColorSet key=\"1\" filename=\"one.xml\" issystem=\"0\" label=\"One\"/>\n"
                       "  <ColorSet key=\"12\""),
            std::string::npos)
      << saved;
  // The keys are sorted as text, giving 1, 12, 13, 7, although the next free key was worked out
  // from their numeric values.
  EXPECT_LT(saved.find("key=\"13\""), saved.find("key=\"7\""));
  EXPECT_NE(saved.find("<Association keyManufacturer=\"M1\" default=\"0\" favorite=\"1\" "
                       "keyColorSet=\"7\"/>"),
            std::string::npos);
  // Attributes the program does not know are lost on saving, as "extra" on the first Manufacturer
  // shows.
  EXPECT_EQ(saved.find("extra"), std::string::npos);
  RenderingParametersController again;
  ASSERT_TRUE(again.Load(config));
  // The added colour set was linked to its manufacturer as well, behind the existing 12, and both
  // survive saving and loading.
  EXPECT_EQ(again.GetColorSetKeys("Other"), (std::vector<std::string>{"12", "13"}));
  // Sorting the tables on saving must not disturb the order of associations within one
  // manufacturer, since that order is what GetColorSetKeys returns.
  EXPECT_EQ(again.GetColorSetKeys("Acme"), c.GetColorSetKeys("Acme"));
}

TEST_F(ConfigFolder, RefusedFilesLeaveAnEmptyConfiguration) {
  struct Case {
    const char* text;
    bool loads;
  } cases[] = {
      {"<RenderingParameters version=\"2.0\"><ManufacturerAkas/><ColorSets/><Manufacturers/>"
       "<Associations/></RenderingParameters>",
       false},
      {"<Other version=\"3.0\"/>", false},
      {"<RenderingParameters><ManufacturerAkas/></RenderingParameters>", false},
      {"<RenderingParameters version=\"3.0\"><ColorSets/><Manufacturers/><Associations/>"
       "</RenderingParameters>",
       false},
      {"<RenderingParameters version=\"3.0\"><ManufacturerAkas/><ColorSets/><Manufacturers/>"
       "<Associations/></RenderingParameters>",
       true},
      {"not xml", false},
  };
  for (const Case& test : cases) {
    RenderingParametersController c;
    // A good configuration is loaded first, so that the checks below would notice anything a
    // refused file leaves behind from it.
    ASSERT_TRUE(c.Load(config));
    WriteText(folder + "/case.xml", test.text);
    EXPECT_EQ(c.Load(folder + "/case.xml"), test.loads) << test.text;
    EXPECT_FALSE(c.HasManufacturerAka("Acme"));
    EXPECT_TRUE(c.GetColorSetKeys("Acme").empty());
    if (test.loads) {
      // A loaded file without that section gives an empty directory, not the built-in "Palettes/"
      // that a controller has before any file is loaded, as the saved empty configuration below
      // shows.
      EXPECT_EQ(c.GetPalettesDirectory(), "");  // no "Directories" section
    }
  }
  RenderingParametersController missing;
  EXPECT_FALSE(missing.Load(folder + "/absent.xml"));
  // A folder is refused in the same way as a file that does not exist.
  EXPECT_FALSE(missing.Load(folder));

  // An empty configuration writes every section.
  RenderingParametersController empty;
  // Without a manufacturer there is nothing to link the colour set to. No key is given out, and
  // the ColorSets section saved below stays empty.
  EXPECT_EQ(empty.AddColorSet("", "f", "l", false, false, false), "");
  ASSERT_TRUE(empty.Save(folder + "/empty.xml"));
  const std::string text = zdtest::ReadFileBytes(folder + "/empty.xml");
  for (const char* part :
       {"<RenderingParameters version=\"3.0\">", "<Directory name=\"Palettes\" value=\"Palettes/\"/>",
        "<Filter name=\"Manufacturers\" value=\"*.*\"/>", "<ManufacturerAkas/>", "<Manufacturers/>",
        "<ColorSets/>", "<Associations/>",
        "<Default name=\"Palettes\" value=\"ColorSet_default.xml\"/>"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(ConfigFolder, EditsOfAssociationsAndColourSets) {
  RenderingParametersController c;
  ASSERT_TRUE(c.Load(config));
  // A system colour set loses only its association.
  EXPECT_TRUE(c.RemoveColorSet("Acme", "7"));
  EXPECT_FALSE(c.HasAssociation("Acme", "7"));
  std::string filename, label;
  bool isSystem = false;
  // The record of 7 remains although Acme no longer uses it, because the file marks it as a system
  // colour set.
  EXPECT_TRUE(c.GetColorSetInfo("7", filename, label, isSystem));
  // A colour set another manufacturer uses keeps its record.
  EXPECT_TRUE(c.RemoveColorSet("Acme", "12"));
  EXPECT_TRUE(c.GetColorSetInfo("12", filename, label, isSystem));
  EXPECT_TRUE(c.RemoveColorSet("Acme", "1"));
  // Colour set 1 is not a system one and no other manufacturer uses it, so its record goes
  // together with the association.
  EXPECT_FALSE(c.GetColorSetInfo("1", filename, label, isSystem));
  // The result tells whether the manufacturer is known, not whether something was removed.
  EXPECT_FALSE(c.RemoveAssociation("Nobody", "1"));
  EXPECT_TRUE(c.RemoveAssociation("Acme", "99"));  // true also when none matched

  EXPECT_TRUE(c.SetAssociationFlags("Other", "12", true, true));
  bool isDefault = false, isFavorite = false;
  ASSERT_TRUE(c.GetAssociation("Other", "12", isDefault, isFavorite));
  EXPECT_TRUE(isDefault && isFavorite);
  // An update does not create what is missing: an unknown key is refused.
  EXPECT_FALSE(c.UpdateColorSet("Other", "99", "f", "l", false, false, false));
  EXPECT_TRUE(c.UpdateColorSet("Other", "12", "f.xml", "Label", false, true, false));
  ASSERT_TRUE(c.GetColorSetInfo("12", filename, label, isSystem));
  EXPECT_EQ(label, "Label");
  c.AddAssociation("Other", "12", true, true);  // already there: nothing
  // Other had the single key 12 before, and adding the same pair again must not list it twice.
  EXPECT_EQ(c.GetColorSetKeys("Other").size(), 1u);

  RenderingParametersController fresh;
  // A new controller knows no manufacturers, and AddColorSet needs one, so the entry is put in
  // directly. With no colour sets yet, the numbering starts at 1.
  RenderingParametersControllerTestAccess::SetManufacturerAka(fresh, "X", "MX");
  EXPECT_EQ(fresh.AddColorSet("X", "a.xml", "A", true, false, false), "1");
  // The first of the three flags passed to AddColorSet marks the new colour set as the
  // manufacturer's default.
  EXPECT_EQ(fresh.GetDefaultColorSetKey("X"), "1");
}

TEST_F(ConfigFolder, PalettesOfTheCurrentDevice) {
  LogCapture log;
  VoruzoRenderingParameters p;
  // The path has to be set before Load. It is also the base from which the palette folder is
  // worked out.
  p.SetConfigFilePath(config);
  ASSERT_TRUE(p.Load());
  // The key joins manufacturer and model with " - ", and without a model it is the manufacturer
  // alone.
  EXPECT_EQ(VoruzoRenderingParameters::MakeManufacturerAkaKey("X", ""), "X");
  EXPECT_EQ(VoruzoRenderingParameters::MakeManufacturerAkaKey("X", "Y"), "X - Y");
  EXPECT_EQ(p.GetPalettesFolder(), folder + "/Palettes");
  EXPECT_EQ(VoruzoRenderingParameters::MakeDirectoryPath(config, ""), folder);
  // Backslashes from the configuration become slashes and the trailing one is dropped. An empty
  // directory gives the folder of the configuration file itself.
  EXPECT_EQ(VoruzoRenderingParameters::MakeDirectoryPath(config, "a\\b\\"), folder + "/a/b");

  p.SetManufacturer("Acme");
  // Together the two names form "Acme - CB500", which the file maps to M1, the same id as plain
  // "Acme". Both therefore share their palettes.
  p.SetModel("CB500");
  std::string xml, label;
  bool isDefault, isFavorite, isSystem;
  ASSERT_TRUE(p.GetPalette("7", xml, label, isDefault, isFavorite, isSystem));
  EXPECT_EQ(label, "Seven");
  EXPECT_TRUE(isSystem && isFavorite && !isDefault);
  R3D::Container::ColorSet set;
  ASSERT_TRUE(R3D::ColorSetFromXml(xml, set));
  EXPECT_EQ(set.Name, "Seven");
  // A result of false does not mean that xml is empty: for a key that cannot be found it holds a
  // palette to fall back on.
  EXPECT_FALSE(p.GetPalette("", xml, label, isDefault, isFavorite, isSystem));
  ASSERT_TRUE(R3D::ColorSetFromXml(xml, set));
  EXPECT_EQ(set.Name, "Twelve");  // the device's default palette

  std::string manufacturer;
  ASSERT_TRUE(p.GetManufacturerData(manufacturer));
  EXPECT_NE(manufacturer.find("Acme"), std::string::npos);

  // New palettes take the first free number.
  WriteText(folder + "/Palettes/user_colorset_0.xml", PaletteText("U0", 0));
  WriteText(folder + "/Palettes/user_colorset_1.xml", PaletteText("U1", 0));
  // The file number and the key are chosen separately. Files 0 and 1 exist on disk, so the new
  // file gets 2, while the key is one more than the highest in the configuration, 12 + 1 = 13.
  const std::string key = p.AddPalette(PaletteText("Mine", 50), "Mine", false, true);
  EXPECT_EQ(key, "13");
  EXPECT_TRUE(fs::exists(folder + "/Palettes/user_colorset_2.xml"));
  // A colour set that is not a system one is overwritten in place: it keeps its key, while the
  // text and the label change.
  EXPECT_TRUE(p.SetPalette(key, PaletteText("Mine2", 60), "Mine 2", false, true));
  ASSERT_TRUE(p.GetPalette(key, xml, label, isDefault, isFavorite, isSystem));
  EXPECT_EQ(label, "Mine 2");
  EXPECT_NE(xml.find("Mine2"), std::string::npos);

  // A system colour set keeps its file and label.
  const std::string before = zdtest::ReadFileBytes(folder + "/Palettes/seven.xml");
  // The call still succeeds for a system colour set, because the default and favourite flags
  // belong to the association and can be changed.
  EXPECT_TRUE(p.SetPalette("7", PaletteText("Changed", 1), "Changed", true, true));
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/Palettes/seven.xml"), before);
  p.GetPalette("7", xml, label, isDefault, isFavorite, isSystem);
  EXPECT_EQ(label, "Seven");
  EXPECT_TRUE(isDefault);

  // Removing a colour set still used elsewhere keeps the file; an unused one goes.
  EXPECT_TRUE(p.RemovePalette("12"));
  // M2 still refers to colour set 12, so just the link from the current device was removed.
  EXPECT_TRUE(fs::exists(folder + "/Palettes/twelve.xml"));
  EXPECT_TRUE(p.RemovePalette(key));
  EXPECT_FALSE(fs::exists(folder + "/Palettes/user_colorset_2.xml"));
  // The first removal already took the association away, so the second finds nothing and logs the
  // device key with the colour set key.
  EXPECT_FALSE(p.RemovePalette("12"));
  EXPECT_NE(log.messages.back().find("Do not find Manufacturer Acme - CB500 ColorSet 12"),
            std::string::npos);
}

TEST_F(ConfigFolder, OnlyPlainPaletteFileNamesAreDeletedOrWritten) {
  LogCapture log;
  WriteText(folder + "/victim.xml", PaletteText("Victim", 1));
  // Replaces the seven characters of "one.xml", so that colour set 1 names a file one level above
  // the palette folder, which is the victim.xml written above.
  WriteText(config, std::string(kConfig).replace(std::string(kConfig).find("one.xml"), 7,
                                                 "../victim.xml"));
  VoruzoRenderingParameters p;
  p.SetConfigFilePath(config);
  ASSERT_TRUE(p.Load());
  p.SetManufacturer("Acme");
  // Both calls have to refuse, since one would overwrite the file and the other delete it. The
  // checks below confirm that it still exists with its own content.
  EXPECT_FALSE(p.SetPalette("1", PaletteText("X", 2), "X", false, false));
  EXPECT_FALSE(p.RemovePalette("1"));
  EXPECT_TRUE(fs::exists(folder + "/victim.xml"));
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/victim.xml").find("Victim") == std::string::npos,
            false);
  EXPECT_TRUE(VoruzoRenderingParameters::IsPlainFileName("a.xml"));
  // Covers the empty name, the two dot names, and names with a slash or a backslash. The backslash
  // counts as a separator on every platform, because MakeDirectoryPath turns it into a slash.
  for (const char* bad : {"", ".", "..", "a/b.xml", "/etc/passwd", "..\\x.xml"})
    EXPECT_FALSE(VoruzoRenderingParameters::IsPlainFileName(bad)) << bad;
}

TEST_F(ConfigFolder, DefaultsWhenTheDeviceIsUnknown) {
  LogCapture log;
  VoruzoRenderingParameters p;
  p.SetConfigFilePath(config);
  ASSERT_TRUE(p.Load());
  p.SetManufacturer("Unknown");
  // With no entry for the device, the palette comes from the file named in the Defaults section,
  // which the fixture wrote with the name "Default".
  EXPECT_NE(p.GetDefaultPalette().find("Default"), std::string::npos);
  // The string has a value beforehand to show that a failed call leaves it alone. The default
  // manufacturer file does not exist here either.
  std::string manufacturer = "unchanged";
  EXPECT_FALSE(p.GetManufacturerData(manufacturer));
  EXPECT_EQ(manufacturer, "unchanged");
  fs::remove(folder + "/Palettes/ColorSet_default.xml");
  // Cleared so that the count below covers the next call alone. That call fails twice, first in
  // finding the default palette and then in having one to return, and each failure logs a message.
  log.messages.clear();
  EXPECT_TRUE(p.GetDefaultPalette().empty());
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_NE(log.messages[0].find("GetDefaultColorSetData unable to find default palette"),
            std::string::npos);
  EXPECT_NE(log.messages[1].find("GetDefaultPalette unable to find manufacturer default palette"),
            std::string::npos);
}

TEST_F(ConfigFolder, RenderingManagerColourSetsAndObservers) {
  LogCapture log;
  TestManager m;
  m.SetConfigFilePath(config);
  ASSERT_TRUE(m.Load());
  m.SetManufacturer("Acme");
  // True asks for favourites only. Of Acme's rows, just the one for colour set 7 has favorite="1".
  std::vector<ColorSetData> favourites = m.GetColorSets(true);
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0].key, "7");
  EXPECT_EQ(favourites[0].colorSet.Name, "Seven");
  EXPECT_EQ(m.GetColorSets(false).size(), 3u);  // the empty key is left out

  ColorSetData empty;
  // An entry without a colour set is refused.
  EXPECT_FALSE(m.AddColorSet(empty));
  ColorSetData data;
  R3D::ColorSetFromXml(PaletteText("Added", 5), data.colorSet);
  data.label = "Added";
  data.isDefault = true;
  ASSERT_TRUE(m.AddColorSet(data));
  bool isDefault = false, isFavorite = false;
  // The test did not set data.key: AddColorSet writes the new key into its argument, so the caller
  // can go on using it.
  ASSERT_TRUE(m.GetController().GetAssociation("Acme", data.key, isDefault, isFavorite));
  // The test did not ask for a favourite either; a colour set added through the manager becomes
  // one.
  EXPECT_TRUE(isFavorite);

  std::string text;
  ASSERT_TRUE(m.GetManufacturerRenderingData(text));
  // acme.xml has no XML declaration, so the one at the start is added when the text is put
  // together. The text holds the manufacturer description and a palette, which RealistParameters
  // takes apart again.
  EXPECT_EQ(text.find("<?xml"), 0u);
  R3D::RealistParameters parameters(text);
  EXPECT_EQ(parameters.GetThresholds().name, "Acme");
  EXPECT_EQ(parameters.GetName(), "Twelve");  // the first default association

  struct Counter : IObserverRenderingManager {
    int calls = 0;
    void OnRenderingManagerChanged() override { ++calls; }
  } counter;
  m.AddObserver(&counter);
  // Adding the same observer twice keeps two entries and the null is ignored. One removal takes
  // out one entry, so 2 - 1 = 1 call remains.
  m.AddObserver(&counter);
  m.AddObserver(nullptr);
  m.RemoveObserver(&counter);
  m.NotifyObservers();
  EXPECT_EQ(counter.calls, 1);

  EXPECT_FALSE(m.HasCurrentColorSet());
  m.SetCurrentColorSet(data);
  ColorSetData current;
  m.GetCurrentColorSet(current);
  EXPECT_TRUE(m.HasCurrentColorSet());
  EXPECT_EQ(current.colorSet.Name, "Added");

  m.SetManufacturer("Nobody");
  EXPECT_TRUE(m.GetColorSets(true).empty());
  m.SetManufacturer("Other");
  ASSERT_TRUE(m.GetManufacturerRenderingData(text));  // missing manufacturer file: default data
}

TEST_F(ConfigFolder, ExitSaveNeverOverwritesARefusedConfiguration) {
  // Version 2.0 makes Load fail. The controller is then empty, and saving it at exit would replace
  // the user's file with empty tables.
  const std::string refused =
      "<RenderingParameters version=\"2.0\"><ManufacturerAkas><ManufacturerAka key=\"A\" "
      "idManufacturer=\"1\"/></ManufacturerAkas></RenderingParameters>";
  WriteText(config, refused);
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  EXPECT_EQ(manager, VoruzoRenderingManager::GetInstance());
  manager->SetConfigFilePath(config);
  EXPECT_FALSE(manager->Load());
  VoruzoRenderingManager::ReleaseInstance();
  EXPECT_EQ(zdtest::ReadFileBytes(config), refused);

  // Loaded and changed: saved at exit. Loaded and unchanged: left as it is.
  WriteText(config, kConfig);
  manager = VoruzoRenderingManager::GetInstance();
  // Releasing ended the shared instance, so the path has to be set and the file loaded again for
  // the next one.
  manager->SetConfigFilePath(config);
  ASSERT_TRUE(manager->Load());
  VoruzoRenderingManager::ReleaseInstance();
  // Equal bytes prove that nothing was written: a save would have dropped the "extra" attribute
  // and reordered the tables.
  EXPECT_EQ(zdtest::ReadFileBytes(config), kConfig);
  manager = VoruzoRenderingManager::GetInstance();
  manager->SetConfigFilePath(config);
  ASSERT_TRUE(manager->Load());
  // This really changes the row, whose flags are both 0 in the file, and marks the configuration
  // as modified, which is what makes the release save it.
  manager->GetController().SetAssociationFlags("Acme", "1", true, true);
  VoruzoRenderingManager::ReleaseInstance();
  EXPECT_NE(zdtest::ReadFileBytes(config), kConfig);
  VoruzoRenderingManager::ReleaseInstance();  // nothing without an instance
}

TEST(ShippedConfiguration, LoadsWithItsDefaultPaletteAndManufacturerData) {
  wxInitializer initializer;
  LogCapture log;
  const std::string path = ShippedConfigFilePath();
  ASSERT_FALSE(path.empty()) << "data folder not found beside the test";
  TestManager m;
  m.SetConfigFilePath(path);
  ASSERT_TRUE(m.Load());
  // A manufacturer the configuration does not list, so the defaults are used from here on.
  m.SetManufacturer("Any maker");
  std::string palette = m.GetDefaultPalette();
  R3D::Container::ColorSet set;
  ASSERT_TRUE(R3D::ColorSetFromXml(palette, set));
  EXPECT_EQ(set.Id, "BONE_200907011613");
  EXPECT_EQ(set.classes.size(), 6u);
  R3D::ManufacturerThresholds thresholds;
  // The shipped default description goes through the same reader the model uses, which ties the
  // data file to the code that depends on it.
  thresholds.ReadFromDescription(m.GetDefaultManufacturerData());
  EXPECT_EQ(thresholds.name, "Default");
  EXPECT_EQ(thresholds.factors[4], 3.1);

  // Under a comma-decimal locale the numbers still read with their decimal point.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  // The locale may not be installed. setlocale then returns null and changes nothing, and this
  // part is skipped.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    R3D::Container::ColorSet again;
    ASSERT_TRUE(R3D::ColorSetFromXml(m.GetDefaultPalette(), again));
    // A conversion that followed the locale would stop at the point in "0.25" and give 0.
    EXPECT_EQ(again.light.Ambient, 0.25);
    // The locale belongs to the whole process, so it must be put back for the tests that run
    // later.
    std::setlocale(LC_ALL, old.c_str());
  }
}

// The demo head's maker is listed with the usual colour sets of a CT in Hounsfield units: each
// file reads as a colour set of six classes, all are favourites, and Bone is the default.
TEST(ShippedConfiguration, ListsTheUsualColourSetsOfACtForTheDemosMaker) {
  wxInitializer initializer;
  LogCapture log;
  TestManager m;
  m.SetConfigFilePath(ShippedConfigFilePath());
  ASSERT_TRUE(m.Load());
  m.SetManufacturer("Zenara-Zedidu");
  EXPECT_TRUE(m.HasManufacturerAka());
  std::vector<std::string> labels;
  for (const ColorSetData& data : m.GetColorSets(true)) {
    labels.push_back(data.label);
    EXPECT_EQ(data.colorSet.classes.size(), 6u) << data.label;
    // Checks both directions: Bone must be marked as default and the other labels must not be.
    EXPECT_EQ(data.isDefault, data.label == "Bone") << data.label;
  }
  // The order counts too, since the sets come in the order in which the configuration associates
  // them with the manufacturer.
  EXPECT_EQ(labels, (std::vector<std::string>{"Bone", "Teeth", "Soft tissue", "Skin"}));
  // A maker the configuration does not list keeps the built-in default palette.
  m.SetManufacturer("Any maker");
  EXPECT_FALSE(m.HasManufacturerAka());
  EXPECT_TRUE(m.GetColorSets(true).empty());
}
