// Measures, implants and the parameter collection: exact round trips through the
// configuration and through XML text (also under a comma-decimal locale), stale points, and
// the collection's kind codes.
#include "AppCoreTestSupport.h"

#include "appcore/keywords/Keywords.h"
#include "appcore/params/MeasurePoint.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParam3DFilter.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParameters.h"

#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <optional>

using namespace ZenaraDental;
using zdtest::ConfigTest;
using zdtest::ScopedCLocale;

namespace {

// Writes the element as an XML document text and parses it back, as a context file would.
std::unique_ptr<wxXmlNode> ThroughText(wxXmlNode* element) {
  wxXmlDocument doc;
  // The document takes ownership of the element here, so callers pass the raw pointer straight
  // from WriteXml and must not delete it.
  doc.SetRoot(element);
  wxStringOutputStream out;
  EXPECT_TRUE(doc.Save(out));
  // The memory stream reads this buffer in place without copying it, so the buffer has to stay
  // alive until Load has finished.
  const wxScopedCharBuffer utf8 = out.GetString().utf8_str();
  wxMemoryInputStream in(utf8.data(), utf8.length());
  wxXmlDocument back;
  EXPECT_TRUE(back.Load(in));
  // DetachRoot takes the tree out of the local document, which would otherwise delete it on
  // return. The caller then owns the root.
  return std::unique_ptr<wxXmlNode>(back.DetachRoot());
}

VoruzoParamMeasure SampleMeasure() {
  VoruzoParamMeasure m(0, 12345678, 4, 37.123456789, wxColour(0, 255, 0), false,
                       wxString::FromUTF8("Canine \xc3\xa9"));
  // The coordinates include an exponent, fifteen significant digits and a negative zero. A writer
  // that rounded to six decimals would turn 1e-7 into 0 and 123456.789012345 into 123456.789012,
  // and the round trips would fail.
  m.m_points = {{1.0, 2.5, -3.0}, {0.1, 1e-7, 123456.789012345}, {-0.0, 7.0, 8.25}};
  return m;
}

}  // namespace

// Test helpers: the point read, or nullopt when the reader refused it.
static std::optional<MeasurePoint> Parsed(const wxString& text) {
  // The point starts at (9, 9, 9) so that a reader which reports success without setting a
  // coordinate shows up as a wrong value instead of passing for zero.
  MeasurePoint point{9, 9, 9};
  if (!ParsePoint3D(text, point)) return std::nullopt;
  return point;
}
static std::optional<MeasurePoint> ReadXml(const wxXmlNode* element) {
  MeasurePoint point{9, 9, 9};
  if (!ReadPoint3DXml(element, point)) return std::nullopt;
  return point;
}

