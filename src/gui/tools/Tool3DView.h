// The strip inside a 3D view: the tissue classes of the current colour set as coloured bands of
// one multi-thumb slider over 0..100; dragging a boundary moves the limit between two classes.
// It reports to its 3D view, which turns the report into requests.
#pragma once

#include <wx/panel.h>

#include <vector>

#include "gui/tools/IntegratedTools.h"
#include "widgets/basics/MultiRangeSlider.h"

namespace ZenaraDental {
class VoruzoParam3DAdjustment;
}

namespace Voruzo {

class Tool3DView : public wxPanel, public VoruzoCore::IIntegratedToolsBase {
 public:
  explicit Tool3DView(wxWindow* parent);
  ~Tool3DView() override;

  void SetParameter(const ZenaraDental::VoruzoParameter& parameter) override;
  // Bands for the classes with a valid colour, framed by two "Trimmed" bounds.
  void ApplyColorSet(const ZenaraDental::VoruzoParam3DAdjustment& adjustment);
  // Thumbs at the classes' lower limits and the last upper limit.
  void ApplyClassLimits(const ZenaraDental::VoruzoParam3DClasses& classes);
  // The classes between the thumbs, reported to the view.
  void SendClassLimits();
  // The classes the bands and thumbs stand for now.
  ZenaraDental::VoruzoParam3DClasses ReadClassLimits() const;

  ZediduGUIFramework::Basics::MultiRangeSlider* GetSlider() const { return m_slider; }
  const std::vector<ZediduGUIFramework::Basics::MultiRangeSlider::Range>& GetRanges() const { return m_ranges; }

  // Not owned; set by the main frame right after construction.
  VoruzoCore::IIntegratedToolsNotificationHanlder* m_viewHandler = nullptr;
  // What the view asked the strip for when it had it made.
  int m_value = 0;

 private:
  void OnSliderEvent(ZediduGUIFramework::Basics::MultiRangeEvent& event);

  ZediduGUIFramework::Basics::MultiRangeSlider* m_slider = nullptr;
  std::vector<ZediduGUIFramework::Basics::MultiRangeSlider::Range> m_ranges;
};

}  // namespace Voruzo
