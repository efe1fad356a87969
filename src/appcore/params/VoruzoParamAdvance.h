// The expert switches of the application ("/Advance"): debug dialog, settings page, single
// instance, file name display, filter parameters, segmentation tool, filter tool, draft mode.
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <array>

namespace ZenaraDental {

class VoruzoParamAdvance : public VoruzoParameter {
 public:
  enum Flag {
    DebugDialog, SettingPage, UniqueInstance, ShowFilename, FiltersParameters,
    SegmentationTool, FilterTool, DraftMode
  };
  static constexpr int kCount = 8;

  VoruzoParamAdvance();

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  bool Get(Flag flag) const { return m_flags[flag]; }
  void Set(Flag flag, bool value) { m_flags[flag] = value; }
  bool operator==(const VoruzoParamAdvance& other) const { return m_flags == other.m_flags; }
  bool operator!=(const VoruzoParamAdvance& other) const { return !(*this == other); }

 private:
  std::array<bool, kCount> m_flags{};
};

}  // namespace ZenaraDental
