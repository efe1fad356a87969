// Keyword constants and the conversions of every enumerated family, with their fallbacks.
#include "appcore/keywords/Keywords.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ZenaraDental;

namespace {

// Checks the keyword conversions by table: each row pairs a family's two converters with its known
// values and keys and with the results expected for unknown input. Families() builds the rows, and
// the first test walks them in both directions, so a new enumerated value needs just a new pair in
// its row. The other tests hold what does not fit the table, such as alternative unit keys and
// display labels. No state passes between the tests.
struct Family {
  // Shown in the failure trace, since all rows share the same assertions.
  const char* name;
  std::function<wxString(int)> toKey;
  std::function<int(const wxString&)> fromKey;
  // Pairs of value and exact key; gaps between values are allowed, as in the mouse actions 1, 16,
  // 256.
  std::vector<std::pair<int, const char*>> choices;
  const char* fallbackKey;
  // Must not be one of the choices: it is 0 for devices and view kinds, which start at 1, and one
  // past the largest choice elsewhere, such as 22 after layout 21.
  int fallbackValue;
};

// View kinds are single bits from 1 to 16384, so their values double from row to row, while
// layouts count up by one.
std::vector<Family> Families() {
  return {
      {"unit", UnitToKey, UnitFromKey, {{0, "mm"}, {1, "mil"}, {2, "in"}}, "UnDef", 3},
      {"device", DeviceContextToKey, DeviceContextFromKey,
       {{1, "V2600"}, {2, "V2800"}, {3, "Darodor 19"}, {4, "Others"}}, "Undef", 0},
      {"view kind", GetViewKindKeyword, ParseViewKindKeyword,
       {{1, "3D"}, {2, "3DCrop"}, {4, "Axial"}, {8, "Coronal"}, {16, "Sagittal"},
        {32, "Panoramic"}, {64, "Oblique"}, {128, "Crop1"}, {256, "Crop2"}, {512, "Crop3"},
        {1024, "Orient1"}, {2048, "Orient2"}, {4096, "Orient3"}, {8192, "3DOrient"},
        {16384, "3DPano"}}, "UnDef", 0},
      {"specialty", GetSpecialtyKeyword, ParseSpecialtyKeyword,
       {{0, "General"}, {1, "Implantology"}, {2, "Endodontics"}}, "UnDef", 3},
      {"layout", GetLayoutKeyword, ParseLayoutKeyword,
       {{0, "4Views"}, {1, "3Views"}, {2, "Panoramic"}, {3, "Panoramic3D"}, {4, "Implant"},
        {5, "Orient"}, {6, "OrientNo3D"}, {7, "Single3D"}, {8, "Single3DCrop"},
        {9, "Single3DOrient"}, {10, "Single3DPano"}, {11, "SingleAxial"},
        {12, "SingleCoronal"}, {13, "SingleSagittal"}, {14, "SinglePanoramic"},
        {15, "SingleOblique"}, {16, "SingleCrop1"}, {17, "SingleCrop2"}, {18, "SingleCrop3"},
        {19, "SingleOrient1"}, {20, "SingleOrient2"}, {21, "SingleOrient3"}}, "UnDef", 22},
      {"mouse action", GetMouseActionKeyword, ParseMouseActionKeyword,
       {{0, "Lut"}, {1, "Default"}, {16, "Slice"}, {256, "Zoom"}, {4096, "Pan"}}, "", 4097},
      {"cut plane", GetCutPlaneDisplayKeyword, ParseCutPlaneDisplayKeyword,
       {{0, "Plain"}, {1, "Wire"}, {2, "3DMPR"}}, "UnDef", 3},
      {"quality", GetQualityKeyword, ParseQualityKeyword,
       {{0, "Low"}, {1, "Medium"}, {2, "High"}}, "UnDef", 3},
      {"corner", GetTemplate3DPositionKeyword, ParseTemplate3DPositionKeyword,
       {{0, "3D Top Right"}, {1, "3D Top Left"}, {2, "3D Bottom Right"}, {3, "3D Bottom Left"}},
       "UnDef", 4},
      {"measure kind", GetMeasureKindKeyword, ParseMeasureKindKeyword,
       {{0, "Angle"}, {1, "Length"}, {2, "LengthSimple"}, {3, "Resample"}, {4, "Canal"}},
       "UnDef", 5},
  };
}

}  // namespace

