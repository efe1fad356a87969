/*
 * Moves a 3D colour set between the rendering model, the adjustment parameter and the manager's
 * named entries. Two functions convert a single tissue class and two convert a whole set by
 * calling them; the remaining ones wrap these and differ in whether name and key travel along.
 * Numbers are merged into the destination, whereas class lists are replaced whole. On the model
 * side a class holds its colour as HSV and its opacity as a percentage; on the application side
 * these are byte RGB and a fraction.
 */
#include "appcore/bridge/ColorSetConversions.h"

#include <wx/colour.h>

#include <string>

#include "appcore/bridge/VisuConversions.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "presets/Containers.h"
#include "presets/VoruzoRenderingManager.h"

using R3D::Container::AnatomicClass;
using R3D::Container::ColorSet;
using R3D::Container::Rendering;
using ZenaraDental::TissueClassEntry;
using ZenaraDental::VoruzoParam3DAdjustment;

void ClassRecordToAnatomicClass(AnatomicClass& target, const TissueClassEntry& record) {
  // A lookup result of kClassNone is stored only when the text is exactly the name of that class.
  // Otherwise an unknown or empty name would silently reset the type.
  const std::string name(record.name.utf8_str());
  // A name that is no tissue leaves the class's type as it was.
  if (const auto type = R3D::Container::GetClassTypeFromName(name);
      type != R3D::Container::kClassNone || (!name.empty() && name == R3D::Container::GetClassTypeName(type)))
    target.type = type;
  if (record.colour.IsOk()) {
    // RgbToHsv takes components from 0 to 255, so they are not divided here.
    const double rgb[3] = {double(record.colour.Red()), double(record.colour.Green()),
                           double(record.colour.Blue())};
    double hsv[3];
    RgbToHsv(rgb, hsv);
    target.H = hsv[0];
    target.S = hsv[1];
    target.V = hsv[2];
  }
  // The fraction becomes a percentage: 0.25 is stored as 25, and a negative value is skipped.
  if (record.opacity >= 0.0) target.A = record.opacity * 100.0;
  if (record.minimum >= 0.0) target.Min = record.minimum;
  if (record.maximum >= 0.0) target.Max = record.maximum;
}

void AnatomicClassToClassRecord(TissueClassEntry& target, const AnatomicClass& source) {
  const std::string name = source.GetClassTypeName();
  if (!name.empty()) target.name = wxString::FromUTF8(name.c_str());
  // The colour is rebuilt only when all three components are set, because one missing component
  // would make the RGB result meaningless.
  if (source.H >= 0.0 && source.S >= 0.0 && source.V >= 0.0) {
    const double hsv[3] = {source.H, source.S, source.V};
    double rgb[3];
    HsvToRgb(hsv, rgb);
    // HsvToRgb returns whole byte values held in doubles, so these casts lose nothing.
    target.colour.Set(static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
                      static_cast<unsigned char>(rgb[2]), 255);
  }
  if (source.A >= 0.0) target.opacity = source.A / 100.0;
  if (source.Min >= 0.0) target.minimum = source.Min;
  if (source.Max >= 0.0) target.maximum = source.Max;
}

void AdjustmentToColorSet(const VoruzoParam3DAdjustment& adjustment, ColorSet& colorSet) {
  // The opacity of the set is copied unscaled, unlike the opacity of a class.
  if (adjustment.m_opacity >= 0.0) colorSet.Opacity = adjustment.m_opacity;
  if (adjustment.m_gradient >= 0.0) colorSet.Gradient = adjustment.m_gradient;
  // The old classes go even when the adjustment lists none, which leaves the set without classes.
  colorSet.classes.clear();
  for (const TissueClassEntry& record : adjustment.m_classes) {
    // Each class starts from its own defaults, so a field not set in the record does not inherit
    // the value of the class that stood at that position before.
    AnatomicClass added;
    ClassRecordToAnatomicClass(added, record);
    colorSet.classes.push_back(added);
  }
  // The adjustment lists its lights ambient, diffuse, specular, super-specular; the colour set
  // keeps them by name in another order: pair them by name.
  if (adjustment.m_ambient >= 0.0) colorSet.light.Ambient = adjustment.m_ambient;
  if (adjustment.m_diffuse >= 0.0) colorSet.light.Diffu = adjustment.m_diffuse;
  if (adjustment.m_specular >= 0.0) colorSet.light.Specular = adjustment.m_specular;
  if (adjustment.m_superSpecular >= 0.0) colorSet.light.SuperSpecular = adjustment.m_superSpecular;
}

