/*
 * Keeps a view kind and a slab thickness in the "Integration" group, the kind as keyword text and
 * the thickness as a number. Save loads the stored pair into a second object and writes both
 * entries only when one differs, so its false covers an unchanged value as well as a failure. The
 * read and write helpers work on whatever group is open, so OpenGroup has to come first.
 */
#include "appcore/params/VoruzoParamViewIntegration.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/text/StringHelpers.h"

#include <limits>

namespace ZenaraDental {

VoruzoParamViewIntegration::VoruzoParamViewIntegration() : VoruzoParameter(wxS("Integration")) {}
VoruzoParamViewIntegration::VoruzoParamViewIntegration(const int& viewKind, const int& thickness)
    : VoruzoParameter(wxS("Integration")), m_viewKind(viewKind), m_thickness(thickness) {}
VoruzoParamViewIntegration::VoruzoParamViewIntegration(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Integration")) {
  if (const auto* o = dynamic_cast<const VoruzoParamViewIntegration*>(&other)) *this = *o;
}

void VoruzoParamViewIntegration::SetDefaults() {
  m_viewKind = 0;
  m_thickness = 1;
}

bool VoruzoParamViewIntegration::Load(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  wxString type;
  const bool hasType = ReadText(Keywords::Integration::Type, &type);
  m_viewKind = ParseViewKindKeyword(type);
  double thickness = -1.0;
  bool hasThickness = ReadNumber(Keywords::Integration::Thickness, &thickness);
  // A stored number no int holds (a damaged file) reads as no thickness: converting it would be
  // undefined.
  if (!(thickness >= std::numeric_limits<int>::min() && thickness <= std::numeric_limits<int>::max())) {
    // The negated range test also catches NaN, for which both comparisons are false.
    thickness = -1.0;
    hasThickness = false;
  }
  // The cast drops the fraction, so a stored 2.9 becomes 2.
  m_thickness = static_cast<int>(thickness);
  return hasType && hasThickness;
}

bool VoruzoParamViewIntegration::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamViewIntegration stored;
  stored.Load(suffix);
  // A missing thickness loads as -1, so saving the default 1 into an empty group counts as a
  // change and is written.
  if (stored.m_viewKind == m_viewKind && stored.m_thickness == m_thickness) return false;
  OpenGroup(suffix);
  const bool a = WriteText(Keywords::Integration::Type, GetViewKindKeyword(m_viewKind));
  const bool b = WriteNumber(Keywords::Integration::Thickness, m_thickness);
  return a && b;
}

wxString VoruzoParamViewIntegration::ToString() {
  return Line(Keywords::Integration::Type, GetViewKindKeyword(m_viewKind)) + wxS("\n") +
         Line(Keywords::Integration::Thickness, FormatInteger(m_thickness)) + wxS("\n");
}

}  // namespace ZenaraDental
