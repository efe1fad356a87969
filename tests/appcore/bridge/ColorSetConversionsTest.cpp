// Conversions between the rendering model's colour sets, the adjustment parameters and the
// rendering manager's colour-set entries.
#include <gtest/gtest.h>

#include <wx/colour.h>

#include "appcore/bridge/ColorSetConversions.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "presets/Containers.h"
#include "presets/VoruzoRenderingManager.h"

using R3D::Container::AnatomicClass;
using R3D::Container::ColorSet;
using R3D::Container::Rendering;
using ZenaraDental::TissueClassEntry;
using ZenaraDental::VoruzoParam3DAdjustment;

namespace {

// Converts colour sets in both directions and checks that units, names and unset values survive.
// Record builds the tissue classes the tests start from, with opacity from 0 to 1 and -1 for an
// unset number. On the rendering side the same class holds hue, saturation, value and opacity in
// percent, with kNotSet for what is missing. The tests cover a full round trip, a source with
// nothing set, and a replacement of the classes alone.
TissueClassEntry Record(const char* name, const wxColour& colour, double opacity, double minimum,
                        double maximum) {
  TissueClassEntry record;
  record.name = wxString::FromUTF8(name);
  record.colour = colour;
  record.opacity = opacity;
  record.minimum = minimum;
  record.maximum = maximum;
  return record;
}

}  // namespace

// Goes to an entry and back, checking the middle form too, since two errors that cancel out would
// pass a comparison of the ends alone.
TEST(ColorSetConversions, EntryRoundTripKeepsLabelKeyNumbersAndClasses) {
  VoruzoParam3DAdjustment adjustment;
  adjustment.m_colorSetName = wxString::FromUTF8("Os et \xC3\xA9mail");
  adjustment.m_colorSetId = "BONE_1";
  adjustment.m_opacity = 0.8;
  adjustment.m_gradient = 0.25;
  adjustment.m_ambient = 0.1;
  adjustment.m_diffuse = 0.2;
  adjustment.m_specular = 0.3;
  adjustment.m_superSpecular = 40;
  // The first class becomes A 35 with hue 0, the second hue 240. The second one's minimum of -1
  // has to become kNotSet and return as -1.
  adjustment.m_classes = {Record("Bone", wxColour(255, 0, 0), 0.35, 100, 200),
                          Record("Enamel", wxColour(0, 0, 255), 1.0, -1, 3000)};
  ColorSetData data;
  ConvertAdjustmentToColorSetData(adjustment, data);
  EXPECT_EQ(data.label, "Os et \xC3\xA9mail");
  EXPECT_EQ(data.key, "BONE_1");
  const ColorSet& set = data.colorSet;
  // Lights are paired by name, whatever order each side keeps them in.
  EXPECT_EQ(set.light.Ambient, 0.1);
  EXPECT_EQ(set.light.Diffu, 0.2);
  EXPECT_EQ(set.light.Specular, 0.3);
  EXPECT_EQ(set.light.SuperSpecular, 40);
  ASSERT_EQ(set.classes.size(), 2u);
  EXPECT_EQ(set.classes[0].type, R3D::Container::kClassBone);
  EXPECT_DOUBLE_EQ(set.classes[0].A, 35.0);
  EXPECT_DOUBLE_EQ(set.classes[0].H, 0.0);
  EXPECT_DOUBLE_EQ(set.classes[0].S, 100.0);
  EXPECT_DOUBLE_EQ(set.classes[1].H, 240.0);
  EXPECT_EQ(set.classes[1].Min, R3D::Container::kNotSet);

  VoruzoParam3DAdjustment back;
  // The destination starts with a class of its own, which shows that the conversion replaces the
  // list and does not append to it.
  back.m_classes.push_back(Record("Skin", wxColour(1, 2, 3), 0.5, 1, 2));  // replaced
  ConvertColorSetDataToAdjustment(data, back);
  EXPECT_TRUE(back == adjustment);
  EXPECT_DOUBLE_EQ(back.m_classes[0].opacity, 0.35);
}

