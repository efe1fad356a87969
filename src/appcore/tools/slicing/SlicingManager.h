// The slicing tool's logic: its own graphical object ("Slicing Tool") shows the page the tool
// was opened from; the manager follows which layout it shows and which of its 2D views show
// sliced images, tells the host, and sends the tool's reset, mouse and print requests.
#pragma once

#include <map>
#include <memory>

#include "appcore/mediator/VoruzoNotificationHandler.h"

namespace ZenaraDental {
class VoruzoGraphicalObject;
class VoruzoParamPrint;
class VoruzoParameters;
}  // namespace ZenaraDental

namespace VoruzoCore {
namespace SlicingTool {

class ISlicingHost;

class SlicingManager : public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  static constexpr int kNoLayout = 22;

  SlicingManager();
  ~SlicingManager() override;

  // The page's parameters to the tool's graphical object, and a copy of the print request.
  void Init(const ZenaraDental::VoruzoParameters& parameters,
            const ZenaraDental::VoruzoParamPrint& print);
  // Views back to their start: 3D reset, 2D zoom, image adjustment, no sliced images, slab 1.
  void Reset();
  void Print();
  void SetWheelZoom();
  void SetWheelSlicing();
  void SetHost(ISlicingHost* host) { m_host = host; }

  void OnMode3D(const ZenaraDental::VoruzoParamMode3D* mode, bool ownContext) override;
  void OnViewSlicing(const ZenaraDental::VoruzoParamViewSlicing* slicing,
                     bool ownContext) override;

  ZenaraDental::VoruzoGraphicalObject* GetGraphicalObject() const {
    return m_graphicalObject.get();
  }
  int GetLayoutIndex() const { return m_layoutIndex; }
  const std::map<int, double>& GetSpacings() const { return m_spacings; }
  const ZenaraDental::VoruzoParamPrint& GetPrintParameter() const { return *m_print; }

 private:
  void Send(int code, const ZenaraDental::VoruzoParameter* parameter);

  std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> m_graphicalObject;
  std::unique_ptr<ZenaraDental::VoruzoParamPrint> m_print;
  ISlicingHost* m_host = nullptr;
  std::map<int, double> m_spacings;  // view kind -> spacing of its sliced images
  int m_layoutIndex = kNoLayout;
};

}  // namespace SlicingTool
}  // namespace VoruzoCore
