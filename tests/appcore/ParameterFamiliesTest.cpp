// The parameter families: stored only when changed, the exact group, key and element names,
// XML forms, and the fallbacks of partly stored or unreadable values.
#include "AppCoreTestSupport.h"

#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParam3DFilter.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParam3DScene.h"
#include "appcore/params/VoruzoParamAdvance.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamExport.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParamVisuExtensions.h"
#include "appcore/params/VoruzoParamWorkingMode.h"

#include <wx/xml/xml.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>

using namespace ZenaraDental;
using zdtest::ConfigTest;

namespace {

VoruzoConfig* Config() { return VoruzoConfig::GetInstance(); }

}  // namespace

TEST_F(ConfigTest, ViewIntegration) {
  VoruzoParamViewIntegration integration;
  // A failed load does not keep the constructor's values: the thickness becomes -1. This object is
  // therefore no longer a default one, and a fresh one is used for the save.
  EXPECT_FALSE(integration.Load(wxString()));  // leaves (0, -1)
  EXPECT_EQ(integration.m_thickness, -1);
  VoruzoParamViewIntegration fresh;
  // Here the defaults are written on the first save because nothing is stored yet, unlike the
  // image adjustment below, whose defaults are not written.
  EXPECT_TRUE(fresh.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/Integration/Type")), wxS("UnDef"));
  EXPECT_EQ(zdtest::StoredText(wxS("/Integration/Thickness")), wxS("1"));
  EXPECT_FALSE(fresh.Save(wxString()));
  VoruzoParamViewIntegration axial(4, 3);
  EXPECT_EQ(axial.ToString(), wxS("@Type : Axial\n@Thickness : 3\n"));
  // Building from a parameter of another class gives the defaults, thickness 1 here and mode 22 on
  // the next line. Building from the same class copies the value, so mode 5 stays 5.
  EXPECT_EQ(VoruzoParamViewIntegration(VoruzoParamView(4)).m_thickness, 1);
  EXPECT_EQ(VoruzoParamMode3D(VoruzoParamView(4)).m_mode, 22);
  EXPECT_EQ(VoruzoParamMode3D(VoruzoParamMode3D(5)).m_mode, 5);
  // A stored thickness no int holds is no thickness.
  for (const wxString& text : {wxString("1e20"), wxString("-1e20"), wxString("nan")}) {
    // Converting a double that does not fit into an int is undefined in C++, so the loader has to
    // refuse such a number before the conversion.
    Config()->WriteString(wxS("/Integration/Thickness"), text);
    VoruzoParamViewIntegration damaged;
    EXPECT_FALSE(damaged.Load(wxString())) << text;
    EXPECT_EQ(damaged.m_thickness, -1) << text;
  }
}

TEST(ObjectKinds, Families) {
  // The family is the high bit of the kind: 257 is 256 + 1 and belongs to 256. Kind 1 has no
  // family bit and gives 0.
  EXPECT_EQ(ObjectKindFamily(257), 256);
  EXPECT_EQ(ObjectKindFamily(2049), 2048);
  EXPECT_EQ(ObjectKindFamily(8193), 8192);
  EXPECT_EQ(ObjectKindFamily(1), 0);
  // The order of the arguments matters: 257 holds the one bit of 256, but 256 lacks the bit 1 of
  // 257.
  EXPECT_TRUE(ContainsAllKindBits(256, 257));
  EXPECT_FALSE(ContainsAllKindBits(257, 256));
  std::vector<int> families;
  // The walk starts at 0, goes on to 256 and then doubles. After 8192 the next value must be at
  // least 16384, or the loop would not end.
  for (int f = 0; f < 16384; f = NextObjectKindFamily(f)) families.push_back(f);
  EXPECT_EQ(families, (std::vector<int>{0, 256, 512, 1024, 2048, 4096, 8192}));
  VoruzoParamGraphicObject object;
  EXPECT_EQ(object.m_id, -1);
  // The default kind is 8192 + 1, so a new object already belongs to a family.
  EXPECT_EQ(object.m_objectKind, 8193);
  EXPECT_EQ(object.m_alpha, 255);
  EXPECT_TRUE(object.m_visible);
}

TEST(ObjectKinds, GraphicObjectCopiesOnlyFromItsOwnClass) {
  // The id, kind, visibility and alpha are set away from their defaults of -1, 8193, true and 255,
  // so a field the constructor forgot to copy would be seen.
  VoruzoParamGraphicObject canal;
  canal.m_id = 7;
  canal.m_objectKind = 4096;
  canal.m_ownerView = 4;
  canal.m_visible = false;
  canal.m_red = 10;
  canal.m_green = 20;
  canal.m_blue = 30;
  canal.m_alpha = 40;
  canal.m_measureKind = 3;
  canal.m_value = 1.25;
  // The cast selects the constructor that takes the base class, which has to find out the real
  // class itself; without it the ordinary copy constructor would run.
  const VoruzoParamGraphicObject copy{static_cast<const VoruzoParameter&>(canal)};
  EXPECT_EQ(copy.GetName(), wxS("GraphicObject"));
  EXPECT_EQ(std::make_tuple(copy.m_id, copy.m_objectKind, copy.m_ownerView, copy.m_visible,
                            copy.m_red, copy.m_green, copy.m_blue, copy.m_alpha,
                            copy.m_measureKind, copy.m_value),
            std::make_tuple(7, 4096, 4, false, uint8_t{10}, uint8_t{20}, uint8_t{30},
                            uint8_t{40}, 3, 1.25));
  // Any other parameter leaves the defaults.
  const VoruzoParamGraphicObject other{VoruzoParamView(4)};
  EXPECT_EQ(std::make_tuple(other.m_id, other.m_objectKind, other.m_visible, other.m_alpha),
            std::make_tuple(-1, 8193, true, uint8_t{255}));
}

TEST_F(ConfigTest, VisibilityFlags) {
  VoruzoParam3DTools tools;
  EXPECT_FALSE(tools.Load(wxString()));
  // Text that is no number still counts as stored, so the load succeeds, and the tool is visible
  // even though the text says "no". It takes "0" to hide it.
  Config()->WriteString(wxS("/VoruzoParam3DTools/visibility"), wxS("no"));
  EXPECT_TRUE(tools.Load(wxString()));
  EXPECT_TRUE(tools.m_visible);
  Config()->WriteString(wxS("/VoruzoParam3DTools/visibility"), wxS("0"));
  EXPECT_TRUE(tools.Load(wxString()));
  EXPECT_FALSE(tools.m_visible);
  EXPECT_EQ(tools.ToString(), wxS("@visibility : false\n"));

  // The right element without the attribute leaves the tool hidden, while an element of another
  // name makes it visible again.
  std::unique_ptr<wxXmlNode> bare(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("VoruzoParam3DTools")));
  tools.ReadXml(bare.get());
  EXPECT_FALSE(tools.m_visible);
  std::unique_ptr<wxXmlNode> other(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Other")));
  tools.ReadXml(other.get());
  EXPECT_TRUE(tools.m_visible);

  VoruzoParamShowCropTool crop(false);
  std::unique_ptr<wxXmlNode> written(crop.WriteXml());
  EXPECT_EQ(written->GetName(), wxS("VoruzoParamShowCropTool"));
  EXPECT_EQ(written->GetAttribute(wxS("visibility")), wxS("0"));
  written->DeleteAttribute(wxS("visibility"));
  // With "0.5" the flag stays false. The scene's Activate further down takes the same text as
  // true, so the two flags do not share one reading rule.
  written->AddAttribute(wxS("visibility"), wxS("0.5"));
  crop.ReadXml(written.get());
  EXPECT_FALSE(crop.m_visible);
  // The hidden state is written although nothing was stored before, and as "0", not as a word.
  EXPECT_TRUE(crop.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/VoruzoParamShowCropTool/visibility")), wxS("0"));
  EXPECT_FALSE(crop.Save(wxString()));
}

TEST_F(ConfigTest, VisuExtensionsApplyAndSave) {
  VoruzoParamVisuExtensions ext;
  EXPECT_FALSE(ext.Save(wxString()));
  // One changed value makes Save write the whole group of eight, including those still at their
  // defaults such as "Optim MinMax".
  ext.m_values.autoLOD = true;
  EXPECT_TRUE(ext.Save(wxString()));
  EXPECT_EQ(UserValueCount(), 8);
  EXPECT_EQ(zdtest::StoredText(wxS("/VisuExtensions/Auto LOD")), wxS("1"));
  EXPECT_EQ(zdtest::StoredText(wxS("/VisuExtensions/Optim MinMax")), wxS("1"));

  // A decimal comma in the stored text is accepted and gives 0.75.
  Config()->WriteString(wxS("/VisuExtensions/Sample Distance Factor"), wxS("0,75"));
  VoruzoParamAdvance advance;
  advance.Set(VoruzoParamAdvance::DraftMode, true);
  // Draft mode belongs to another parameter class but has to appear in the same process-wide
  // rendering values, so it is saved before the load that is checked against them.
  advance.Save(wxString());
  VoruzoParamVisuExtensions loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_EQ(loaded.m_values.sampleDistanceFactor, 0.75);
  // Load does more than fill the object: it also puts the values into effect for the whole
  // process.
  EXPECT_TRUE(::CurrentVisuExtensionsParameters().autoLOD);
  EXPECT_TRUE(::CurrentVisuExtensionsParameters().draftMode);
  EXPECT_EQ(::CurrentVisuExtensionsParameters().sampleDistanceFactor, 0.75);
  // An unreadable factor falls back to 1 and does not make the load fail, so a true result does
  // not mean that every stored value was usable.
  Config()->WriteString(wxS("/VisuExtensions/Sample Distance Factor"), wxS("abc"));
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_EQ(loaded.m_values.sampleDistanceFactor, 1.0);
  EXPECT_TRUE(loaded.ToString().EndsWith(wxS("@Sample Distance Factor : 1")));
  // The displayed label is "MinMax Optim" while the stored key is "Optim MinMax". The two are
  // separate names, and changing the key would lose stored settings.
  EXPECT_NE(loaded.ToString().Find(wxS("@MinMax Optim : true\n")), wxNOT_FOUND);
}

TEST(RenderingParams, AdjustmentEquality) {
  VoruzoParam3DAdjustment a, b;
  // A difference of 1e-17 lies well within the tolerance of 2^-52, about 2.2e-16. The 1e-15 used
  // for the ambient value below is over four times that tolerance and counts as a change.
  b.m_opacity = a.m_opacity + 1e-17;
  EXPECT_TRUE(a == b);
  b = a;
  b.m_ambient = -1.0 + 1e-15;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.ToString(), wxS("false"));
  TissueClassEntry bone;
  bone.name = wxS("Bone");
  bone.colour = wxColour(200, 200, 180);
  a.m_classes.push_back(bone);
  VoruzoParam3DAdjustment copy{static_cast<const VoruzoParameter&>(a)};
  EXPECT_TRUE(copy == a);
  // The source holds a class list too, but it is a different parameter class, so nothing is taken
  // over from it.
  VoruzoParam3DClasses classes{static_cast<const VoruzoParameter&>(a)};
  EXPECT_TRUE(classes.m_classes.empty());
}

TEST(RenderingParams, AdjustmentsCompareClassByClassAndNeverEqualANaN) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  TissueClassEntry bone;
  bone.name = wxS("Bone");
  bone.colour = wxColour(200, 200, 180);
  bone.opacity = 0.5;
  TissueClassEntry skin = bone;
  skin.name = wxS("Skin");
  VoruzoParam3DAdjustment base;
  base.m_colorSetName = wxS("Bone only");
  base.m_colorSetId = wxS("B1");
  base.m_classes = {bone, skin};
  // Each case changes one thing in a copy of the base. In the second, 0.5 + 2^-53 is a different
  // double from 0.5, yet the gap is half the tolerance of 2^-52, so the two still compare equal.
  const struct {
    const char* what;
    std::function<void(VoruzoParam3DAdjustment&)> change;
    bool equal;
  } cases[] = {
      {"a copy", [](VoruzoParam3DAdjustment&) {}, true},
      {"class opacity within 2^-52", [](VoruzoParam3DAdjustment& x) { x.m_classes[0].opacity += std::ldexp(1.0, -53); }, true},
      {"opacity 1 + 2^-52", [](VoruzoParam3DAdjustment& x) { x.m_opacity = 1.0 + std::ldexp(1.0, -52); }, false},
      {"classes in another order", [](VoruzoParam3DAdjustment& x) { std::swap(x.m_classes[0], x.m_classes[1]); }, false},
      {"one class fewer", [](VoruzoParam3DAdjustment& x) { x.m_classes.pop_back(); }, false},
      {"a name in another case", [](VoruzoParam3DAdjustment& x) { x.m_classes[0].name = wxS("bone"); }, false},
      {"a label in another case", [](VoruzoParam3DAdjustment& x) { x.m_colorSetName = wxS("bone only"); }, false},
      {"a key in another case", [](VoruzoParam3DAdjustment& x) { x.m_colorSetId = wxS("b1"); }, false},
      {"the null colour", [](VoruzoParam3DAdjustment& x) { x.m_classes[0].colour = wxColour(); }, false},
      {"ambient 0 for unset", [](VoruzoParam3DAdjustment& x) { x.m_ambient = 0.0; }, false},
      {"a NaN gradient", [](VoruzoParam3DAdjustment& x) { x.m_gradient = nan; }, false},
      {"a NaN class maximum", [](VoruzoParam3DAdjustment& x) { x.m_classes[1].maximum = nan; }, false},
      {"a NaN light", [](VoruzoParam3DAdjustment& x) { x.m_specular = nan; }, false},
  };
  for (const auto& c : cases) {
    VoruzoParam3DAdjustment other = base;
    c.change(other);
    // Both directions are checked because a comparison that walked just one side's class list
    // could miss the extra class on the other side.
    EXPECT_EQ(base.IsEqual(other), c.equal) << c.what;
    EXPECT_EQ(other.IsEqual(base), c.equal) << c.what << ", the other way";
  }
  // A NaN is not even equal to its own copy.
  VoruzoParam3DAdjustment withNaN = base;
  withNaN.m_superSpecular = nan;
  // The object is compared with itself, so IsEqual may not take a shortcut on equal addresses: it
  // would answer true here.
  EXPECT_FALSE(withNaN.IsEqual(withNaN));
  // Black is a colour; the null colour is none.
  TissueClassEntry black = bone, none = bone;
  black.colour = wxColour(0, 0, 0);
  none.colour = wxColour();
  EXPECT_FALSE(black == none);
  // This also means that no field may use NaN as its default or as its mark for unset.
  EXPECT_TRUE(VoruzoParam3DAdjustment().IsEqual(VoruzoParam3DAdjustment()));
}