// Every number in the source is -1, so the values given to the set here must all come through
// unchanged.
TEST(ColorSetConversions, UnsetValuesLeaveTheDestinationAsItWas) {
  ColorSet set;
  set.Opacity = 0.5;
  set.Gradient = 0.7;
  set.light.Ambient = 0.25;
  set.light.Diffu = 0.6;
  set.light.Specular = 0.15;
  set.light.SuperSpecular = 70;
  VoruzoParam3DAdjustment adjustment;  // lights -1 each
  adjustment.m_opacity = -1;
  adjustment.m_gradient = -1;
  // A name that is no tissue keeps the new class's type; a negative colour channel keeps no
  // colour; negative limits stay unset.
  adjustment.m_classes = {Record("Cartilage", wxColour(), -1, -1, -1)};
  AdjustmentToColorSet(adjustment, set);
  EXPECT_EQ(set.Opacity, 0.5);
  EXPECT_EQ(set.Gradient, 0.7);
  EXPECT_EQ(set.light.Ambient, 0.25);
  EXPECT_EQ(set.light.Diffu, 0.6);
  EXPECT_EQ(set.light.Specular, 0.15);
  EXPECT_EQ(set.light.SuperSpecular, 70);
  // The class list is replaced even so: the one class is added, with its own fields left unset.
  ASSERT_EQ(set.classes.size(), 1u);
  EXPECT_EQ(set.classes[0].type, R3D::Container::kClassNone);
  EXPECT_EQ(set.classes[0].H, R3D::Container::kNotSet);
  EXPECT_EQ(set.classes[0].A, R3D::Container::kNotSet);

  // Saturation and value without a hue make no colour, so the record's colour is invalid, and the
  // unset A becomes -1.
  AnatomicClass noHue(R3D::Container::kClassDentin);
  noHue.S = 50;
  noHue.V = 50;
  TissueClassEntry record;
  AnatomicClassToClassRecord(record, noHue);
  EXPECT_EQ(record.name, "Dentin");
  EXPECT_FALSE(record.colour.IsOk());
  EXPECT_EQ(record.opacity, -1.0);
}

// The three classes present before give way to the single one, while opacity and light stay.
TEST(ColorSetConversions, ClassesAloneReplaceOnlyTheRenderingsClasses) {
  Rendering rendering;
  rendering.colorSet.Opacity = 0.9;
  rendering.colorSet.light.Ambient = 0.3;
  rendering.colorSet.classes.resize(3);
  ZenaraDental::VoruzoParam3DClasses classes;
  classes.m_classes = {Record("Flesh", wxColour(0, 255, 0), 0.0, 10, 20)};
  ClassesToColorSet(classes, rendering);
  EXPECT_EQ(rendering.colorSet.Opacity, 0.9);
  EXPECT_EQ(rendering.colorSet.light.Ambient, 0.3);
  ASSERT_EQ(rendering.colorSet.classes.size(), 1u);
  EXPECT_EQ(rendering.colorSet.classes[0].type, R3D::Container::kClassFlesh);
  EXPECT_DOUBLE_EQ(rendering.colorSet.classes[0].H, 120.0);
  // Zero is a real opacity and must not be taken for an unset one.
  EXPECT_EQ(rendering.colorSet.classes[0].A, 0.0);

  VoruzoParam3DAdjustment adjustment;
  RenderingToAdjustment(rendering, adjustment);
  ASSERT_EQ(adjustment.m_classes.size(), 1u);
  EXPECT_EQ(adjustment.m_classes[0].colour, wxColour(0, 255, 0));
  EXPECT_EQ(adjustment.m_opacity, 0.9);
  EXPECT_EQ(adjustment.m_ambient, 0.3);
  // The rendering's diffuse light was never set, and that shows as -1 in the adjustment.
  EXPECT_EQ(adjustment.m_diffuse, -1.0);
  AdjustmentToRendering(adjustment, rendering);
  // Writing the adjustment back into the rendering it came from leaves one class, not two.
  EXPECT_EQ(rendering.colorSet.classes.size(), 1u);
}
