/*
 * Compares, resets and converts the 3D adjustment and its tissue classes. Equality of an
 * adjustment descends through its vector of classes to TissueClassEntry's own operator, so a
 * change in one class, or in their order, makes two adjustments differ.
 */
#include "appcore/params/VoruzoParam3DAdjustment.h"

#include "appcore/params/VoruzoParamColors.h"

#include <cfloat>
#include <cmath>

namespace ZenaraDental {
namespace {

// The tolerance is absolute. 0.1 + 0.2 and 0.3 lie about 5.6e-17 apart and match, but doubles
// above 1 are spaced at least DBL_EPSILON apart, so there only identical values do. A NaN fails
// the comparison.
bool Close(double a, double b) { return std::fabs(a - b) < DBL_EPSILON; }

}  // namespace

bool TissueClassEntry::operator==(const TissueClassEntry& other) const {
  return name == other.name && VoruzoParamColors::SameColour(colour, other.colour) &&
         Close(opacity, other.opacity) && Close(minimum, other.minimum) &&
         Close(maximum, other.maximum);
}

VoruzoParam3DAdjustment::VoruzoParam3DAdjustment() : VoruzoParameter(wxS("3DAdjustment")) {
  SetDefaults();
}

VoruzoParam3DAdjustment::VoruzoParam3DAdjustment(const VoruzoParameter& other)
    : VoruzoParameter(wxS("3DAdjustment")) {
  // The defaults stand when the source is of another class; otherwise the assignment replaces them
  // all.
  SetDefaults();
  if (const auto* o = dynamic_cast<const VoruzoParam3DAdjustment*>(&other)) *this = *o;
}

void VoruzoParam3DAdjustment::SetDefaults() {
  m_colorSetName.clear();
  m_colorSetId.clear();
  m_classes.clear();
  m_opacity = 1.0;
  m_gradient = 0.0;
  // Negative marks a light value as not set.
  m_ambient = m_diffuse = m_specular = m_superSpecular = -1.0;
}

bool VoruzoParam3DAdjustment::IsEqual(const VoruzoParam3DAdjustment& o) const {
  return m_colorSetName == o.m_colorSetName && m_colorSetId == o.m_colorSetId &&
         m_classes == o.m_classes && Close(m_opacity, o.m_opacity) &&
         Close(m_gradient, o.m_gradient) && m_ambient == o.m_ambient &&
         m_diffuse == o.m_diffuse && m_specular == o.m_specular &&
         m_superSpecular == o.m_superSpecular;
}

VoruzoParam3DClasses::VoruzoParam3DClasses(const VoruzoParameter& other)
    : VoruzoParameter(wxS("VoruzoParam3DClasses")) {
  if (const auto* o = dynamic_cast<const VoruzoParam3DClasses*>(&other)) *this = *o;
}

}  // namespace ZenaraDental
