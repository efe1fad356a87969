// The parameter base: group keys, removal, the shared XML value functions and the defaults of
// the base operations.
#include "AppCoreTestSupport.h"

#include "appcore/params/VoruzoParameter.h"

#include <wx/xml/xml.h>

#include <memory>

using namespace ZenaraDental;
using zdtest::ConfigTest;

TEST_F(ConfigTest, ParameterBaseKeysAndRemoval) {
  VoruzoParameter units(wxS("Units"));
  EXPECT_EQ(units.MakeKey(wxString()), wxS("/Units"));
  // The suffix is joined to the name itself, so "/Units_2" is a sibling of "/Units" and not a
  // group inside it.
  EXPECT_EQ(units.MakeKey(wxS("_2")), wxS("/Units_2"));
  // The base class stores nothing: load and save report false, the text is "false" and there is no
  // XML element. A derived class has to override what it supports.
  EXPECT_FALSE(units.Load(wxString()));
  EXPECT_FALSE(units.Save(wxString()));
  EXPECT_EQ(units.ToString(), wxS("false"));
  EXPECT_EQ(units.WriteXml(), nullptr);

  VoruzoConfig* config = VoruzoConfig::GetInstance();
  config->WriteString(wxS("/Units/LengthUnit"), wxS("mm"));
  config->WriteString(wxS("/Units/Unknown"), wxS("x"));
  config->WriteString(wxS("/Units_2/LengthUnit"), wxS("in"));
  // Removal deletes the whole group, including keys the class does not know, but must match the
  // exact name: "/Units_2" begins with the same letters and survives.
  EXPECT_TRUE(units.RemoveFromConfig(wxString()));
  wxString text;
  EXPECT_FALSE(config->ReadString(wxS("/Units/LengthUnit"), &text));
  EXPECT_FALSE(config->ReadString(wxS("/Units/Unknown"), &text));
  EXPECT_TRUE(config->ReadString(wxS("/Units_2/LengthUnit"), &text));
  EXPECT_TRUE(EmptyParameter().GetName().empty());
}

TEST(ParameterXml, ValuesAsAttributesAndChildren) {
  std::unique_ptr<wxXmlNode> node(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("P")));
  VoruzoParameter::WriteXmlValue(nullptr, wxS("a"), wxS("1"), true);  // no crash
  VoruzoParameter::WriteXmlValue(node.get(), wxS("a"), wxS("text"), true);
  VoruzoParameter::WriteXmlValue(node.get(), wxS("child"), wxS("inner"), false);
  // A second child of the same name is added beside the first and does not replace it.
  VoruzoParameter::WriteXmlValue(node.get(), wxS("child"), wxS("second"), false);
  VoruzoParameter::WriteXmlNumber(node.get(), wxS("n"), 123.4567, true);
  // Eleven digits exceed a 32-bit integer, and would be lost in a six-digit format as 1.23457e+10.
  VoruzoParameter::WriteXmlNumber(node.get(), wxS("big"), 12345678901.0, false);
  node->AddAttribute(wxS("empty"), wxString());

  wxString out = wxS("x");
  // A null node gives false and also clears the output, so the earlier "x" must be gone.
  EXPECT_FALSE(VoruzoParameter::ReadXmlValue(nullptr, wxS("a"), out, true));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(VoruzoParameter::ReadXmlValue(node.get(), wxS("a"), out, true));
  EXPECT_EQ(out, wxS("text"));
  EXPECT_TRUE(VoruzoParameter::ReadXmlValue(node.get(), wxS("child"), out, false));
  EXPECT_EQ(out, wxS("inner"));  // first in document order
  // A missing value still returns true with empty text, so callers must test the text to know
  // whether it was there.
  EXPECT_TRUE(VoruzoParameter::ReadXmlValue(node.get(), wxS("missing"), out, false));
  EXPECT_TRUE(out.empty());

  double v = -1;
  EXPECT_TRUE(VoruzoParameter::ReadXmlNumber(node.get(), wxS("n"), &v, true));
  EXPECT_EQ(v, 123.4567);  // round-trip precision
  EXPECT_TRUE(VoruzoParameter::ReadXmlNumber(node.get(), wxS("big"), &v, false));
  EXPECT_EQ(v, 12345678901.0);
  v = -1;
  // The number reader is stricter than the text reader: an empty or missing value returns false
  // and leaves the variable alone, so a default set beforehand holds.
  EXPECT_FALSE(VoruzoParameter::ReadXmlNumber(node.get(), wxS("empty"), &v, true));
  EXPECT_FALSE(VoruzoParameter::ReadXmlNumber(node.get(), wxS("missing"), &v, true));
  EXPECT_EQ(v, -1);
}