// The case check flips each key to a different spelling: "mm" is already lower case and becomes
// "MM", while "Axial" becomes "axial". A key without letters would come out unchanged, still be
// recognised and fail the check.
TEST(Keywords, EveryFamilyRoundTripsAndFallsBack) {
  for (const Family& f : Families()) {
    SCOPED_TRACE(f.name);
    for (const auto& [value, key] : f.choices) {
      EXPECT_EQ(f.toKey(value), wxString(key));
      EXPECT_EQ(f.fromKey(wxString(key)), value);
      // Exact, case-sensitive, untrimmed.
      EXPECT_EQ(f.fromKey(wxString(key).Lower() == wxString(key) ? wxString(key).Upper()
                                                                 : wxString(key).Lower()),
                f.fallbackValue);
      EXPECT_EQ(f.fromKey(wxString(key) + wxS(" ")), f.fallbackValue);
    }
    // Both probes must stay outside every family; the largest choice today is 16384.
    EXPECT_EQ(f.toKey(-7), wxString(f.fallbackKey));
    EXPECT_EQ(f.toKey(99999), wxString(f.fallbackKey));
    EXPECT_EQ(f.fromKey(wxString()), f.fallbackValue);
    // Both spellings are tried on every family, so the text of a fallback key never parses as a
    // real choice.
    EXPECT_EQ(f.fromKey(wxS("UnDef")), f.fallbackValue);
    EXPECT_EQ(f.fromKey(wxS("Undef")), f.fallbackValue);
  }
}

TEST(Keywords, FamilyQuirks) {
  // Long unit keys are accepted too; "MM" is none of them.
  EXPECT_EQ(UnitFromKey(wxS("millimeter")), 0);
  EXPECT_EQ(UnitFromKey(wxS("milliinch")), 1);
  EXPECT_EQ(UnitFromKey(wxS("inch")), 2);
  EXPECT_EQ(UnitFromKey(wxS("MM")), 3);
  // 2 lies between the choices 1 and 16, so a range test would not do; this family answers with an
  // empty key, not "UnDef".
  EXPECT_EQ(GetMouseActionKeyword(2), wxString());
  // 0 is what an unknown device key parses to, so the fallback converts back to the fallback key.
  EXPECT_EQ(DeviceContextToKey(0), wxS("Undef"));
  EXPECT_EQ(DeviceContextToKey(7), wxS("Undef"));
  // The layout kind converters are sampled at both ends of the layout table, 0 and 21.
  EXPECT_EQ(GetLayoutKindKeyword(0), wxS("4Views"));
  EXPECT_EQ(ParseLayoutKindKeyword(wxS("SingleOrient3")), 21);
}

// With no translation loaded, a label comes back as its message id, so these expectations depend
// on no catalogue being active.
TEST(Keywords, LabelsWithoutLocaleAreTheMessageIds) {
  EXPECT_EQ(Keywords::Units::LengthUnit.GetLabel(), wxS("@LengthUnit"));
  // Key and label are separate texts and may differ by more than the leading "@", so one cannot be
  // derived from the other.
  EXPECT_EQ(Keywords::Advance::FilterTool.GetKey(), wxS("Filter Tool"));
  EXPECT_EQ(Keywords::Advance::FilterTool.GetLabel(), wxS("@Filters Tool"));
  EXPECT_EQ(Keywords::Advance::FiltersParameters.GetKey(), wxS("Filters Paramaters"));
  EXPECT_EQ(Keywords::VisuExtensions::OptimMinMax.GetLabel(), wxS("@MinMax Optim"));
  // Not every message id carries the "@", even within one group: compare Crop1 below.
  EXPECT_EQ(Keywords::Colors::Axial.GetLabel(), wxS("Axial"));
  EXPECT_EQ(Keywords::Colors::Crop1.GetLabel(), wxS("@Crop1"));
  EXPECT_EQ(Keywords::MouseMode::Left.GetKey(), wxS("LEFT"));
  EXPECT_EQ(Keywords::MouseMode::Left.GetLabel(), wxS("Left"));
  EXPECT_EQ(Keywords::MPR::Activation.GetKey(), wxS("m_keywordreformatActivation"));
  EXPECT_EQ(UnitToLongLabel(0), wxS("millimeter"));
  EXPECT_EQ(UnitToLongLabel(1), wxS("@milliinch"));
  // Unknown units still get a visible label, taken from the fallback.
  EXPECT_EQ(UnitToLongLabel(9), wxS("@UnDef"));
  // Device 3 has the key "Darodor 19" but an empty label, whereas device 1 shows its key and the
  // unknown 9 gets the fallback label.
  EXPECT_EQ(DeviceContextToLabel(3), wxString());
  EXPECT_EQ(DeviceContextToLabel(1), wxS("V2600"));
  EXPECT_EQ(DeviceContextToLabel(9), wxS("@Undef"));
  EXPECT_EQ(GetLayoutLabel(0), wxS("@4Views"));
  // An empty keyword is valid and yields empty texts, with no fallback put in their place.
  const VoruzoKeyword empty{wxString(), wxString()};
  EXPECT_TRUE(empty.GetKey().empty());
  EXPECT_TRUE(empty.GetLabel().empty());
}
