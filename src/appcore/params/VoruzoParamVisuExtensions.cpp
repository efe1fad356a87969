/*
 * Moves the rendering extension settings between the configuration and the visualisation core. The
 * table kFlags drives comparison, loading, applying, saving and text output of the flags, while
 * the sample distance factor is handled by hand beside it. Load starts from reset values, overlays
 * the stored entries and ends with Apply, so loading changes the core's state as well as this
 * object.
 */
#include "appcore/params/VoruzoParamVisuExtensions.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/params/VoruzoParamAdvance.h"
#include "appcore/text/StringHelpers.h"

namespace ZenaraDental {
namespace {

struct FlagRow {
  const VoruzoKeyword* keyword;
  bool VisuExtensionsSettings::*flag;
};

// Each row ties a keyword to its flag by member pointer; a new flag gets a row here and the loops
// below take it in.
const FlagRow kFlags[] = {
    {&Keywords::VisuExtensions::AutoRegister, &VisuExtensionsSettings::autoRegister},
    {&Keywords::VisuExtensions::AutoLOD, &VisuExtensionsSettings::autoLOD},
    {&Keywords::VisuExtensions::OriginalImageSampleDistance,
     &VisuExtensionsSettings::originalImageSampleDistance},
    {&Keywords::VisuExtensions::NativeVisu, &VisuExtensionsSettings::nativeVisu},
    {&Keywords::VisuExtensions::CacheRayCast, &VisuExtensionsSettings::cacheRayCast},
    {&Keywords::VisuExtensions::OptimMinMax, &VisuExtensionsSettings::optimMinMax},
    {&Keywords::VisuExtensions::OptimNormalize, &VisuExtensionsSettings::optimNormalize}};

}  // namespace

double ParseNumberWithComma(const wxString& text, double fallback) {
  wxString copy = text;
  // A stored "1,5" becomes "1.5" and parses as 1.5.
  copy.Replace(wxS(","), wxS("."));
  double value = 0.0;
  return StringToDouble(copy.Strip(wxString::both), &value) ? value : fallback;
}

VoruzoParamVisuExtensions::VoruzoParamVisuExtensions() : VoruzoParameter(wxS("VisuExtensions")) {
  SetDefaults();
}

void VoruzoParamVisuExtensions::SetDefaults() { ::ResetVisuExtensionsParameters(m_values); }

bool VoruzoParamVisuExtensions::operator==(const VoruzoParamVisuExtensions& o) const {
  for (const FlagRow& row : kFlags)
    if (m_values.*row.flag != o.m_values.*row.flag) return false;
  // Compared exactly; the draftMode member is left out, since Apply takes it from the "Advance"
  // settings.
  return m_values.sampleDistanceFactor == o.m_values.sampleDistanceFactor;
}

bool VoruzoParamVisuExtensions::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  for (const FlagRow& row : kFlags) {
    bool value = m_values.*row.flag;
    if (ReadFlag(*row.keyword, &value)) m_values.*row.flag = value;
  }
  wxString text;
  // Text that does not parse gives 1.0, whatever value SetDefaults had put there.
  if (ReadText(Keywords::VisuExtensions::SampleDistanceFactor, &text))
    m_values.sampleDistanceFactor = ParseNumberWithComma(text, 1.0);
  Apply();
  return true;
}

void VoruzoParamVisuExtensions::Apply() {
  // The core's current settings are read first so that members not assigned here go back
  // unchanged.
  VisuExtensionsSettings core;
  ::GetVisuExtensionsParameters(core);
  for (const FlagRow& row : kFlags) core.*row.flag = m_values.*row.flag;
  core.sampleDistanceFactor = m_values.sampleDistanceFactor;
  VoruzoParamAdvance advance;
  advance.Load(wxString());
  core.draftMode = advance.Get(VoruzoParamAdvance::DraftMode);
  ::SetVisuExtensionsParameters(core);
}

bool VoruzoParamVisuExtensions::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamVisuExtensions stored;
  stored.Load(suffix);
  if (stored == *this) return false;
  // stored.Load also runs Apply, which loads another parameter and can move the shared
  // configuration path, so the group is opened again before writing.
  OpenGroup(suffix);
  bool ok = true;
  // The write stands left of && so one failure does not stop the remaining flags.
  for (const FlagRow& row : kFlags) ok = WriteFlag(*row.keyword, m_values.*row.flag) && ok;
  ok = WriteNumber(Keywords::VisuExtensions::SampleDistanceFactor,
                   m_values.sampleDistanceFactor) && ok;
  return ok;
}

wxString VoruzoParamVisuExtensions::ToString() {
  wxString text;
  for (const FlagRow& row : kFlags) text += Line(*row.keyword, BoolText(m_values.*row.flag)) + "\n";
  return text + Line(Keywords::VisuExtensions::SampleDistanceFactor,
                     FormatShortNumber(m_values.sampleDistanceFactor));
}

}  // namespace ZenaraDental