TEST_F(ConfigTest, ImageAdjustment) {
  // Only one of the two keys is stored. The load must then fail and leave 0.5, not the 0.8 it
  // could have read. The spelling of the group is the stored one and has to stay.
  Config()->WriteDouble(wxS("/ImageAdjustement/brightness"), 0.8);
  VoruzoParamImageAdjustment adjustment;
  EXPECT_FALSE(adjustment.Load(wxString()));
  EXPECT_EQ(adjustment.m_brightness, 0.5);
  Config()->DeleteGroup(wxS("/ImageAdjustement"));
  // Unchanged defaults are not written at all, so the configuration stays empty.
  EXPECT_FALSE(VoruzoParamImageAdjustment().Save(wxString()));
  EXPECT_EQ(UserValueCount(), 0);
  VoruzoParamImageAdjustment changed(0.6, 0.5);
  // Changing the brightness writes the contrast as well, which keeps the pair complete for the
  // next load.
  EXPECT_TRUE(changed.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/ImageAdjustement/brightness")), wxS("0.6"));
  EXPECT_EQ(zdtest::StoredText(wxS("/ImageAdjustement/contrast")), wxS("0.5"));
  EXPECT_EQ(changed.ToString(), wxS("@brightness : 0.6\n@contrast : 0.5\n"));
  std::unique_ptr<wxXmlNode> node(changed.WriteXml());
  EXPECT_EQ(node->GetName(), wxS("ImageAdjustement"));
  VoruzoParamImageAdjustment back;
  back.ReadXml(node.get());
  EXPECT_TRUE(back == changed);
}

TEST_F(ConfigTest, CutPlaneAndMouseModes) {
  VoruzoParamCutPlaneMode mode(1);
  EXPECT_TRUE(mode.ToString().EndsWith(wxS(" : 1\n")));
  std::unique_ptr<wxXmlNode> node(mode.WriteXml());
  EXPECT_EQ(node->GetName(), wxS("CutPlaneMode"));
  ASSERT_NE(node->GetChildren(), nullptr);
  // The mode is kept as a name in a child element, not as a number or an attribute.
  EXPECT_EQ(node->GetChildren()->GetName(), wxS("Type"));
  EXPECT_EQ(node->GetChildren()->GetNodeContent(), wxS("Wire"));
  VoruzoParamCutPlaneMode back;
  back.ReadXml(node.get());
  EXPECT_EQ(back.m_mode, 1);
  VoruzoParameter& asBase = mode;
  // Save called through the base class writes nothing and returns false; the mode is stored only
  // by an explicit SaveMode. Code that saves parameters through the base, as a collection would
  // hold them, does not store it.
  EXPECT_FALSE(asBase.Save(wxString()));
  EXPECT_EQ(UserValueCount(), 0);
  EXPECT_TRUE(mode.SaveMode(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/CutPlaneMode/Type")), wxS("Wire"));
  // Names are matched with their case, so "wire" is not "Wire". The load still succeeds, but with
  // mode 3 in place of 1.
  Config()->WriteString(wxS("/CutPlaneMode/Type"), wxS("wire"));
  EXPECT_TRUE(back.Load(wxString()));
  EXPECT_EQ(back.m_mode, 3);

  VoruzoParamMouseMode mouse;
  // A failed load sets the buttons to 4097, so a new object is needed below to see the real
  // defaults.
  EXPECT_FALSE(mouse.Load(wxString()));
  EXPECT_EQ(mouse.m_left, 4097);
  EXPECT_EQ(mouse.m_wheel, 4097);
  VoruzoParamMouseMode defaults;
  VoruzoParameter& mouseBase = defaults;
  // As with the cut plane mode, the base Save does nothing and SaveButtons is the call that
  // writes.
  EXPECT_FALSE(mouseBase.Save(wxString()));
  EXPECT_TRUE(defaults.SaveButtons(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/MouseMode/LEFT")), wxS("Default"));
  EXPECT_EQ(zdtest::StoredText(wxS("/MouseMode/RIGHT")), wxS("Pan"));
  EXPECT_EQ(zdtest::StoredText(wxS("/MouseMode/WHEEL")), wxS("Slice"));
  EXPECT_FALSE(defaults.SaveButtons(wxString()));
  EXPECT_TRUE(mouse.Load(wxString()));
  // "Pan" is the name of code 4096, so the right button comes back from its stored name.
  EXPECT_EQ(mouse.m_right, 4096);
}

TEST_F(ConfigTest, OpacityLevelsAndSpecialty) {
  // Two of the three values are stored, which is not enough: the load fails and neither 0.2 nor
  // 0.9 is used.
  Config()->WriteDouble(wxS("/Opacity/LevelMin"), 0.2);
  Config()->WriteDouble(wxS("/Opacity/LevelMax"), 0.9);
  VoruzoParam3DOpacity opacity;
  EXPECT_FALSE(opacity.Load(wxString()));
  // The fallback has its minimum at 1 and its maximum at 0, an inverted range, so it is not the
  // same as a full range from 0 to 1.
  EXPECT_TRUE(opacity == VoruzoParam3DOpacity(1.0, 0.0, 1.0));
  VoruzoParam3DOpacity set(0.25, 0.75, 0.5);
  EXPECT_TRUE(set.Save(wxString()));
  EXPECT_FALSE(set.Save(wxString()));
  EXPECT_TRUE(opacity.Load(wxString()));
  EXPECT_TRUE(opacity == set);
  // The text names the maximum first and leaves out the third value, 0.5, so two different
  // settings can give the same text.
  EXPECT_EQ(set.ToString(), wxS("@LevelMax : 0.75\n@LevelMin : 0.25\n"));
  std::unique_ptr<wxXmlNode> bare(new wxXmlNode(wxXML_ELEMENT_NODE, wxS("Opacity")));
  // An element without attributes resets the object to the defaults; the values loaded just before
  // do not stay.
  opacity.ReadXml(bare.get());
  EXPECT_TRUE(opacity == VoruzoParam3DOpacity());
  std::unique_ptr<wxXmlNode> written(set.WriteXml());
  // The order of the attributes is part of the written form: LevelMin comes first.
  wxXmlAttribute* attribute = written->GetAttributes();
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->GetName(), wxS("LevelMin"));
  opacity.ReadXml(written.get());
  EXPECT_TRUE(opacity == set);

  VoruzoParamLevels levels(10, 20);
  EXPECT_TRUE(levels.Save(wxS("_v")));
  EXPECT_EQ(zdtest::StoredText(wxS("/Levels_v/LevelMax")), wxS("20"));

  VoruzoParamWorkingMode mode(2);
  EXPECT_TRUE(mode.Save(wxString()));
  // The group is spelled "Speciality" and the key "Specialty". Both are stored names and must be
  // kept exactly as they are.
  EXPECT_EQ(zdtest::StoredText(wxS("/Speciality/Specialty")), wxS("Endodontics"));
  EXPECT_EQ(mode.ToString(), wxS("Specialty : Endodontics"));
  VoruzoParamWorkingMode loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_EQ(loaded.m_specialty, 2);
}

TEST_F(ConfigTest, Filters) {
  // This type is a filter without parameters by class but carries kind 2. Cloning goes by the
  // kind, so it finds no match and returns null instead of a wrong copy.
  struct OtherKind : VoruzoParam3DFilterNone {
    OtherKind() { m_kind = 2; }
  };
  OtherKind other;
  EXPECT_EQ(CloneFilterByKind(&other), nullptr);
  EXPECT_EQ(CloneFilterByKind(nullptr), nullptr);
  VoruzoParam3DFilterNone none;
  VoruzoParam3DFilterGauss gauss, wide;
  wide.m_standardDeviation = 1.5;
  // Filters differ by kind first; two of the same kind differ by their values, as the two
  // deviations do.
  EXPECT_TRUE(none.IsDifferent(gauss));
  EXPECT_TRUE(gauss.IsDifferent(wide));
  // The default deviation is not written, while 1.5 is, in a group of its own inside "3DFilter".
  EXPECT_FALSE(gauss.Save(wxString()));
  EXPECT_TRUE(wide.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/3DFilter/Gauss/StandardDeviation")), wxS("1.5"));
  EXPECT_FALSE(wide.Save(wxString()));
  std::unique_ptr<VoruzoParam3DFilter> clone = CloneFilterByKind(&wide);
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsEqual(wide));
  EXPECT_EQ(wide.ToString(), wxS("Standard deviation : 1.5"));
  EXPECT_EQ(none.ToString(), wxS("No parameter"));
}

TEST_F(ConfigTest, ExportAndPrint) {
  VoruzoParamExport exporter;
  EXPECT_FALSE(exporter.Save(wxString()));
  Config()->WriteString(wxS("/Export/Use Export Directory"), wxS("yes"));
  Config()->WriteString(wxS("/Export/Export Directory"), wxS("/home/u/shots"));
  EXPECT_TRUE(exporter.Load(wxString()));
  EXPECT_TRUE(exporter.m_useDirectory);
  // The directory was stored without a final slash and is shown with one, so the text is not the
  // stored value letter for letter.
  EXPECT_EQ(exporter.ToString(),
            wxS("@Export Directory : /home/u/shots/\n@Use Export Directory : true\n"));

  VoruzoParamPrint print;
  print.m_patientName = "Doe^Jane";
  print.m_matrix[3] = 7;
  // SetDefaults must clear the patient's name as well as the layout, so that it does not carry
  // over to another print. The matrix becomes the identity: 0 at index 3 and 1 at index 15.
  print.SetDefaults();
  EXPECT_TRUE(print.m_patientName.empty());
  EXPECT_EQ(print.m_matrix[3], 0.0);
  EXPECT_EQ(print.m_matrix[15], 1.0);
  Matrix4x4Element element;
  // Only nine of the sixteen entries are given. An incomplete matrix is replaced as a whole by the
  // identity, so index 0 reads 1 and not 2.
  for (unsigned i = 0; i < 9; ++i) element[i] = 2.0;
  double matrix[16];
  ReadMatrix4x4(element, matrix);
  EXPECT_EQ(matrix[0], 1.0);
  EXPECT_EQ(matrix[1], 0.0);
  double values[16];
  // Multiples of 0.5 are exact in binary and differ at every index, so a swapped or shifted entry
  // would be noticed.
  for (int i = 0; i < 16; ++i) values[i] = i * 0.5;
  Matrix4x4Element full;
  EXPECT_TRUE(WriteMatrix4x4(values, full));
  ReadMatrix4x4(full, matrix);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], values[i]);
}

TEST_F(ConfigTest, Reformat) {
  VoruzoParamMPR mpr;
  EXPECT_FALSE(mpr.Save(wxString()));
  // Code 0 is active although its own entry is false, because it takes the answer of "Others" at
  // index 4. Code 1 uses its own entry.
  EXPECT_FALSE(mpr.IsActiveFor(1));
  EXPECT_TRUE(mpr.IsActiveFor(0));  // undefined looks up "Others"
  mpr.m_activation[1] = true;
  EXPECT_TRUE(mpr.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/MPR/MPRSpacing")), wxS("1000"));
  EXPECT_EQ(zdtest::StoredText(wxS("/MPR/m_keywordreformatActivation")),
            wxS("Undef|false|V2600|true|V2800|true|Darodor 19|false|Others|true|"));
  // The stored list names one entry only. That one is switched off, and the entries it does not
  // mention keep their defaults, so index 4 stays true.
  Config()->WriteString(wxS("/MPR/m_keywordreformatActivation"), wxS("V2800|false|"));
  Config()->WriteString(wxS("/MPR/MPRSpacing"), wxS("12.9"));
  VoruzoParamMPR loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  // The spacing is cut to a whole number, not rounded: 12.9 gives 12.
  EXPECT_EQ(loaded.m_spacing, 12);
  EXPECT_FALSE(loaded.m_activation[2]);
  EXPECT_TRUE(loaded.m_activation[4]);
  // "Other" is not a known name, so its flag goes to index 0, the undefined entry. "Others" is
  // known but has no flag after it.
  Config()->WriteString(wxS("/MPR/m_keywordreformatActivation"), wxS("Other|true|Others"));
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_TRUE(loaded.m_activation[0]);
  EXPECT_FALSE(loaded.m_activation[4]);  // a key without its flag reads as false
  EXPECT_EQ(loaded.ToString(), wxS("@MPRSpacing : 12"));
}

TEST_F(ConfigTest, SceneLoadsAllOrNothing) {
  Config()->WriteDouble(wxS("/3DScene/Activate"), 0);
  Config()->WriteDouble(wxS("/3DScene/Shading"), 1);
  VoruzoParam3DScene scene;
  // Activate and Shading are stored but Quality is not, so the load fails and the stored 0 for
  // Activate is not applied.
  EXPECT_FALSE(scene.Load(wxString()));
  EXPECT_TRUE(scene.m_activate);
  EXPECT_EQ(scene.m_quality, 1);
  Config()->WriteString(wxS("/3DScene/Quality"), wxS("High"));
  EXPECT_TRUE(scene.Load(wxString()));
  EXPECT_FALSE(scene.m_activate);
  EXPECT_TRUE(scene.m_shading);
  EXPECT_EQ(scene.m_quality, 2);
  // Any doubt about the flag is settled by comparing with zero here: 0.5 switches the scene on.
  // "high" does not match "High", so the quality becomes 3 and not 2.
  Config()->WriteString(wxS("/3DScene/Activate"), wxS("0.5"));
  Config()->WriteString(wxS("/3DScene/Quality"), wxS("high"));
  EXPECT_TRUE(scene.Load(wxString()));
  EXPECT_TRUE(scene.m_activate);
  EXPECT_EQ(scene.m_quality, 3);
  VoruzoParam3DScene defaults;
  EXPECT_EQ(defaults.ToString(), wxS("@Activate : true\n@Shading : true\n@Quality : Medium"));
  Config()->DeleteGroup(wxS("/3DScene"));
  // Unlike the image adjustment, the scene writes its defaults when nothing is stored, and the
  // second save then finds them unchanged.
  EXPECT_TRUE(defaults.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/3DScene/Activate")), wxS("1"));
  EXPECT_EQ(zdtest::StoredText(wxS("/3DScene/Quality")), wxS("Medium"));
  EXPECT_FALSE(defaults.Save(wxString()));
  // A quality without a name is stored as "UnDef", so the number 7 cannot be read back.
  defaults.m_quality = 7;
  EXPECT_TRUE(defaults.Save(wxString()));
  EXPECT_EQ(zdtest::StoredText(wxS("/3DScene/Quality")), wxS("UnDef"));
}

TEST_F(ConfigTest, Templates) {
  VoruzoParamTemplates templates;
  // The load reports failure but still leaves the five default print templates in place.
  EXPECT_FALSE(templates.Load(wxString()));
  EXPECT_EQ(templates.m_printTemplates.size(), 5u);
  // The list is stored flat, as a key and its value in turn with a bar after each, so neither may
  // contain a bar.
  EXPECT_EQ(templates.PrintTemplatesText(),
            wxS("4 Views|A4 black - 1to1 - 4views|Implants|A4 black - 1to1 - 4views|"
                "Oblique Slicing|A4 black - 1to1 - Curved|Single View|A4 black - 1to1 - Single "
                "View|Slicing Tool|A4 black - 1to1 - Curved|"));
  int saved = 0;
  // The handler is shared by the whole class and refers to a local counter. It has to be cleared
  // at the end, or a later save would write to a variable that is gone.
  VoruzoParamTemplates::SetTemplatesSavedHandler([&saved] { ++saved; });
  EXPECT_TRUE(templates.Save(wxString()));
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(templates.Save(wxString()));
  // A save that finds nothing changed must not call the handler.
  EXPECT_EQ(saved, 1);

  Config()->WriteString(wxS("/Templates/PrintTemplates"),
                        wxS("4 Views|My A4 - 1.5.xml|Single View|Sheet 1.5|"));
  EXPECT_TRUE(templates.Load(wxString()));
  // Only the ".xml" ending is removed. The dot in "Sheet 1.5" is part of the name, so a general
  // removal of extensions would spoil it by leaving "Sheet 1".
  EXPECT_EQ(templates.m_printTemplates[wxS("4 Views")], wxS("My A4 - 1.5"));
  EXPECT_EQ(templates.m_printTemplates[wxS("Single View")], wxS("Sheet 1.5"));
  // "Implants" is missing from the stored text and keeps its default template.
  EXPECT_EQ(templates.m_printTemplates[wxS("Implants")], wxS("A4 black - 1to1 - 4views"));
  // Code 11 is stored under the name "SingleAxial", and layout 1 under "3D Top Left", so the
  // stored text does not depend on the numbers.
  templates.m_visuTemplates[11] = wxFileName(wxS("/t/axial.xml"));
  templates.m_template4Views = 1;
  EXPECT_TRUE(templates.Save(wxString()));
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(zdtest::StoredText(wxS("/Templates/VisuTemplates")), wxS("SingleAxial|/t/axial.xml|"));
  EXPECT_EQ(zdtest::StoredText(wxS("/Templates/Template4Views")), wxS("3D Top Left"));
  VoruzoParamTemplates loaded;
  EXPECT_TRUE(loaded.Load(wxString()));
  EXPECT_TRUE(loaded == templates);
  EXPECT_EQ(loaded.ToString(), wxS("@Template4Views : 3D Top Left"));
  // This undoes the handler set above while the counter it refers to still exists.
  VoruzoParamTemplates::SetTemplatesSavedHandler(nullptr);
}
