/*
 * Keeps a fixed set of view colours and converts them to and from text for the configuration. Two
 * tables, indexed like m_colours, supply the keys and the default channels. Load starts from the
 * defaults and replaces one colour at a time, so one bad text does not cost the others. Save
 * compares with a freshly loaded copy and, on any difference, writes the whole set.
 */
#include "appcore/params/VoruzoParamColors.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

#include <wx/gdicmn.h>

namespace ZenaraDental {
namespace {

// The order must match the Index enum, because one index selects the key, the default and the
// colour.
const VoruzoKeyword* const kKeys[VoruzoParamColors::kCount] = {
    &Keywords::Colors::Background3D, &Keywords::Colors::BackgroundCanvas,
    &Keywords::Colors::Axial,        &Keywords::Colors::Coronal,
    &Keywords::Colors::Sagittal,     &Keywords::Colors::Crop1,
    &Keywords::Colors::Crop2,        &Keywords::Colors::Crop3};

const unsigned char kDefaults[VoruzoParamColors::kCount][3] = {
    {32, 32, 32}, {32, 32, 32}, {255, 192, 1}, {192, 1, 255},
    {1, 255, 192}, {1, 211, 159}, {159, 1, 211}, {211, 159, 1}};

}  // namespace

VoruzoParamColors::VoruzoParamColors() : VoruzoParameter(wxS("Colors")) { SetDefaults(); }

void VoruzoParamColors::SetDefaults() {
  for (int i = 0; i < kCount; ++i)
    m_colours[i] = wxColour(kDefaults[i][0], kDefaults[i][1], kDefaults[i][2], 255);
}

bool VoruzoParamColors::SameColour(const wxColour& a, const wxColour& b) {
  // Validity is settled first so that channels are compared only for two valid colours; two
  // invalid ones count as equal.
  if (a.IsOk() != b.IsOk()) return false;
  if (!a.IsOk()) return true;
  return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() &&
         a.Alpha() == b.Alpha();
}

bool VoruzoParamColors::operator==(const VoruzoParamColors& other) const {
  for (int i = 0; i < kCount; ++i)
    if (!SameColour(m_colours[i], other.m_colours[i])) return false;
  return true;
}

wxString VoruzoParamColors::ColourText(const wxColour& colour) {
  if (!colour.IsOk()) return wxString();
  // The name lookup needs the global colour database, so without one the text is built from the
  // channels.
  if (wxTheColourDatabase != nullptr)
    return colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX);
  return wxString::Format(wxS("rgb(%d, %d, %d)"), colour.Red(), colour.Green(), colour.Blue());
}

bool VoruzoParamColors::ParseColour(const wxString& text, wxColour& colour) {
  wxColour parsed;
  // Parsing into a local keeps the caller's colour intact when the text is rejected.
  if (!parsed.Set(text) || !parsed.IsOk()) return false;
  colour = parsed;
  return true;
}

bool VoruzoParamColors::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  bool ok = true;
  // A stored "rgb(46, 51, 65)" for Background3D is skipped and leaves 32, 32, 32, while the same
  // text for Axial is kept.
  const wxColour legacyBackground(46, 51, 65);
  for (int i = 0; i < kCount; ++i) {
    wxString text;
    // A missing key keeps the default and does not make the result false; only unreadable text
    // does.
    if (!ReadText(*kKeys[i], &text)) continue;
    wxColour colour = m_colours[i];
    if (!ParseColour(text, colour)) {
      ok = false;
      continue;
    }
    // The old default background is replaced by the current one.
    if ((i == Background3D || i == BackgroundCanvas) && SameColour(colour, legacyBackground))
      continue;
    m_colours[i] = colour;
  }
  return ok;
}

bool VoruzoParamColors::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamColors stored;
  stored.Load(suffix);
  // The temporary has the old background already replaced, so that replacement alone does not
  // cause a write.
  if (stored == *this) return false;
  OpenGroup(suffix);
  bool ok = true;
  for (int i = 0; i < kCount; ++i) ok = WriteText(*kKeys[i], ColourText(m_colours[i])) && ok;
  return ok;
}

wxString VoruzoParamColors::ToString() {
  wxString text;
  for (int i = 0; i < kCount; ++i) {
    if (i > 0) text += wxS("\n");
    text += Line(*kKeys[i], ColourText(m_colours[i]));
  }
  return text;
}

}  // namespace ZenaraDental
