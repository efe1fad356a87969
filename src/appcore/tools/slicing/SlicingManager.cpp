/*
 * Stands between the tool's window and the mediator. Requests leave through Send with the manager
 * itself as the sender, and two incoming notifications keep its state current. The layout stored
 * by OnMode3D decides which views Reset addresses, and the spacings gathered by OnViewSlicing
 * decide what the host is told. The host is not owned and hears nothing until SetHost has been
 * called.
 */
#include "appcore/tools/slicing/SlicingManager.h"

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/tools/LayoutViewKinds.h"
#include "appcore/tools/MouseActions.h"
#include "appcore/tools/slicing/ISlicingHost.h"

namespace VoruzoCore {
namespace SlicingTool {

using namespace ZenaraDental;

SlicingManager::SlicingManager()
    : m_graphicalObject(std::make_unique<VoruzoGraphicalObject>()),
      m_print(std::make_unique<VoruzoParamPrint>()) {
  m_graphicalObject->m_layoutName = wxS("Slicing Tool");
  ConnectTo(m_graphicalObject.get());
}

// The base class is destroyed after the members, so unregistering there would come too late.
SlicingManager::~SlicingManager() {
  // Off the bus before the graphical object goes.
  UnregisterNotificationHandler(this);
}

void SlicingManager::Send(int code, const VoruzoParameter* parameter) {
  VoruzoMediator::GetInstance()->SendRequest(this, code, parameter);
}

void SlicingManager::Init(const VoruzoParameters& parameters, const VoruzoParamPrint& print) {
  if (m_graphicalObject) m_graphicalObject->SetParameters(parameters, false);
  *m_print = print;
}

void SlicingManager::Reset() {
  Send(kNotifyReset3D, &EmptyParameter());
  Send(kNotifyResetZoom2D, &EmptyParameter());
  Send(kNotifyImageAdjustmentQuery, &EmptyParameter());
  // View kind 0 stands for all views, as OnViewSlicing also reads it.
  const VoruzoParamViewSlicing none(0, 0.0);
  Send(kNotifyViewSlicing, &none);
  ForEach2DViewKindOfLayout(m_layoutIndex, [this](int kind) {
    const VoruzoParamViewIntegration integration(kind, 1);
    Send(kNotifyViewIntegration, &integration);
  });
}

void SlicingManager::Print() { Send(kNotifyPrintWithTemplate, m_print.get()); }

// Both wheel setters send the complete mouse assignment and differ only in the last value.
void SlicingManager::SetWheelZoom() {
  const VoruzoParamMouseMode mouse(kMouseLut, kMousePan, kMouseZoom);
  Send(kNotifyMouseMode, &mouse);
}

void SlicingManager::SetWheelSlicing() {
  const VoruzoParamMouseMode mouse(kMouseLut, kMousePan, kMouseSlice);
  Send(kNotifyMouseMode, &mouse);
}

void SlicingManager::OnMode3D(const VoruzoParamMode3D* mode, bool) {
  if (mode) m_layoutIndex = mode->m_mode;
}

void SlicingManager::OnViewSlicing(const VoruzoParamViewSlicing* slicing, bool) {
  if (!slicing) return;
  if (slicing->m_viewKind != 0)
    m_spacings[slicing->m_viewKind] = slicing->m_position;
  else
    m_spacings.clear();
  bool sliced = false;
  for (const auto& entry : m_spacings) sliced = sliced || entry.second > 0.0;
  if (m_host) m_host->OnSlicingChanged(sliced);
}

}  // namespace SlicingTool
}  // namespace VoruzoCore
