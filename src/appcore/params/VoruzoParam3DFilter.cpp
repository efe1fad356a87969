/*
 * Loads, saves, compares and copies the volume filters. The Gaussian filter reads and writes one
 * number in the shared configuration, under a group path to which the caller's suffix is appended.
 * Load and Save both move the configuration's current path and do not put it back.
 */
#include "appcore/params/VoruzoParam3DFilter.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/text/StringHelpers.h"

namespace ZenaraDental {
namespace {

const wxChar* const kGroup = wxS("/3DFilter/Gauss");
const wxChar* const kKey = wxS("StandardDeviation");

}  // namespace

VoruzoParam3DFilter::VoruzoParam3DFilter(const VoruzoParameter& other)
    : VoruzoParameter(wxS("3DFilter")), m_kind(None) {
  if (const auto* f = dynamic_cast<const VoruzoParam3DFilter*>(&other)) m_kind = f->m_kind;
}

VoruzoParam3DFilterGauss::VoruzoParam3DFilterGauss(const VoruzoParameter& other)
    : VoruzoParam3DFilter(other) {
  if (const auto* g = dynamic_cast<const VoruzoParam3DFilterGauss*>(&other))
    m_standardDeviation = g->m_standardDeviation;
}

bool VoruzoParam3DFilterGauss::Load(const wxString& suffix) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  if (config == nullptr) return false;
  config->SetPath(wxString(kGroup) + suffix);
  return config->ReadDouble(kKey, &m_standardDeviation);
}

// False covers a missing configuration and an unchanged value as well as the result of the write,
// so it does not by itself mean an error.
bool VoruzoParam3DFilterGauss::Save(const wxString& suffix) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  if (config == nullptr) return false;
  // Reads the stored value into a separate filter, so this one's deviation is not overwritten
  // before it is compared and written.
  VoruzoParam3DFilterGauss stored;
  stored.Load(suffix);
  if (!stored.IsDifferent(*this)) return false;
  config->SetPath(wxString(kGroup) + suffix);
  return config->WriteDouble(kKey, m_standardDeviation);
}

wxString VoruzoParam3DFilterGauss::ToString() {
  return wxS("Standard deviation : ") + FormatShortNumber(m_standardDeviation);
}

bool VoruzoParam3DFilterGauss::IsEqual(const VoruzoParam3DFilter& other) const {
  const auto* g = dynamic_cast<const VoruzoParam3DFilterGauss*>(&other);
  // The comparison is exact, so the smallest change of the deviation counts as different and gets
  // saved.
  return g != nullptr && g->m_standardDeviation == m_standardDeviation;
}

std::unique_ptr<VoruzoParam3DFilter> CloneFilterByKind(const VoruzoParam3DFilter* filter) {
  if (filter == nullptr) return nullptr;
  switch (filter->GetKind()) {
    // The argument is a base reference, so the converting constructor runs and finds the deviation
    // by dynamic_cast: a Gaussian filter with 2.0 is cloned with 2.0, not the default 1.2.
    case VoruzoParam3DFilter::Gauss: return std::make_unique<VoruzoParam3DFilterGauss>(*filter);
    case VoruzoParam3DFilter::None: return std::make_unique<VoruzoParam3DFilterNone>(*filter);
    default: return nullptr;
  }
}

}  // namespace ZenaraDental