TEST(MeasurePoints, TextAndXmlForms) {
  const MeasurePoint p{1, 2.5, -3};
  // The written form drops trailing zeros, while the next line shows that the padded six-decimal
  // form still reads to the same point.
  EXPECT_EQ(FormatPoint3D(p), wxS("(1,2.5,-3)"));
  EXPECT_EQ(Parsed(wxS("(1.000000,2.500000,-3.000000)")), p);
  // Empty text and empty brackets are accepted as the origin; they are not refusals, so Parsed
  // must not give nullopt for them.
  EXPECT_EQ(Parsed(wxString()), MeasurePoint());
  EXPECT_EQ(Parsed(wxS("()")), MeasurePoint());
  // An empty coordinate counts as 0 and keeps its place, so the 3 still lands in z. A fourth
  // coordinate is ignored.
  EXPECT_EQ(Parsed(wxS("(1,,3)")), (MeasurePoint{1, 0, 3}));
  EXPECT_EQ(Parsed(wxS("(1,2,3,4)")), (MeasurePoint{1, 2, 3}));
  std::unique_ptr<wxXmlNode> element(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Point")));
  // As an attribute holds a single coordinate, a comma in it can be taken as the decimal sign:
  // "4,5" is 4.5. The absent x and z read as 0.
  element->AddAttribute(wxS("y"), wxS("4,5"));
  EXPECT_EQ(ReadXml(element.get()), (MeasurePoint{0, 4.5, 0}));
  // Under another element name the y attribute is no longer looked at: the read succeeds and gives
  // the origin.
  element->SetName(wxS("Pt"));
  EXPECT_EQ(ReadXml(element.get()), MeasurePoint());
  std::unique_ptr<wxXmlNode> written(WritePoint3DXml(MeasurePoint{0.1, 0.2, 0.3}));
  EXPECT_EQ(ReadXml(written.get()), (MeasurePoint{0.1, 0.2, 0.3}));
}

// A coordinate that is not a finite number in the written form refuses its point, whichever
// coordinate it is: no NaN, no infinity, no hexadecimal, no half-read value reaches a measure.
TEST(MeasurePoints, WhatIsNoFiniteNumberRefusesThePoint) {
  // "1e400" is well formed but beyond the range of a double, so it must be refused as overflow and
  // not become infinity. "1,2,3" is refused because one comma at most can be a decimal sign.
  for (const char* bad : {"nan", "-nan", "NaN", "inf", "-inf", "infinity", "1e400", "-1e400",
                          "1.5abc", "1 ", " 1", "0x1p3", "0x10", "1e", "--1", "1,2,3"}) {
    SCOPED_TRACE(bad);
    // The bad text is put on one axis at a time with a readable "2" on the other two, so the
    // refusal can come from that axis alone.
    for (const char* axis : {"x", "y", "z"}) {
      std::unique_ptr<wxXmlNode> element(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Point")));
      for (const char* other : {"x", "y", "z"})
        element->AddAttribute(other, wxString(other) == axis ? wxString(bad) : wxString("2"));
      wxString why;
      MeasurePoint point;
      EXPECT_FALSE(ReadPoint3DXml(element.get(), point, &why)) << axis;
      // The reason given for the refusal has to contain the letter of the axis at fault.
      EXPECT_NE(why.Find(axis), wxNOT_FOUND) << why;
    }
    // In the bracketed form a comma separates coordinates, so "1,2,3" would give "(1,1,2,3,3)",
    // which reads as (1, 1, 2) with the rest ignored. That entry is tried as an attribute only.
    if (wxString(bad).Find(',') == wxNOT_FOUND) {
      EXPECT_EQ(Parsed(wxString("(1,") + bad + ",3)"), std::nullopt);
    }
  }
  // The written forms read exactly, exponents and a decimal comma among them.
  for (const auto& [text, value] : std::vector<std::pair<const char*, double>>{
           {"1e-07", 1e-07}, {"123456.789012345", 123456.789012345}, {"-0", -0.0},
           {"2.5E+3", 2500.0}, {"+4", 4.0}, {"0,25", 0.25}, {"1e308", 1e308}}) {
    std::unique_ptr<wxXmlNode> element(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Point")));
    element->AddAttribute("x", text);
    // Only x is written, so y and z must come back as 0 and the comparison rests on the one value
    // under test.
    EXPECT_EQ(ReadXml(element.get()), (MeasurePoint{value, 0, 0})) << text;
  }
}

// A measure read from its XML keeps the points that read and leaves out those that do not.
TEST(MeasurePoints, AMeasureLeavesOutThePointsThatAreNoNumbers) {
  VoruzoParamMeasure measure = SampleMeasure();
  std::unique_ptr<wxXmlNode> xml(measure.WriteXml());
  wxXmlNode* points = nullptr;
  for (wxXmlNode* c = xml->GetChildren(); c; c = c->GetNext())
    if (c->GetName() == wxS("Points")) points = c;
  ASSERT_NE(points, nullptr);
  wxXmlNode* second = points->GetChildren()->GetNext();
  // AddAttribute appends without replacing, so the old y has to go first; otherwise the element
  // would carry two and the good one would be found first.
  second->DeleteAttribute("y");
  second->AddAttribute("y", "nan");
  VoruzoParamMeasure read;
  read.ReadXml(xml.get());
  // The refused point leaves no gap: the third original point moves up to index 1. Code that
  // relies on point positions must allow for this shift.
  ASSERT_EQ(read.m_points.size(), 2u);
  EXPECT_EQ(read.m_points[0], measure.m_points[0]);
  EXPECT_EQ(read.m_points[1], measure.m_points[2]);
}

TEST_F(ConfigTest, MeasureRoundTripsExactlyUnderBothLocales) {
  for (const char* name : {"C", "de_DE.UTF-8"}) {
    ScopedCLocale locale(name);
    // A locale that is not installed is passed over, so on such a machine the test covers just the
    // locales it can set.
    if (!locale.ok()) continue;
    SCOPED_TRACE(name);
    const VoruzoParamMeasure measure = SampleMeasure();
    VoruzoParamMeasure copy = measure;
    std::unique_ptr<wxXmlNode> xml = ThroughText(copy.WriteXml());
    VoruzoParamMeasure fromXml;
    fromXml.ReadXml(xml.get());
    EXPECT_TRUE(fromXml == measure);

    // The previous locale's turn left the same measure stored. Without this removal Save would
    // find nothing changed and return false.
    VoruzoConfig::GetInstance()->DeleteGroup(wxS("/Measure"));
    EXPECT_TRUE(copy.Save(wxString()));
    Restart();
    VoruzoParamMeasure fromConfig;
    EXPECT_TRUE(fromConfig.Load(wxString()));
    EXPECT_TRUE(fromConfig == measure);
    EXPECT_EQ(fromConfig.m_id, 12345678);
  }
}

TEST_F(ConfigTest, MeasureSavesMovedPointsAndDropsStaleOnes) {
  VoruzoParamMeasure measure = SampleMeasure();
  EXPECT_TRUE(measure.Save(wxString()));
  // Save returns true when it wrote something and false when the stored values already match,
  // which is why the same call gives two results.
  EXPECT_FALSE(measure.Save(wxString()));
  measure.m_points[1].x = 99;  // moved point only
  EXPECT_TRUE(measure.Save(wxString()));
  // Shortening the list must also remove the keys of the dropped points. A leftover Points1 would
  // still be in the configuration beside the one point the measure now has.
  measure.m_points.resize(1);  // a shorter list
  EXPECT_TRUE(measure.Save(wxString()));
  VoruzoParamMeasure loaded;
  loaded.Load(wxString());
  EXPECT_EQ(loaded.m_points.size(), 1u);
  wxString text;
  EXPECT_FALSE(VoruzoConfig::GetInstance()->ReadString(wxS("/Measure/Points1"), &text));
  EXPECT_TRUE(VoruzoConfig::GetInstance()->ReadString(wxS("/Measure/Points0"), &text));
}

TEST(MeasureXml, KindsPointsAndText) {
  VoruzoParamMeasure measure;
  // Type 7 has no name of its own, so it is written as "UnDef" and comes back as 5. An unknown
  // code does not survive the trip through XML.
  measure.m_type = 7;
  std::unique_ptr<wxXmlNode> node(measure.WriteXml());
  wxString type;
  VoruzoParameter::ReadXmlValue(node.get(), wxS("Type"), type, false);
  EXPECT_EQ(type, wxS("UnDef"));
  VoruzoParamMeasure back;
  back.ReadXml(node.get());
  EXPECT_EQ(back.m_type, 5);

  // No "Points": empty list; a stray child gives (0, 0, 0).
  std::unique_ptr<wxXmlNode> bare(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Measure")));
  // The object still holds values from the read above, so this also shows that ReadXml falls back
  // to the defaults, id -1 and visible, for entries the element lacks.
  back.ReadXml(bare.get());
  EXPECT_TRUE(back.m_points.empty());
  EXPECT_EQ(back.m_id, -1);
  EXPECT_TRUE(back.m_visible);
  wxXmlNode* points = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Points"));
  points->AddChild(WritePoint3DXml({1, 2, 3}));
  // A child with another name still takes a place in the list, as the origin. This differs from a
  // Point with an unreadable coordinate, which is left out.
  points->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Other")));
  // From here the bare element owns the points node and its children, and frees them with itself.
  bare->AddChild(points);
  back.ReadXml(bare.get());
  ASSERT_EQ(back.m_points.size(), 2u);
  EXPECT_EQ(back.m_points[1], MeasurePoint());

  VoruzoParamMeasure two;
  two.m_points = {{1, 2, 3}, {4, 5, 6}};
  const wxString text = two.ToString();
  // No catalogue is loaded in this test, so the labels are the bare ids with their "@".
  EXPECT_TRUE(text.EndsWith(wxS("@Points : \n(1,2,3)\n(4,5,6)\n")));
  EXPECT_TRUE(text.StartsWith(wxS("@ID : -1\n@Type : Length\n@OwnerType : UnDef\n")));
}

TEST_F(ConfigTest, ImplantRoundTripsAndComparesEveryField) {
  VoruzoParamImplant implant;
  implant.m_id = 2000001;
  implant.m_colour = wxColour(200, 200, 255);
  implant.m_label = wxS("36");
  implant.m_dimensions = {4.1, 3.3, 11.5};
  // This gives sixteen values: 1 at indexes 0, 5, 10 and 15 as in an identity matrix,
  // 12.345678901234 at index 3, and 0 elsewhere.
  for (int i = 0; i < 16; ++i) implant.m_position.push_back(i == 3 ? 12.345678901234 : i % 5 == 0);
  // A temporary copy is written so that the original stays as the reference for the comparison.
  std::unique_ptr<wxXmlNode> xml = ThroughText(VoruzoParamImplant(implant).WriteXml());
  VoruzoParamImplant fromXml;
  fromXml.ReadXml(xml.get());
  EXPECT_TRUE(fromXml == implant);

  EXPECT_TRUE(implant.Save(wxString()));
  EXPECT_FALSE(implant.Save(wxString()));
  // The id is unchanged, so Save has to compare the position values as well to notice that the
  // implant moved.
  implant.m_position[3] = 1.5;  // moved, same id
  EXPECT_TRUE(implant.Save(wxString()));
  Restart();
  VoruzoParamImplant loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_TRUE(loaded == implant);

  VoruzoParamImplant empty;
  std::unique_ptr<wxXmlNode> node(empty.WriteXml());
  VoruzoParamImplant back;
  back.ReadXml(node.get());
  EXPECT_TRUE(back.m_position.empty());
  EXPECT_EQ(back.PositionText(), wxString());
  // Semicolons separate the values, which leaves the comma free as a decimal sign: "1;2,5;3" gives
  // 1, 2.5 and 3. Fewer than sixteen values are accepted.
  back.ParsePosition(wxS("1;2,5;3"));
  EXPECT_EQ(back.m_position, (std::vector<double>{1, 2.5, 3}));
}

TEST_F(ConfigTest, ImplantDimensionsInTheUserUnit) {
  VoruzoParamImplant implant;
  // In other units these are 1 in, 0.1 in and about 19.685 mil, so the three values fall on
  // different sides of the unit changes below.
  implant.m_dimensions = {25.4, 2.54, 0.5};
  // With no unit saved the text is metric: 2.54 is cut to one decimal, and 0.5 mm, being below a
  // millimetre, appears as 500 µm.
  EXPECT_TRUE(implant.ToString().EndsWith(
      wxS("@Dimensions : @diameter1 : 25.4 mm\n@diameter2 : 2.5 mm\n@height : 500 \u00b5m\n")));
  VoruzoParamUnits units;
  units.SetUnit(2);
  // The implant itself is not touched between the checks; saving the unit is what changes its
  // text. Under inches 2.54 mm is shown as 100 mil, and 0.5 mm as 20 mil.
  units.Save(wxString());
  EXPECT_TRUE(implant.ToString().EndsWith(
      wxS("@diameter1 : 1 in\n@diameter2 : 100 mil\n@height : 20 mil\n")));
  units.SetUnit(1);
  units.Save(wxString());
  // The same 0.5 mm is 19 mil here and 20 mil under inches, so the two units do not bring 19.685
  // to a whole number in the same way.
  EXPECT_TRUE(implant.ToString().EndsWith(
      wxS("@diameter1 : 1000 mil\n@diameter2 : 100 mil\n@height : 19 mil\n")));
  // The stored form and the old display form both read back.
  EXPECT_TRUE(ImplantDimensions::FromText(implant.m_dimensions.ToStoredText()) ==
              implant.m_dimensions);
  // Text in the display form carries labels and units, and the numbers have to be picked out of
  // it.
  const ImplantDimensions old =
      ImplantDimensions::FromText(wxS("@diameter1 : 4.1 mm\n@diameter2 : 3 mm\n@height : 10 mm"));
  EXPECT_EQ(old.diameter1, 4.1);
  EXPECT_EQ(old.height, 10.0);
}

TEST(Collection, KindCodesAndOwnership) {
  VoruzoParameters set;
  // Add drops a parameter without any error when the code is out of range, or when the object is
  // not of the class that belongs to the code. The size is the way to notice it.
  set.Add(20, VoruzoParamImageAdjustment());
  set.Add(-1, VoruzoParamImageAdjustment());
  set.Add(0, VoruzoParam3DOpacity());  // not the class of code 0
  EXPECT_EQ(set.Size(), 0u);
  VoruzoParamMeasure a, b, c;
  a.m_id = 1;
  b.m_id = 2;
  c.m_id = 3;
  set.Add(VoruzoParameters::Measure, a);
  set.Add(VoruzoParameters::Measure, b);
  // Set with true drops the first member of that kind and puts the new one at the end: from 1, 2
  // the list becomes 2, 3, not 3, 2.
  set.Set(VoruzoParameters::Measure, c, true);
  const std::vector<VoruzoParameter*> all = set.FindAll(VoruzoParameters::Measure);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(static_cast<VoruzoParamMeasure*>(all[0])->m_id, 2);
  EXPECT_EQ(static_cast<VoruzoParamMeasure*>(all[1])->m_id, 3);
  // Replacing a member by itself keeps a valid copy.
  set.Set(VoruzoParameters::Measure, *set.Find(VoruzoParameters::Measure), true);
  EXPECT_EQ(set.FindAll(VoruzoParameters::Measure).size(), 2u);
  // The filter code accepts a class derived from the filter base, and the stored copy must keep
  // its real type; a copy sliced to the base would fail the cast below.
  set.Add(VoruzoParameters::Filter3D, VoruzoParam3DFilterGauss());
  EXPECT_NE(dynamic_cast<VoruzoParam3DFilterGauss*>(set.Find(VoruzoParameters::Filter3D)),
            nullptr);
  // An object of the wrong class leaves the filter already held in place.
  set.Add(VoruzoParameters::Filter3D, VoruzoParamImageAdjustment());
  EXPECT_EQ(set.FindAll(VoruzoParameters::Filter3D).size(), 1u);
  EXPECT_EQ(set.ToString(), wxS("false"));
  VoruzoParameters copy = set;
  EXPECT_EQ(copy.Size(), set.Size());
}

TEST(Collection, XmlRestoresTheKnownMembers) {
  VoruzoParameters set;
  set.Add(VoruzoParameters::ImageAdjustment, VoruzoParamImageAdjustment(0.3, 0.7));
  set.Add(VoruzoParameters::Opacity3D, VoruzoParam3DOpacity(0.1, 0.9, 0.4));
  set.Add(VoruzoParameters::Levels, VoruzoParamLevels(100, 2000));
  set.Add(VoruzoParameters::Measure, SampleMeasure());
  set.Add(VoruzoParameters::Visibility, VoruzoParamVisibility(std::map<int, bool>{{256, true}}));
  VoruzoParamImplant implant;
  implant.m_id = 9;
  set.Add(VoruzoParameters::Implant, implant);
  std::unique_ptr<wxXmlNode> xml = ThroughText(set.WriteXml());
  EXPECT_EQ(xml->GetName(), wxS("Parameters"));
  VoruzoParameters back;
  back.ReadXml(xml.get());
  // Six members were added but five return: the visibility member is not restored from XML, as the
  // next check shows.
  EXPECT_EQ(back.Size(), 5u);
  EXPECT_EQ(back.Find(VoruzoParameters::Visibility), nullptr);
  EXPECT_TRUE(*static_cast<VoruzoParamMeasure*>(back.Find(VoruzoParameters::Measure)) ==
              SampleMeasure());
  EXPECT_TRUE(*static_cast<VoruzoParam3DOpacity*>(back.Find(VoruzoParameters::Opacity3D)) ==
              VoruzoParam3DOpacity(0.1, 0.9, 0.4));
  EXPECT_EQ(static_cast<VoruzoParamImplant*>(back.Find(VoruzoParameters::Implant))->m_id, 9);
  // Reading an element of another name empties the collection; the five members from the read
  // before do not stay.
  xml->SetName(wxS("Other"));
  back.ReadXml(xml.get());
  EXPECT_EQ(back.Size(), 0u);
}

TEST_F(ConfigTest, CollectionLoadsAndSavesEveryMember) {
  VoruzoParameters empty;
  // With no member that could fail, loading an empty collection counts as success.
  EXPECT_TRUE(empty.Load(wxString()));
  VoruzoParameters set;
  set.Add(VoruzoParameters::ImageAdjustment, VoruzoParamImageAdjustment(0.3, 0.7));
  set.Add(VoruzoParameters::Levels, VoruzoParamLevels(100, 2000));
  // The suffix is added to the group names, so these values are kept apart from those saved with
  // an empty suffix.
  EXPECT_TRUE(set.Save(wxS("_ctx")));
  EXPECT_FALSE(set.Save(wxS("_ctx")));
  VoruzoParameters loaded;
  // Default members are put in first because Load fills the members the collection holds. The
  // stored 2000 then replaces the default maximum.
  loaded.Add(VoruzoParameters::ImageAdjustment, VoruzoParamImageAdjustment());
  loaded.Add(VoruzoParameters::Levels, VoruzoParamLevels());
  EXPECT_TRUE(loaded.Load(wxS("_ctx")));
  EXPECT_EQ(static_cast<VoruzoParamLevels*>(loaded.Find(VoruzoParameters::Levels))->m_levelMax,
            2000);
  EXPECT_TRUE(loaded.RemoveFromConfig(wxS("_ctx")));
  // Once the groups are removed, the members find nothing to read and the collection reports
  // failure.
  EXPECT_FALSE(loaded.Load(wxS("_ctx")));
}
