// The colours of the views: 3D and canvas backgrounds, the three orthogonal planes and the three
// crop planes, stored as colour texts under "/Colors".
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <wx/colour.h>

#include <array>

namespace ZenaraDental {

class VoruzoParamColors : public VoruzoParameter {
 public:
  enum Index { Background3D, BackgroundCanvas, Axial, Coronal, Sagittal, Crop1, Crop2, Crop3 };
  static constexpr int kCount = 8;

  VoruzoParamColors();

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  const wxColour& Get(Index index) const { return m_colours[index]; }
  void Set(Index index, const wxColour& colour) { m_colours[index] = colour; }
  bool operator==(const VoruzoParamColors& other) const;
  bool operator!=(const VoruzoParamColors& other) const { return !(*this == other); }

  // The stored text of a colour: its colour-database name when it has one, else
  // "rgb(r, g, b)".
  static wxString ColourText(const wxColour& colour);
  // Parses a colour name, "rgb(r, g, b)", "RGB(r, g, b)" or "#RRGGBB"; false and `colour`
  // unchanged when the text is none of them.
  static bool ParseColour(const wxString& text, wxColour& colour);
  // Two colours are equal when validity and all four channels are.
  static bool SameColour(const wxColour& a, const wxColour& b);

 private:
  std::array<wxColour, kCount> m_colours;
};

}  // namespace ZenaraDental