void ColorSetToAdjustment(const ColorSet& colorSet, VoruzoParam3DAdjustment& adjustment) {
  adjustment.m_classes.clear();
  if (colorSet.Opacity >= 0.0) adjustment.m_opacity = colorSet.Opacity;
  if (colorSet.Gradient >= 0.0) adjustment.m_gradient = colorSet.Gradient;
  for (const AnatomicClass& source : colorSet.classes) {
    // A fresh record per class keeps unset values from leaking from one class into the next.
    TissueClassEntry record;
    AnatomicClassToClassRecord(record, source);
    adjustment.m_classes.push_back(record);
  }
  if (colorSet.light.Ambient >= 0.0) adjustment.m_ambient = colorSet.light.Ambient;
  if (colorSet.light.Diffu >= 0.0) adjustment.m_diffuse = colorSet.light.Diffu;
  if (colorSet.light.Specular >= 0.0) adjustment.m_specular = colorSet.light.Specular;
  if (colorSet.light.SuperSpecular >= 0.0) adjustment.m_superSpecular = colorSet.light.SuperSpecular;
}

void ClassesToColorSet(const ZenaraDental::VoruzoParam3DClasses& classes, Rendering& rendering) {
  rendering.colorSet.classes.clear();
  for (const TissueClassEntry& record : classes.m_classes) {
    AnatomicClass added;
    ClassRecordToAnatomicClass(added, record);
    rendering.colorSet.classes.push_back(added);
  }
}

// Numbers and classes are copied in every case. When the key is empty or is kAppliedColorSetId,
// the rendering keeps the name and key it already had.
void AdjustmentToRendering(const VoruzoParam3DAdjustment& adjustment, Rendering& rendering) {
  AdjustmentToColorSet(adjustment, rendering.colorSet);
  // The colour set chosen goes with its name and key, which the volume's analysis keeps; the
  // entry that stands for what the library applied names nothing of its own.
  if (!adjustment.m_colorSetId.empty() && adjustment.m_colorSetId != kAppliedColorSetId) {
    rendering.colorSet.Name = std::string(adjustment.m_colorSetName.utf8_str());
    rendering.colorSet.Id = std::string(adjustment.m_colorSetId.utf8_str());
  }
}

// The name and key of the colour set are not copied back; the caller has to fill them in, as
// On3DAdjustment does.
void RenderingToAdjustment(const Rendering& rendering, VoruzoParam3DAdjustment& adjustment) {
  ColorSetToAdjustment(rendering.colorSet, adjustment);
}

// Label and key are overwritten even when empty, while unset numbers leave those in the entry's
// colour set alone.
void ConvertAdjustmentToColorSetData(const VoruzoParam3DAdjustment& adjustment, ColorSetData& data) {
  data.label = std::string(adjustment.m_colorSetName.utf8_str());
  data.key = std::string(adjustment.m_colorSetId.utf8_str());
  AdjustmentToColorSet(adjustment, data.colorSet);
}

void ConvertColorSetDataToAdjustment(const ColorSetData& data, VoruzoParam3DAdjustment& adjustment) {
  adjustment.m_colorSetName = wxString::FromUTF8(data.label.c_str());
  adjustment.m_colorSetId = wxString::FromUTF8(data.key.c_str());
  ColorSetToAdjustment(data.colorSet, adjustment);
}
